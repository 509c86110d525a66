// Reading test scripts in the sqllogictest format.
#include "tools/sqlshell/logicscript.h"

#include <charconv>
#include <cstddef>

namespace ks::sqlshell {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool IsBlank(std::string_view line) {
    for (char c : line) {
        if (!IsSpace(c)) {
            return false;
        }
    }
    return true;
}

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && !IsSpace(line[i])) {
            ++i;
        }
        if (i > start) {
            words.push_back(line.substr(start, i - start));
        }
    }
    return words;
}

// What follows the first `count` words of the line, without its blanks.
std::string_view RestAfter(std::string_view line, std::size_t count) {
    // Blanks inside the rest stay: 3 words into "statement error 42000 no  table " it is "no
    // table". A line with no more words gives an empty view.
    std::size_t i = 0;
    for (std::size_t n = 0; n < count; ++n) {
        while (i < line.size() && IsSpace(line[i])) {
            ++i;
        }
        while (i < line.size() && !IsSpace(line[i])) {
            ++i;
        }
    }
    while (i < line.size() && IsSpace(line[i])) {
        ++i;
    }
    std::size_t end = line.size();
    while (end > i && IsSpace(line[end - 1])) {
        --end;
    }
    return line.substr(i, end - i);
}

// The whole word must be the number: "8x" stops short of its end, "-1" is below zero, and a number
// too large for long fails in from_chars. `value` may have been written even when this gives
// false, so callers drop the record then.
bool ReadCount(std::string_view word, long& value) {
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    return ec == std::errc() && ptr == end && value >= 0;
}

bool IsSqlState(std::string_view word) {
    if (word.size() != 5) {
        return false;
    }
    for (char c : word) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) {
            return false;
        }
    }
    return true;
}

