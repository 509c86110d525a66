/*
 * Finds the EXEC SQL blocks of a fixed-form source and can give the source back with those lines
 * blank. ReadExecBlocks splits the text into lines, and from each line that opens a block reads on
 * to END-EXEC, dropping COBOL and SQL comments and joining the rest into one line of SQL. Errors
 * are gathered beside the blocks rather than stopping the scan, except for a block that is never
 * closed. Blocks come out in source order without overlapping, which WithoutBlocks relies on.
 */
#include "tests/esql/translate/exec_blocks.h"

#include "tests/esql/translate/host_description.h"

namespace ks::test::translate {

namespace {

constexpr std::size_t kIndicator = 6;  // column 7, counted from 0
constexpr std::size_t kTextWidth = 65;  // columns 8-72

bool IsCommentLine(const std::string& line) {
    return line.size() > kIndicator && (line[kIndicator] == '*' || line[kIndicator] == '/');
}

bool IsContinuationLine(const std::string& line) {
    return line.size() > kIndicator && line[kIndicator] == '-';
}

std::string TextArea(const std::string& line) {
    // Cuts off columns 1-7 and whatever stands beyond column 72; a line too short to have text
    // gives an empty string.
    return line.size() > kIndicator + 1 ? line.substr(kIndicator + 1, kTextWidth) : std::string();
}

// The text before an SQL comment ("--" outside a literal).
std::string WithoutSqlComment(const std::string& text) {
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (quote != 0) {
            // A doubled quote inside a literal closes it and opens it again at once, so the state
            // is right after both.
            quote = text[i] == quote ? 0 : quote;
        } else if (text[i] == '\'' || text[i] == '"') {
            quote = text[i];
        } else if (text.compare(i, 2, "--") == 0) {
            // Must run on each line before the lines are joined, or one comment would swallow the
            // rest of the statement.
            return text.substr(0, i);
        }
    }
    return text;
}

// One space for every run of blanks outside literals, none at either end.
std::string Collapsed(const std::string& text) {
    std::string out;
    char quote = 0;
    for (char c : text) {
        if (quote == 0 && (c == ' ' || c == '\t')) {
            // Skips a blank at the start or after another, so "A  =   1" becomes "A = 1".
            if (!out.empty() && out.back() != ' ') {
                out += ' ';
            }
            continue;
        }
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '\'' || c == '"') {
            quote = c;
        }
        out += c;
    }
    if (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

std::string LineError(int line, const std::string& reason) {
    // The file name is left out; the translator puts it in front.
    return std::to_string(line) + ": " + reason;
}

// Where EXEC SQL opens a block on `text`, or npos.
std::size_t ExecStart(const std::string& text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) {
        return start;
    }
    // Takes one character more than the words themselves, so that EXEC SQLX does not open a block
    // but EXEC SQL at the end of a line does.
    const std::string head = UpperCase(text.substr(start, 9));
    return head == "EXEC SQL" || head == "EXEC SQL " ? start : std::string::npos;
}

}  // namespace

SourceBlocks ReadExecBlocks(std::string_view source) {
    SourceBlocks read;
    for (std::size_t at = 0; at < source.size();) {
        std::size_t end = source.find('\n', at);
        end = end == std::string_view::npos ? source.size() : end;
        // A newline at the very end of the source does not add an empty last line.
        read.lines.emplace_back(source.substr(at, end - at));
        at = end + 1;
    }
    const int count = static_cast<int>(read.lines.size());
    for (int i = 0; i < count; ++i) {
        const std::string& first = read.lines[i];
        if (IsCommentLine(first) || ExecStart(TextArea(first)) == std::string::npos) {
            continue;
        }
        ExecBlock block;
        block.first_line = i + 1;
        const std::size_t start = ExecStart(TextArea(first));
        block.indent = static_cast<int>(kIndicator + 1 + start);
        std::string body;
        // Starts just after the eight characters of EXEC SQL; the first pass of the loop below
        // uses this rest of the opening line.
        std::string text = TextArea(first).substr(start + 8);
        bool closed = false;
        for (int j = i; j < count; ++j) {
            if (j != i) {
                if (IsCommentLine(read.lines[j])) {
                    // A comment line adds nothing to the SQL but still lies within the block's
                    // range of lines.
                    continue;
                }
                if (IsContinuationLine(read.lines[j])) {
                    // Reading goes on after this error, so the block still finds its END-EXEC and
                    // no second error follows.
                    read.errors.push_back(LineError(j + 1, "a continued literal in EXEC SQL"));
                }
                text = TextArea(read.lines[j]);
            }
            text = WithoutSqlComment(text);
            // Upper-casing keeps the length, so the position found also holds in the original
            // text.
            const std::size_t close = UpperCase(text).find("END-EXEC");
            if (close == std::string::npos) {
                // The space keeps the last word of this line apart from the first word of the
                // next.
                body += text + ' ';
                continue;
            }
            body += text.substr(0, close);
            const std::string rest = Collapsed(text.substr(close + 8));
            // After END-EXEC only a period or nothing may follow; blanks around it do not count.
            block.period = rest == ".";
            if (!rest.empty() && rest != ".") {
                read.errors.push_back(LineError(j + 1, "text after END-EXEC"));
            }
            block.last_line = j + 1;
            closed = true;
            break;
        }
        if (!closed) {
            read.errors.push_back(LineError(i + 1, "EXEC SQL without END-EXEC"));
            // The search has already run to the end of the source, so there is nothing left to
            // scan.
            break;
        }
        block.sql = Collapsed(body);
        // Index of the block's last line; the loop's increment then moves to the line after it.
        i = block.last_line - 1;
        read.blocks.push_back(std::move(block));
    }
    return read;
}

std::string WithoutBlocks(const SourceBlocks& source) {
    std::string text;
    std::size_t next = 0;
    for (std::size_t i = 0; i < source.lines.size(); ++i) {
        const int line = static_cast<int>(i) + 1;
        while (next < source.blocks.size() && source.blocks[next].last_line < line) {
            ++next;
        }
        const bool inside = next < source.blocks.size() && source.blocks[next].first_line <= line;
        text += inside ? std::string() : source.lines[i];
        // Written for blocked lines too, so the result keeps the line numbers of the source.
        text += '\n';
    }
    return text;
}

}  // namespace ks::test::translate
