// Reading the NIST test suite's modules and schema files.
#include "harness/slt/nist/nistfile.h"

#include <cctype>

#include "harness/slt/sqltokens.h"

namespace ks::slt {
namespace {

// Turns the text of a test module into tests, statements and PASS comments, and splits a schema
// file into its elements. Reader takes the module line by line: SQL gathers in open_ until a ";"
// closes it, then moves to the current test, or to the preamble before the first test. A PASS
// comment goes to the statement closed last, so the order of lines decides what belongs together.
// Nothing here reports an error; comments of other kinds are passed over. SchemaElements works on
// tokens instead, because its elements begin at keywords and need no ";" between them.
std::string_view Trim(std::string_view s) {
    // The cast matters: isspace is undefined for a negative char, which bytes above 127 can be.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())) != 0) {
        s.remove_prefix(1);
    }
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())) != 0) {
        s.remove_suffix(1);
    }
    return s;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// The text after "-- WORD" on a comment line, or false.
bool CommentAfter(std::string_view line, std::string_view word, std::string_view& rest) {
    if (!StartsWith(line, "--")) {
        return false;
    }
    // The body is trimmed first, so "--PASS:0045" and "--   PASS:0045" read alike. `rest` is set
    // only when the result is true.
    std::string_view body = Trim(line.substr(2));
    if (!StartsWith(body, word)) {
        return false;
    }
    rest = body.substr(word.size());
    return true;
}

// The end of the test number ("0045", "Setup") that opens a comment's rest.
std::size_t NumberEnd(std::string_view rest) {
    std::size_t i = 0;
    while (i < rest.size() && std::isalnum(static_cast<unsigned char>(rest[i])) != 0) {
        ++i;
    }
    return i;
}

// The text of a PASS comment after its test number.
std::string PassText(std::string_view rest) {
    return std::string(Trim(rest.substr(NumberEnd(rest))));
}

// The end of a statement that starts at `from` in `line`: the index after
// its ";" or npos; `quoted` carries an open string literal across lines.
std::size_t StatementEnd(std::string_view line, std::size_t from, bool& quoted) {
    for (std::size_t i = from; i < line.size(); ++i) {
        const char c = line[i];
        // A doubled quote inside a literal closes it and opens it again at once, so the state
        // comes out right without a special case. While the literal is open, ";" and "--" are
        // plain text.
        if (quoted) {
            quoted = c != '\'';
        } else if (c == '\'') {
            quoted = true;
        } else if (c == '-' && i + 1 < line.size() && line[i + 1] == '-') {
            // The rest of the line is a comment, so a ";" in it ends no statement.
            return std::string_view::npos;
        } else if (c == ';') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

class Reader {
  public:
    NistFile Read(std::string_view text) {
        int number = 0;
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            // A last line without a newline leaves the text empty, which ends the loop.
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
            }
            Line(++number, line);
        }
        // Keeps a last statement that has no ";" after it.
        Finish();
        // file_ is a member, so it would be copied without the move. A Reader therefore reads one
        // text only.
        return std::move(file_);
    }

  private:
    std::vector<NistStatement>& Statements() {
        // The target changes as soon as a TEST line adds a test, so a statement must be closed
        // before the next test begins.
        return file_.tests.empty() ? file_.preamble : file_.tests.back().statements;
    }

    void Line(int number, std::string_view line) {
        const std::string_view trimmed = Trim(line);
        std::string_view rest;
        // Comments count as PASS, TEST or AUTHORIZATION lines only between statements. Inside one
        // they fall through to the scan below, which cuts them off.
        if (open_.sql.empty() && !quoted_) {
            if (CommentAfter(trimmed, "PASS:", rest)) {
                std::vector<NistStatement>& list = Statements();
                // A PASS comment before the first statement of its test has nothing to belong to
                // and is dropped.
                if (!list.empty()) {
                    std::vector<NistPass>& passes = list.back().passes;
                    const std::string text = PassText(rest);
                    // The joined text is what the next comment is compared with, so a head line
                    // that says "following" draws in each later PASS comment of the same
                    // statement.
                    if (!passes.empty() && ContinuesPass(passes.back().text, text)) {
                        passes.back().text += " " + text;
                        ++passes.back().lines;
                    } else {
                        passes.push_back({number, 1, text});
                    }
                }
                return;
            }
            if (CommentAfter(trimmed, "TEST:", rest)) {
                NistTest test;
                test.line = number;
                test.number = rest.substr(0, NumberEnd(rest));
                file_.tests.push_back(std::move(test));
                return;
            }
            if (CommentAfter(trimmed, "AUTHORIZATION", rest)) {
                file_.authorization = Trim(rest);
                return;
            }
            if (StartsWith(trimmed, "--") || trimmed.empty()) {
                return;
            }
            open_.line = number;
        }
        std::size_t from = 0;
        // One line can hold several statements; each pass takes one up to its ";" and goes on
        // behind it.
        while (from < line.size()) {
            const std::size_t end = StatementEnd(line, from, quoted_);
            if (end == std::string_view::npos) {
                const std::size_t comment =
                    quoted_ ? std::string_view::npos : line.find("--", from);
                Append(line.substr(from,
                                   comment == std::string_view::npos ? comment : comment - from));
                return;
            }
            // `end` is the index after the ";", so end - 1 leaves the ";" out.
            Append(line.substr(from, end - 1 - from));
            Close();
            from = end;
            // With only blanks or a comment left, no new statement is opened. A PASS comment on
            // the same line as the ";" is passed over here.
            if (Trim(line.substr(from)).empty() || StartsWith(Trim(line.substr(from)), "--")) {
                return;
            }
            open_.line = number;
        }
    }

    void Append(std::string_view piece) {
        // Blank pieces before the first text are dropped, so open_.sql stays empty until a
        // statement has really begun, which Line relies on. Later pieces are joined by a newline,
        // so words on neighbouring lines stay apart.
        if (!Trim(piece).empty() || !open_.sql.empty()) {
            if (!open_.sql.empty()) {
                open_.sql += '\n';
            }
            open_.sql += piece;
        }
    }

    void Close() {
        open_.sql = Trim(open_.sql);
        // A lone ";" gives no statement.
        if (!open_.sql.empty()) {
            Statements().push_back(std::move(open_));
        }
        open_ = NistStatement();
    }

    void Finish() {
        quoted_ = false;
        Close();
    }

    NistFile file_;
    NistStatement open_;
    // Whether a string literal is still open where the last scan stopped.
    bool quoted_ = false;
};

}  // namespace

