// The parser's token source: tokens of the innermost source, COPY statements
// expanded, copybooks looked up along the copybook paths.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "generator/schema/copybook/copy_replacing.h"
#include "generator/schema/copybook/parse_context.h"

namespace ks::cobol {
namespace {

namespace fs = std::filesystem;

std::string LowerCase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// Pieces of a list, trimmed of blanks and quotes, empty ones dropped.
std::vector<std::string> SplitList(const std::string& list, const char* separators) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find_first_of(separators, start);
        if (end == std::string::npos) {
            end = list.size();
        }
        std::string piece = list.substr(start, end - start);
        const char* trim = " \t\"'";
        const size_t first = piece.find_first_not_of(trim);
        if (first != std::string::npos) {
            piece = piece.substr(first, piece.find_last_not_of(trim) + 1 - first);
            pieces.push_back(piece);
        }
        start = end + 1;
    }
    return pieces;
}

bool IsAbsolute(const std::string& name) {
    return (!name.empty() && (name[0] == '\\' || name[0] == '/')) ||
           (name.size() > 1 && name[1] == ':');
}

// The file as named, or, where file names are case-sensitive, a file of the
// same directory whose name differs only in case.
std::string ReadableVariant(const std::string& candidate) {
    if (IsReadableFile(candidate)) {
        return candidate;
    }
    const fs::path path(candidate);
    const std::string wanted = LowerCase(path.filename().string());
    if (wanted.empty()) {
        return {};
    }
    fs::path dir = path.parent_path();
    if (dir.empty()) {
        dir = ".";
    }
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path entry = it->path();
        if (LowerCase(entry.filename().string()) == wanted && IsReadableFile(entry.string())) {
            return path.parent_path().empty() ? entry.filename().string() : entry.string();
        }
    }
    return {};
}

const std::vector<ReplacingPhrase>& CurrentReplaceSet(const CBLPARSER* p) {
    static const std::vector<ReplacingPhrase> none;
    return p->source.replace_sets.empty() ? none : p->source.replace_sets.back();
}

// Puts a reader over the rest of `reader`'s text, with the phrases applied, in
// its place; false when memory is short.
bool ReplaceText(CBLPARSER* p, ReaderPtr& reader, const std::vector<ReplacingPhrase>& phrases,
                 bool until_replace) {
    if (phrases.empty()) {
        return true;
    }
    ReaderPtr replaced = ApplyReplacing(reader.get(), phrases, until_replace);
    if (!replaced) {
        return false;
    }
    replaced->diagnostics = &p->diagnostics;
    replaced->decimal_point = reader->decimal_point;
    reader = std::move(replaced);
    return true;
}

ReaderPtr& InnermostReaderSlot(CBLPARSER* p) {
    return p->source.copybooks.empty() ? p->source.main_reader : p->source.copybooks.back().reader;
}

bool IsWord(const CBLTOKEN& t, const char* text) {
    return t.cls == CBL_TOKEN_WORD && t.text == text;
}

// Passes over the tokens of the innermost source up to and including a period.
void SkipToPeriod(CBLREADER* r, CBLTOKEN& t) {
    while (t.cls != CBL_TOKEN_PERIOD && t.cls != CBL_TOKEN_END) {
        CblNextToken(r, &t);
    }
}