// Splits the text into lines, then walks them once with next_: SkipToRecord finds the start of a
// record, ReadRecord takes its conditions and header and reads the rest by its kind, and the
// record ends up in the script's records or as one of its problems. The lines are views, so the
// text must outlive the reader.
class Reader {
  public:
    explicit Reader(std::string_view text) {
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) {
                end = text.size();
            }
            std::string_view line = text.substr(start, end - start);
            // The carriage return of a CRLF file would keep "----" from matching in ReadQuery and
            // would stay at the end of expected values.
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
            }
            lines_.push_back(line);
            start = end + 1;
        }
    }

    Script Read() {
        // Each round takes at least the line SkipToRecord stopped at, so the loop ends. The script
        // is moved out afterwards, so Read is good for one call.
        while (SkipToRecord()) {
            ReadRecord();
        }
        return std::move(script_);
    }

  private:
    bool AtEnd() const { return next_ >= lines_.size(); }
    // Counts from 1 and names the line not yet taken; the one just read is LineNumber() - 1.
    int LineNumber() const { return static_cast<int>(next_) + 1; }
    // Only a '#' in the first column makes a comment line; an indented one is part of the record.
    bool IsComment(std::string_view line) const { return !line.empty() && line[0] == '#'; }

    // Past blank and comment lines; false at the end.
    bool SkipToRecord() {
        while (!AtEnd() && (IsBlank(lines_[next_]) || IsComment(lines_[next_]))) {
            ++next_;
        }
        return !AtEnd();
    }

    // The next line of the record (comment lines are left out); false at a
    // blank line or the end.
    bool NextRecordLine(std::string_view& line) {
        while (!AtEnd() && IsComment(lines_[next_])) {
            ++next_;
        }
        // The blank line is not taken, so further calls keep giving false until SkipToRecord moves
        // on. Comment lines are dropped among SQL and expected values too.
        if (AtEnd() || IsBlank(lines_[next_])) {
            return false;
        }
        line = lines_[next_++];
        return true;
    }

    void Problem(int line, std::string text) {
        script_.problems.push_back({line, std::move(text)});
        // Takes the rest of the record, so that its lines are not read as records of their own.
        // Where the record has already ended, it takes nothing.
        std::string_view rest;
        while (NextRecordLine(rest)) {
        }
    }

    void ReadRecord() {
        ScriptRecord record;
        std::string_view line;
        while (NextRecordLine(line)) {
            const std::vector<std::string_view> words = Words(line);
            if (words.empty() || (words[0] != "skipif" && words[0] != "onlyif")) {
                break;
            }
            // A '#' in place of the name starts a remark and is not a name; words after a name are
            // ignored.
            if (words.size() < 2 || words[1][0] == '#') {
                Problem(LineNumber() - 1, "a condition without a name");
                return;
            }
            record.conditions.push_back({words[0] == "onlyif", std::string(words[1])});
            // Emptied because NextRecordLine leaves `line` alone when it gives false: otherwise a
            // record of conditions alone would go on with its last condition as the header.
            line = {};
        }
        if (line.empty()) {
            Problem(LineNumber(), "a condition without a record");
            return;
        }
        record.line = LineNumber() - 1;
        const std::vector<std::string_view> words = Words(line);
        if (words[0] == "statement") {
            ReadStatement(record, line, words);
        } else if (words[0] == "query") {
            ReadQuery(record, words);
        } else if (words[0] == "hash-threshold") {
            record.kind = RecordKind::kHashThreshold;
            if (words.size() != 2 || !ReadCount(words[1], record.threshold)) {
                Problem(record.line, "hash-threshold takes one count");
                return;
            }
            // This record takes no further lines, so the next one may follow without a blank line;
            // the same holds for user and halt.
            Finish(std::move(record));
        } else if (words[0] == "user") {
            record.kind = RecordKind::kUser;
            if (words.size() != 2) {
                Problem(record.line, "user takes one name");
                return;
            }
            record.user = words[1];
            Finish(std::move(record));
        } else if (words[0] == "cursor" || words[0] == "fetch") {
            ReadCursor(record, words);
        } else if (words[0] == "halt") {
            record.kind = RecordKind::kHalt;
            Finish(std::move(record));
        } else {
            Problem(record.line, "unknown record \"" + std::string(words[0]) + "\"");
        }
    }

    void ReadStatement(ScriptRecord& record, std::string_view line,
                       const std::vector<std::string_view>& words) {
        record.kind = RecordKind::kStatement;
        const std::string_view mode = words.size() > 1 ? words[1] : std::string_view();
        // For ok the record's defaults stand. The count branch is empty too, as its condition has
        // already stored the number in expect_count.
        if (mode == "ok" && words.size() == 2) {
        } else if (mode == "error") {
            // A bare "statement error" leaves state and text unset, and CheckStatement then takes
            // any error message.
            if (words.size() > 2) {
                if (!IsSqlState(words[2])) {
                    Problem(record.line, "statement error takes a SQLSTATE of five characters");
                    return;
                }
                record.error_state = words[2];
                record.error_text = RestAfter(line, 3);
            }
            record.expect_error = true;
        } else if (mode == "warning" && words.size() > 2 && IsSqlState(words[2])) {
            record.error_state = words[2];
            record.error_text = RestAfter(line, 3);
            record.expect_warning = true;
        } else if (mode == "count" && words.size() == 3 &&
                   ReadCount(words[2], record.expect_count)) {
        } else {
            Problem(record.line,
                    "statement takes ok, error [SQLSTATE [text]], warning SQLSTATE [text] or count "
                    "N");
            return;
        }
        std::string_view sql;
        while (NextRecordLine(sql)) {
            Append(record.sql, sql);
        }
        if (record.sql.empty()) {
            // The loop above has taken the whole record, so there is nothing left for Problem to
            // skip.
            script_.problems.push_back({record.line, "a statement without SQL"});
            return;
        }
        Finish(std::move(record));
    }

    void ReadCursor(ScriptRecord& record, const std::vector<std::string_view>& words) {
        const bool open = words[0] == "cursor";
        record.kind = open ? RecordKind::kCursor : RecordKind::kFetch;
        if (words.size() != 2) {
            Problem(record.line, std::string(words[0]) + " takes one cursor name");
            return;
        }
        record.cursor = words[1];
        std::string_view sql;
        while (NextRecordLine(sql)) {
            Append(record.sql, sql);
        }
        // Catches both mistakes at once: a cursor (true) with empty SQL (true), and a fetch
        // (false) with SQL given (false).
        if (open == record.sql.empty()) {
            script_.problems.push_back(
                {record.line, open ? "a cursor without its query" : "fetch takes no SQL"});
            return;
        }
        Finish(std::move(record));
    }

    void ReadQuery(ScriptRecord& record, const std::vector<std::string_view>& words) {
        record.kind = RecordKind::kQuery;
        if (words.size() < 2 || words.size() > 4) {
            Problem(record.line, "query takes its column types, a sort mode and a label");
            return;
        }
        for (char c : words[1]) {
            if (c != 'I' && c != 'R' && c != 'T') {
                Problem(record.line, "column types are I, R or T");
                return;
            }
        }
        record.types = words[1];
        // Where the label would stand: word 2, or word 3 after a sort mode. "query IT x" and
        // "query IT rowsort x" both have the label x. In "query IT foo x" foo is no sort mode, so
        // this stays 2 and four words are one too many.
        std::size_t label = 2;
        if (words.size() > 2) {
            if (words[2] == "nosort") {
                label = 3;
            } else if (words[2] == "rowsort") {
                record.sort = SortMode::kRowSort;
                label = 3;
            } else if (words[2] == "valuesort") {
                record.sort = SortMode::kValueSort;
                label = 3;
            }
        }
        if (words.size() > label + 1) {
            Problem(record.line, "unknown sort mode \"" + std::string(words[2]) + "\"");
            return;
        }
        if (words.size() > label) {
            record.label = words[label];
        }
        std::string_view line;
        bool values = false;
        while (NextRecordLine(line)) {
            // Must be exactly four dashes: with blanks around them the line is taken as SQL.
            if (line == "----") {
                values = true;
                break;
            }
            Append(record.sql, line);
        }
        if (record.sql.empty()) {
            Problem(record.line, "a query without SQL");
            return;
        }
        if (values) {
            // The line after "----", where the expected values begin; the runner names it when a
            // result differs.
            record.expected_line = LineNumber();
            while (NextRecordLine(line)) {
                // Kept as written, blanks included, since the runner compares whole lines.
                record.expected.emplace_back(line);
            }
        }
        Finish(std::move(record));
    }

    static void Append(std::string& sql, std::string_view line) {
        // Lines are joined with a line break and not a blank, so a "--" comment in the SQL still
        // ends with its own line.
        if (!sql.empty()) {
            sql += '\n';
        }
        sql += line;
    }

    void Finish(ScriptRecord record) { script_.records.push_back(std::move(record)); }

    std::vector<std::string_view> lines_;
    std::size_t next_ = 0;
    Script script_;
};

}  // namespace

Script ReadScript(std::string_view text) {
    return Reader(text).Read();
}

}  // namespace ks::sqlshell