bool ContinuesPass(std::string_view before, std::string_view text) {
    // The closing "?" is taken off first, so "with values:?" is seen to end in ":".
    while (!before.empty() && (before.back() == '?' || before.back() == ' ')) {
        before.remove_suffix(1);
    }
    if (before.ends_with(",") || before.ends_with(":") || before.ends_with(" OR") ||
        before.find("following") != std::string_view::npos ||
        before.find("as follows") != std::string_view::npos || text.starts_with("(") ||
        text.starts_with("'")) {
        return true;
    }
    const std::string_view word = text.substr(0, text.find(' '));
    // The comparison is exact, so "and" joins but "And" does not.
    for (std::string_view joint : {"OR", "AND", "and", "with", "for"}) {
        if (word == joint) {
            return true;
        }
    }
    return false;
}

bool IsNistText(std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        std::string_view rest;
        if (CommentAfter(line, "MODULE ", rest) || CommentAfter(line, "TEST:", rest)) {
            return true;
        }
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return false;
}

NistFile ReadNistFile(std::string_view text) {
    return Reader().Read(text);
}

std::vector<std::string> SchemaElements(std::string_view text, std::string& authorization) {
    const Tokens tokens = Tokenize(text);
    std::vector<std::string> elements;
    Tokens element;
    // Does nothing for an empty element, so a ";" followed by CREATE TABLE does not give an empty
    // string between them.
    const auto flush = [&] {
        if (!element.empty()) {
            elements.push_back(Untokenize(element));
            element.clear();
        }
    };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        const bool create_schema =
            t.Is("CREATE") && i + 1 < tokens.size() && tokens[i + 1].Is("SCHEMA");
        const bool starts = create_schema || t.Is("GRANT") ||
                            (t.Is("CREATE") && i + 1 < tokens.size() &&
                             (tokens[i + 1].Is("TABLE") || tokens[i + 1].Is("VIEW")));
        if (starts) {
            flush();
        }
        if (create_schema) {
            // CREATE SCHEMA [name] [AUTHORIZATION id]
            i += 1;
            // i now stands on SCHEMA. A word here is the schema's name unless it begins the next
            // part.
            if (i + 1 < tokens.size() && tokens[i + 1].kind == Token::Kind::kWord &&
                !tokens[i + 1].Is("AUTHORIZATION") && !tokens[i + 1].Is("CREATE") &&
                !tokens[i + 1].Is("GRANT")) {
                ++i;
            }
            if (i + 2 < tokens.size() && tokens[i + 1].Is("AUTHORIZATION")) {
                // Left as the caller set it when no AUTHORIZATION is found; i then stands on the
                // identifier, and the loop steps past it.
                authorization = tokens[i + 2].upper;
                i += 2;
            }
            continue;
        }
        if (t.Is(";")) {
            flush();
            continue;
        }
        element.push_back(t);
    }
    // The last element has neither a ";" nor a following keyword to end it.
    flush();
    return elements;
}

}  // namespace ks::slt