// REPLACE ==text== BY ==text== ... ., REPLACE ALSO ..., REPLACE OFF. and
// REPLACE LAST OFF.: the set of phrases in effect changes, and the rest of
// the innermost source, up to the next REPLACE statement, is read with it.
void ReadReplaceStatement(CBLPARSER* p, const CBLTOKEN& replace) {
    CBLREADER* r = InnermostReader(p);
    auto& sets = p->source.replace_sets;
    CBLTOKEN t;
    CblNextToken(r, &t);
    if (IsWord(t, "LAST") || IsWord(t, "OFF")) {
        const bool last = IsWord(t, "LAST");
        CblNextToken(r, &t);
        if (last && IsWord(t, "OFF") && !sets.empty()) {
            sets.pop_back();
        } else {
            sets.clear();
        }
        SkipToPeriod(r, t);
    } else {
        const bool also = IsWord(t, "ALSO");
        if (also) {
            CblNextToken(r, &t);
        }
        if (t.cls != CBL_TOKEN_PSEUDO_TEXT) {
            message(p, replace, "REPLACE statement without pseudo-text; ignored");
            SkipToPeriod(r, t);
            return;
        }
        CblPushBack(r, '=');
        CblPushBack(r, '=');
        ReplacingClause clause = ReadReplacingClause(r, "REPLACE");
        if (also && !sets.empty()) {
            clause.phrases.insert(clause.phrases.end(), sets.back().begin(), sets.back().end());
        }
        if (!also) {
            sets.clear();
        }
        sets.push_back(std::move(clause.phrases));
    }
    if (!ReplaceText(p, InnermostReaderSlot(p), CurrentReplaceSet(p), true)) {
        message(p, replace, "source cannot be read after REPLACE");
    }
}

// DECIMAL-POINT IS COMMA: every reader, and every copybook opened later,
// reads numbers with a decimal comma from here on.
void WatchDecimalPoint(CBLPARSER* p, const CBLTOKEN& t) {
    auto& source = p->source;
    if (IsWord(t, "DECIMAL-POINT")) {
        source.decimal_point_clause = true;
        return;
    }
    if (t.cls == CBL_KW_IS && source.decimal_point_clause) {
        return;
    }
    if (source.decimal_point_clause && IsWord(t, "COMMA")) {
        source.decimal_point = ',';
        CblSetReaderOption(source.main_reader.get(), CBL_READER_DECIMAL_POINT, ',');
        for (CblCopybookEntry& entry : source.copybooks) {
            CblSetReaderOption(entry.reader.get(), CBL_READER_DECIMAL_POINT, ',');
        }
    }
    source.decimal_point_clause = false;
}

bool CopiesItself(const CBLPARSER* p, const std::string& identity) {
    if (identity == p->source.main_identity) {
        return true;
    }
    return std::any_of(p->source.copybooks.begin(), p->source.copybooks.end(),
                       [&](const CblCopybookEntry& e) { return e.identity == identity; });
}

// Opens the copybook of a COPY statement and makes it the innermost source;
// false when the statement is ignored.
bool OpenCopybook(CBLPARSER* p, const CBLTOKEN& copy, const std::string& name,
                  const std::string& path, const std::vector<ReplacingPhrase>& phrases) {
    const std::string identity = FileIdentity(path);
    if (CopiesItself(p, identity)) {
        // Its text is already being read: ignoring the COPY loses nothing.
        note(p, copy, "copybook " + name + " copies itself; COPY ignored");
        return false;
    }
    if (p->source.copybooks.size() >= kMaxCopybookDepth) {
        message(p, copy, "copybooks nested too deeply; COPY " + name + " ignored");
        return false;
    }
    if (p->source.copybooks_opened >= kMaxCopybooksOpened) {
        message(p, copy, "too many COPY statements; COPY " + name + " ignored");
        return false;
    }
    CblCopybookEntry entry;
    entry.identity = identity;
    entry.stream = OpenSourceFile(path);
    if (entry.stream) {
        entry.reader.reset(CblCreateReader(entry.stream.get(), path));
    }
    if (!entry.reader) {
        message(p, copy, "copybook " + path + " cannot be read; COPY ignored");
        return false;
    }
    entry.reader->diagnostics = &p->diagnostics;
    CblSetReaderOption(entry.reader.get(), CBL_READER_FORMAT, p->source.format);
    CblSetReaderOption(entry.reader.get(), CBL_READER_TAB_WIDTH, p->source.tab_width);
    CblSetReaderOption(entry.reader.get(), CBL_READER_DECIMAL_POINT, p->source.decimal_point);
    // The copybook's own REPLACING phrases apply first, then the REPLACE
    // statement in effect.
    if (!ReplaceText(p, entry.reader, phrases, false) ||
        !ReplaceText(p, entry.reader, CurrentReplaceSet(p), true)) {
        message(p, copy, "copybook " + path + " cannot be read; COPY ignored");
        return false;
    }
    p->source.copybooks.push_back(std::move(entry));
    ++p->source.copybooks_opened;
    return true;
}

