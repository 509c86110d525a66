// Reading tokens, consuming expected ones, and describing token types.
#include <algorithm>
#include <string>

#include "lib/base/platform/entryguard.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/sqllexer/lexer_reader.h"
#include "lib/dbc/messages/messages.h"
#include "lib/dbc/messages/msgqueue.h"

using ks::dbc::lexer::PSCAN;
using ks::dbc::lexer::Reader;

namespace {

// A scan and a token that can take at least one character and its NUL.
bool IsUsable(PSCAN scan, PDBCTOKEN_S token) {
    return scan != nullptr && token != nullptr && token->string != nullptr &&
           token->cstringmax >= 2;
}

DBCRETURN InvalidArgument(DBCHANDLE hMsgQueue) {
    DBCRegisterMsgS(hMsgQueue, "HY009", 0, DBC_ERROR, nullptr);
    return DBCGetMsgCodeS(hMsgQueue);
}

// Resets the per-token state, skips separators, then settles the token in order: end of statement,
// COBOL data name if that language is set, ordinary scan.
void ReadToken(Reader& reader, int language) {
    using namespace ks::dbc::lexer;
    DBCTOKEN_S& token = reader.token();
    reader.scan().ftrunc = 0;
    reader.ClearToken();
    // Taken before anything is read, so that returning here rereads the separators too. For two
    // spaces and a name at the start of the text, `position` is 0 while `token.pos` becomes 2.
    reader.scan().position = reader.NextPosition();
    int c = reader.GetCharacter();
    // Only the very first character counts: a token preceded by a comment and then a space does
    // not get the flag here. The test must come before SkipSeparator, which replaces `c`.
    if (IsWhiteSpace(c)) {
        token.flags |= DBC_TOKEN_FLAG_SPACE_BEFORE;
    }
    c = reader.SkipSeparator(c, true);
    token.pos = reader.LastPosition();
    // Tested after the separators, so trailing blanks or comments also lead to the
    // end-of-statement token.
    if (c == kEndOfSource) {
        reader.SetEndOfStatement();
        return;
    }
    // A false result means everything read after `c` was given back, so ScanToken can start from
    // the same character.
    if (language == DBC_HOST_LANGUAGE_COBOL && ScanCobolDataName(reader, c)) {
        return;
    }
    ScanToken(reader, c);
}

// Unlike ReadToken, this skips no separators, so white space and comment characters reach the
// caller one by one.
void ReadCharacter(Reader& reader) {
    reader.scan().ftrunc = 0;
    reader.ClearToken();
    reader.scan().position = reader.NextPosition();
    ks::dbc::lexer::ScanCharacter(reader);
}

// The two ANY types stand for a bracket or its trigraph spelling. They have meaning only as the
// expected type; all other types must be equal.
bool Matches(int current, int expected) {
    switch (expected) {
        case DBC_TOKEN_ANY_LEFT_BRACKET:
            return current == DBC_TOKEN_LEFT_BRACKET || current == DBC_TOKEN_LEFT_BRACKET_TRIGRAPH;
        case DBC_TOKEN_ANY_RIGHT_BRACKET:
            return current == DBC_TOKEN_RIGHT_BRACKET ||
                   current == DBC_TOKEN_RIGHT_BRACKET_TRIGRAPH;
        default:
            return current == expected;
    }
}

// Copes with a missing scan or environment, since DBCGetSqlKeywordS may be called without a scan
// and a scan may have no keywords.
const DBCKEYWORD_S* KeywordsOf(PSCAN scan) {
    return scan != nullptr && scan->envdata != nullptr ? scan->envdata->keywords : nullptr;
}

// The token text as an expected-token error shows it: literals in single
// quotes, names in double quotes, very long texts cut.
std::string ShownTokenText(const DBCTOKEN_S& token, int expected) {
    constexpr size_t kCutFrom = 510;
    constexpr size_t kKept = 506;
    const KSTCHAR_T* begin = token.string;
    // The search for the NUL is bounded by the buffer size, so a text without a terminator is not
    // read past its buffer.
    const KSTCHAR_T* end = begin + token.cstringmax;
    std::string text(begin, std::find(begin, end, '\0'));
    const char quote = expected == DBC_TOKEN_CHARACTER_LITERAL      ? '\''
                       : expected == DBC_TOKEN_DELIMITED_IDENTIFIER ? '"'
                                                                    : '\0';
    // A text of 509 characters is shown whole; one of 510 becomes 506 plus three dots, again 509.
    // Cutting comes before quoting so that the closing quote is kept.
    if (text.size() >= kCutFrom) {
        text.resize(kKept);
        text += "...";
    }
    if (quote != '\0') {
        text = quote + text + quote;
    }
    return text;
}

void ConsumeError(DBCHANDLE hMsgQueue, PSCAN scan, const DBCTOKEN_S& token, int expected) {
    const auto description =
        ks::dbc::lexer::DescribeTokenType(*scan->dialect, KeywordsOf(scan), expected);
    const std::string shown = ShownTokenText(token, expected);
    if (description) {
        // The description is a view that need not end in a NUL, so it is copied to get a C string
        // for the message.
        const std::string text(*description);
        DBCRegisterMsgS(hMsgQueue, "42000", 0, DBC_ERROR, text.c_str(), DBCMSG_MISSING_TOKEN_S,
                        shown.c_str());
    } else {
        DBCRegisterMsgS(hMsgQueue, "42000", 0, DBC_ERROR, DBCMSG_MISSING_TOKEN_S, shown.c_str());
    }
}

enum class Mode { kToken, kCharacter };

// The type is checked against the token already in `pToken`, and only on a match is the next one
// read into it. On a mismatch the token and the stream stay as they were, so the caller can still
// try another type.
DBCRETURN Consume(DBCHANDLE hMsgQueue, DBCHANDLE hScan, PDBCTOKEN_S pToken, int Type, Mode mode,
                  int language) {
    auto* scan = static_cast<PSCAN>(hScan);
    if (!IsUsable(scan, pToken)) {
        return InvalidArgument(hMsgQueue);
    }
    if (!Matches(pToken->type, Type)) {
        ConsumeError(hMsgQueue, scan, *pToken, Type);
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // Created only after the match because a reader over text takes over the stream position and
    // hands it back when it is destroyed at the end of this function.
    Reader reader(*scan, hMsgQueue, *pToken);
    if (mode == Mode::kCharacter) {
        ReadCharacter(reader);
    } else {
        ReadToken(reader, language);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

// A type without a description yields an empty string rather than an error. The length is passed
// along because the view need not be terminated.
DBCRETURN CopyDescription(DBCHANDLE hMsgQueue, const ks::dbc::lexer::Dialect& dialect,
                          const DBCKEYWORD_S* keywords, int type, KSTCHAR_T* Keyword,
                          DBCLEN cKeywordMax) {
    const auto description = ks::dbc::lexer::DescribeTokenType(dialect, keywords, type);
    const std::string_view text = description.value_or("");
    return DBCStrCpyS(hMsgQueue, Keyword, cKeywordMax, text.data(),
                      static_cast<DBCLEN>(text.size()));
}

}  // namespace

DBCRETURN DBCGetSqlTokenS(DBCHANDLE hMsgQueue, DBCHANDLE hScan, PDBCTOKEN_S pToken) {
    return DBCGetSqlHostLanguageTokenS(hMsgQueue, hScan, pToken, DBC_HOST_LANGUAGE_NONE);
}

namespace {

// Overwrites the caller's token without looking at its old contents, whereas Consume first
// compares the type.
DBCRETURN NextToken(DBCHANDLE hMsgQueue, DBCHANDLE hScan, PDBCTOKEN_S pToken, int Language) {
    auto* scan = static_cast<PSCAN>(hScan);
    if (!IsUsable(scan, pToken)) {
        return InvalidArgument(hMsgQueue);
    }
    Reader reader(*scan, hMsgQueue, *pToken);
    ReadToken(reader, Language);
    return DBCGetMsgCodeS(hMsgQueue);
}

}  // namespace

// Scanning a COBOL name builds a std::string, which can throw. The guard is given DBC_ERROR and
// the queue for that case, and the same pattern wraps the other reading entries.
DBCRETURN DBCGetSqlHostLanguageTokenS(DBCHANDLE hMsgQueue, DBCHANDLE hScan, PDBCTOKEN_S pToken,
                                      int Language) {
    return ks::GuardEntry(
        DBC_ERROR, [&] { return NextToken(hMsgQueue, hScan, pToken, Language); },
        ks::dbc::ReportTo(hMsgQueue));
}

namespace {

DBCRETURN NextCharacter(DBCHANDLE hMsgQueue, DBCHANDLE hScan, PDBCTOKEN_S pToken) {
    auto* scan = static_cast<PSCAN>(hScan);
    if (!IsUsable(scan, pToken)) {
        return InvalidArgument(hMsgQueue);
    }
    Reader reader(*scan, hMsgQueue, *pToken);
    ReadCharacter(reader);
    return DBCGetMsgCodeS(hMsgQueue);
}

}  // namespace

DBCRETURN DBCGetSqlCharacterS(DBCHANDLE hMsgQueue, DBCHANDLE hScan, PDBCTOKEN_S pToken) {
    return ks::GuardEntry(
        DBC_ERROR, [&] { return NextCharacter(hMsgQueue, hScan, pToken); },
        ks::dbc::ReportTo(hMsgQueue));
}

DBCRETURN DBCConsumeTokenS(DBCHANDLE hMsgQueue, DBCHANDLE hScan, PDBCTOKEN_S pToken, int Type) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            return Consume(hMsgQueue, hScan, pToken, Type, Mode::kToken, DBC_HOST_LANGUAGE_NONE);
        },
        ks::dbc::ReportTo(hMsgQueue));
}