// Reads a COPY statement from the innermost reader. Returns the token to
// deliver in its place (its period, when the copybook is not copied), or
// nothing when scanning goes on.
std::optional<CBLTOKEN> ExpandCopy(CBLPARSER* p, const CBLTOKEN& copy) {
    CBLREADER* r = InnermostReader(p);
    const std::string including = r->name ? *r->name : std::string();
    CBLTOKEN t;
    CblNextToken(r, &t);
    std::string name;
    bool literal = false;
    if (t.cls == CBL_TOKEN_WORD || t.cls == CBL_TOKEN_LITERAL) {
        name = t.text;
        literal = t.cls == CBL_TOKEN_LITERAL;
        CblNextToken(r, &t);
        if (t.cls == CBL_KW_OF || t.cls == CBL_KW_IN) {
            CblNextToken(r, &t);  // the library name is not used
            CblNextToken(r, &t);
        }
    }
    while (t.cls != CBL_TOKEN_PERIOD && t.cls != CBL_TOKEN_END && t.cls != CBL_KW_REPLACING) {
        CblNextToken(r, &t);
    }
    ReplacingClause replacing;
    if (t.cls == CBL_KW_REPLACING) {
        replacing = ReadReplacingClause(r);
        t.cls = replacing.period_read ? CBL_TOKEN_PERIOD : CBL_TOKEN_END;
        t.text.assign(replacing.period_read ? 1 : 0, '.');
    } else if (t.cls == CBL_TOKEN_END) {
        message(p, copy, "COPY statement without a period");
    }
    const std::optional<CBLTOKEN> period =
        t.cls == CBL_TOKEN_PERIOD ? std::optional<CBLTOKEN>(t) : std::nullopt;
    if (name.empty()) {
        message(p, copy, "COPY statement without a copybook name");
        return std::nullopt;
    }
    if (name.size() > kMaxCopybookName) {
        message(p, copy, "copybook name too long; COPY ignored");
        return period;
    }
    const std::string path = FindCopybook(p, name, literal, including);
    if (path.empty()) {
        message(p, copy, "copybook " + name + " not found; COPY ignored");
        return period;
    }
    if (!OpenCopybook(p, copy, name, path, replacing.phrases)) {
        return period;
    }
    return std::nullopt;
}

// The next token of the innermost source; a copybook's end closes it.
CBLTOKEN NextSourceToken(CBLPARSER* p) {
    CBLTOKEN t;
    CblNextToken(InnermostReader(p), &t);
    while (t.cls == CBL_TOKEN_END && !p->source.copybooks.empty()) {
        p->source.copybooks.pop_back();
        CblNextToken(InnermostReader(p), &t);
    }
    return t;
}

// EJECT, SKIP1 to SKIP3 and TITLE 'text' only shape the compiler's listing;
// they may stand anywhere, even between the entries of a record.
bool IsListingDirective(const CBLTOKEN& t) {
    return t.cls == CBL_TOKEN_WORD && (t.text == "EJECT" || t.text == "SKIP1" ||
                                       t.text == "SKIP2" || t.text == "SKIP3" || t.text == "TITLE");
}

CBLTOKEN FetchToken(CBLPARSER* p) {
    CBLTOKEN t = NextSourceToken(p);
    for (;;) {
        if (IsListingDirective(t)) {
            const bool title = t.text == "TITLE";
            t = NextSourceToken(p);
            if (title && t.cls == CBL_TOKEN_LITERAL) {
                t = NextSourceToken(p);
            }
            if (t.cls == CBL_TOKEN_PERIOD) {
                t = NextSourceToken(p);
            }
            continue;
        }
        if (IsWord(t, "REPLACE")) {
            ReadReplaceStatement(p, t);
            t = NextSourceToken(p);
            continue;
        }
        if (t.cls != CBL_KW_COPY) {
            WatchDecimalPoint(p, t);
            return t;
        }
        if (std::optional<CBLTOKEN> delivered = ExpandCopy(p, t)) {
            return *delivered;
        }
        t = NextSourceToken(p);
    }
}

}  // namespace