// `Language` affects only how the following token is read; the comparison with `Type` is the same
// for all languages.
DBCRETURN DBCConsumeHostLanguageTokenS(DBCHANDLE hMsgQueue, DBCHANDLE hScan, PDBCTOKEN_S pToken,
                                       int Type, int Language) {
    return ks::GuardEntry(
        DBC_ERROR, [&] { return Consume(hMsgQueue, hScan, pToken, Type, Mode::kToken, Language); },
        ks::dbc::ReportTo(hMsgQueue));
}

// The current token is compared as usual and only the next read is in character mode, so a caller
// can switch modes right after an opening token.
DBCRETURN DBCConsumeCharacterS(DBCHANDLE hMsgQueue, DBCHANDLE hScan, PDBCTOKEN_S pToken, int Type) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            return Consume(hMsgQueue, hScan, pToken, Type, Mode::kCharacter,
                           DBC_HOST_LANGUAGE_NONE);
        },
        ks::dbc::ReportTo(hMsgQueue));
}

// Without a scan the engine's dialect is used with no keyword table, so types that need no table
// can still be described.
DBCRETURN DBCGetSqlKeywordS(DBCHANDLE hMsgQueue, DBCHANDLE hScan, int fType, KSTCHAR_T* Keyword,
                            DBCLEN cKeywordMax) {
    auto* scan = static_cast<PSCAN>(hScan);
    const auto& dialect = scan != nullptr ? *scan->dialect : ks::dbc::lexer::kEngineDialect;
    return CopyDescription(hMsgQueue, dialect, KeywordsOf(scan), fType, Keyword, cKeywordMax);
}

// This overload needs no scan: the table comes from the caller and the dialect is always the
// embedded one.
DBCRETURN DBCGetSqlKeywordS(DBCHANDLE hMsgQueue, const DBCKEYWORD_S* Keywords, int fType,
                            KSTCHAR_T* Keyword, DBCLEN cKeywordMax) {
    return CopyDescription(hMsgQueue, ks::dbc::lexer::kEmbeddedDialect, Keywords, fType, Keyword,
                           cKeywordMax);
}