CBLREADER* InnermostReader(CBLPARSER* p) {
    if (!p->source.copybooks.empty()) {
        return p->source.copybooks.back().reader.get();
    }
    return p->source.main_reader.get();
}

const CBLTOKEN& token(const CBLPARSER* p) {
    return p->source.token;
}

int32_t TokenClass(const CBLPARSER* p) {
    return p->source.token.cls;
}

const CBLTOKEN& PeekToken(CBLPARSER* p) {
    if (p->source.lookahead.empty()) {
        p->source.lookahead.push_back(FetchToken(p));
    }
    return p->source.lookahead.front();
}

void NextPicture(CBLPARSER* p) {
    CBLTOKEN& t = p->source.token;
    if (!p->source.lookahead.empty()) {
        // The reader has moved on already: take the token read ahead.
        t = p->source.lookahead.front();
        p->source.lookahead.pop_front();
        if (t.cls != CBL_TOKEN_END && t.cls != CBL_TOKEN_PERIOD) {
            t.cls = CBL_TOKEN_PICTURE;
            t.text = UpperCase(std::move(t.text));
        }
        return;
    }
    CblNextPicture(InnermostReader(p), &t);
}

std::string FindCopybook(const CBLPARSER* p, const std::string& name, bool literal,
                         const std::string& including) {
    std::vector<std::string> bases;
    const std::vector<std::string> dirs = SplitList(p->source.copybook_paths, ";");
    if (IsAbsolute(name)) {
        bases.push_back(name);
    } else if (!dirs.empty()) {
        for (const std::string& dir : dirs) {
            bases.push_back((fs::path(dir) / name).string());
        }
    } else {
        if (literal) {
            bases.push_back(name);
        }
        // Without copybook paths, a copybook beside the source is found.
        if (!including.empty()) {
            bases.push_back((fs::path(including).parent_path() / name).string());
        }
    }
    const bool has_extension = fs::path(name).filename().string().find('.') != std::string::npos;
    const std::vector<std::string> extensions =
        has_extension ? std::vector<std::string>{}
                      : SplitList(p->source.copybook_extensions, ";, \t");
    for (const std::string& base : bases) {
        std::string found = ReadableVariant(base);
        for (size_t i = 0; found.empty() && i < extensions.size(); ++i) {
            const std::string& ext = extensions[i];
            found = ReadableVariant(base + (ext[0] == '.' ? "" : ".") + ext);
        }
        if (!found.empty()) {
            return found;
        }
    }
    return {};
}

std::string FileIdentity(const std::string& path) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(fs::path(path), ec);
    if (ec) {
        canonical = fs::absolute(fs::path(path), ec);
    }
    return ec ? path : canonical.string();
}

void message(CBLPARSER* p, const CBLTOKEN& at, std::string text) {
    p->diagnostics.report(at.file ? *at.file : std::string(), at.line, std::move(text));
}

void note(CBLPARSER* p, const CBLTOKEN& at, std::string text) {
    p->diagnostics.report(at.file ? *at.file : std::string(), at.line, std::move(text), true);
}

}  // namespace ks::cobol

using namespace ks::cobol;

void CblNextParserToken(CBLPARSER* p) {
    if (!p->source.lookahead.empty()) {
        p->source.token = std::move(p->source.lookahead.front());
        p->source.lookahead.pop_front();
        return;
    }
    p->source.token = FetchToken(p);
}

void CblFindCopybook(CBLPARSER* p, const char* name, int32_t name_was_literal, char* output,
                     size_t output_size) {
    if (output == nullptr || output_size == 0) {
        return;
    }
    output[0] = '\0';
    if (p == nullptr || name == nullptr || std::strlen(name) > kMaxCopybookName) {
        return;
    }
    CBLREADER* r = InnermostReader(p);
    const std::string path = FindCopybook(p, name, name_was_literal != 0,
                                          r != nullptr && r->name ? *r->name : std::string());
    // A path that does not fit is no path: a cut one would name another file.
    if (path.size() < output_size) {
        std::memcpy(output, path.c_str(), path.size() + 1);
    }
}
