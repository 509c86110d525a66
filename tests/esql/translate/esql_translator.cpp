/*
 * Turns a COBOL program with EXEC SQL blocks into one that makes plain CALLs, or into a list of
 * errors. TranslateEsql cuts the source into blocks, reads the data items from what is left, and
 * hands both to a Translator that walks the lines once, in order. Lines outside blocks are copied;
 * a block is kept as comment lines, followed by the statements that begin, bind and run it. The
 * order of the walk matters, because a cursor's SELECT is stored at its DECLARE and used at a
 * later OPEN. One error leaves the text empty, though the walk goes on to gather more.
 */
#include "tests/esql/translate/esql_translator.h"

#include <algorithm>
#include <map>
#include <iterator>
#include <set>

#include "tests/esql/translate/exec_blocks.h"
#include "tests/esql/translate/host_description.h"
#include "tests/esql/translate/host_markers.h"

namespace ks::test::translate {

namespace {

// Compared with the text after host variables have become markers; exactly 4000 characters still
// pass.
constexpr std::size_t kMaxStatement = 4000;  // KSSQL-STMT
constexpr int kLastColumn = 72;

// Statements sent as they are, their host variables bound in order.
const std::set<std::string> kDirect = {"CONNECT", "DISCONNECT", "INSERT", "UPDATE",
                                       "DELETE",  "SELECT",     "CLOSE",  "COMMIT",
                                       "ROLLBACK", "EXECUTE",   "PREPARE"};

// The words of a statement, upper case, with where each starts.
struct Word {
    std::string text;
    // An index into the text as written, so a caller can cut out a part with its case kept: in
    // "OPEN C1" the word C1 starts at 5.
    std::size_t offset = 0;
};

// Splits at single spaces, which is enough because ReadExecBlocks has collapsed the blanks between
// words. Literals are split too, and two spaces inside one give an empty word.
std::vector<Word> WordsOf(const std::string& sql) {
    std::vector<Word> words;
    for (std::size_t at = 0; at < sql.size();) {
        const std::size_t end = std::min(sql.find(' ', at), sql.size());
        words.push_back({UpperCase(sql.substr(at, end - at)), at});
        at = end + 1;
    }
    return words;
}

// An index past the end gives false, so callers can test a later word without checking the count
// first.
bool WordIs(const std::vector<Word>& words, std::size_t index, std::string_view text) {
    return index < words.size() && words[index].text == text;
}

// "?, ?,?" and the like: markers only.
bool IsListOfMarkers(const std::string& sql) {
    // With the blanks gone, even positions must hold "?" and odd ones ",". "?, ?" becomes "?,?"
    // and passes; "?, 1" fails at position 2.
    std::string bare;
    std::copy_if(sql.begin(), sql.end(), std::back_inserter(bare), [](char c) { return c != ' '; });
    for (std::size_t i = 0; i < bare.size(); ++i) {
        if (bare[i] != (i % 2 == 0 ? '?' : ',')) {
            return false;
        }
    }
    // An odd length means the list ends in a marker, which refuses both "?," and an empty list.
    return bare.size() % 2 == 1;
}

// Makes a COBOL literal, doubling the quotes inside it: a"b becomes "a""b". The result can be
// twice as long as the text plus two, which Execute allows for when it cuts pieces.
std::string Quoted(std::string_view text) {
    std::string literal = "\"";
    for (char c : text) {
        literal += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return literal + '"';
}

// Good for one Run, which moves the text and the errors out. It keeps references to the blocks and
// the items, so both must outlive it.
class Translator {
  public:
    Translator(const SourceBlocks& source, const HostItems& items, std::string_view file)
        : source_(source), items_(items), file_(file) {}

    Translation Run() {
        Translation result;
        for (const std::string& error : source_.errors) {
            // The reader's errors already start with their line number, so the file name and a
            // colon complete the "file:line: reason" form.
            errors_.push_back(file_ + ":" + error);
        }
        out_ = "      * Made from " + file_ + " by the tests' EXEC SQL translator;\n"
               "      * change the source, not this file.\n";
        int line = 1;
        for (const ExecBlock& block : source_.blocks) {
            for (; line < block.first_line; ++line) {
                PassLine(line);
            }
            Translate(block);
            // Resumes after the block's last line, so its source lines appear only as the comments
            // Translate writes.
            line = block.last_line + 1;
        }
        for (; line <= static_cast<int>(source_.lines.size()); ++line) {
            PassLine(line);
        }
        if (errors_.empty()) {
            result.text = std::move(out_);
        }
        result.errors = std::move(errors_);
        return result;
    }

  private:
    void PassLine(int line) {
        // Line numbers count from 1 and the vector from 0.
        const std::string& text = source_.lines[line - 1];
        if (UpperCase(text).find("PROCEDURE DIVISION") != std::string::npos) {
            in_procedure_ = true;
        }
        out_ += text + '\n';
    }

    void Refuse(const ExecBlock& block, const std::string& reason) {
        // Reports the line where the block opens, even if the text at fault stands on a later line
        // of it.
        errors_.push_back(file_ + ":" + std::to_string(block.first_line) + ": " + reason);
    }

    void Line(const std::string& text) {
        out_ += indent_ + text + '\n';
        // Tells Translate that there is a statement for the closing period to go on.
        emitted_ = true;
    }

    void Translate(const ExecBlock& block) {
        for (int line = block.first_line; line <= block.last_line; ++line) {
            const std::string& text = source_.lines[line - 1];
            // Replaces columns 1-7 so that the asterisk lands in column 7, the comment indicator;
            // the text from column 8 on stays in place.
            out_ += "      *" + (text.size() > 7 ? text.substr(7) : std::string()) + '\n';
        }
        indent_ = std::string(static_cast<std::size_t>(block.indent), ' ');
        emitted_ = false;
        const std::vector<Word> words = WordsOf(block.sql);
        const std::string first = words.empty() ? std::string() : words[0].text;
        const std::string upper = UpperCase(block.sql);
        if (upper == "INCLUDE SQLCA") {
            Line("COPY SQLCA.");
            // Both COPY lines carry their own period, and the early return keeps a second one from
            // being added below.
            Line("COPY KSSQLBLK.");
            return;
        }
        if (upper == "BEGIN DECLARE SECTION" || upper == "END DECLARE SECTION" ||
            (first == "DECLARE" && words.size() > 2 && words[2].text.rfind("TABLE", 0) == 0 &&
             block.sql.back() == ')')) {
            // Declarations of sections and tables produce no statements, and their period is
            // dropped with them.
            return;
        }
        if (first == "DECLARE" && WordIs(words, 2, "CURSOR") && WordIs(words, 3, "FOR") &&
            WordIs(words, 4, "SELECT")) {
            // Only stores the marked SELECT. Its host variables are looked up at OPEN, so an
            // undescribed one is reported there, and a second DECLARE of the same name replaces
            // the first.
            cursors_[words[1].text] = MarkHostVariables(block.sql.substr(words[4].offset));
        } else if (first == "OPEN" && words.size() == 2) {
            // The two-word test means that an OPEN with anything after the cursor name falls
            // through to the refusal.
            Open(block, block.sql.substr(words[1].offset));
        } else if (first == "FETCH" && WordIs(words, 2, "INTO") && words.size() > 3) {
            Fetch(block, block.sql.substr(words[1].offset, words[1].text.size()),
                  block.sql.substr(words[3].offset));
        } else if (kDirect.count(first) != 0) {
            const MarkedText marked = MarkHostVariables(block.sql);
            Begin();
            Bind(block, marked.hosts);
            Execute(block, marked.sql, {});
        } else {
            Refuse(block, "EXEC SQL " + first + " is not a form this translator knows");
        }
        // The source's period ends a COBOL sentence, so it has to be carried over. Before the
        // PROCEDURE DIVISION no sentence is open, and a cursor declared there leaves only its
        // comment lines.
        if (block.period && in_procedure_) {
            if (emitted_) {
                // The text ends in a newline, so the period goes just before it, at the end of the
                // last statement line.
                out_.insert(out_.size() - 1, ".");
            } else {
                // A period needs a statement to close; a DECLARE CURSOR emits none, so CONTINUE
                // stands in.
                Line("CONTINUE.");
            }
        }
    }

    void Begin() { Line("CALL \"KSSQLBEGINSTMT\" USING SQLCA KSSQL-BLOCK"); }

    void Open(const ExecBlock& block, const std::string& cursor) {
        // Names are stored in upper case, so OPEN c1 finds a cursor declared as C1.
        const auto found = cursors_.find(UpperCase(cursor));
        if (found == cursors_.end()) {
            Refuse(block, "cursor " + cursor + " is not declared with a SELECT before OPEN");
            return;
        }
        Begin();
        Bind(block, found->second.hosts);
        Execute(block, found->second.sql, cursor);
    }

    void Fetch(const ExecBlock& block, const std::string& cursor, const std::string& targets) {
        const MarkedText marked = MarkHostVariables(targets);
        if (!IsListOfMarkers(marked.sql)) {
            Refuse(block, "FETCH INTO takes host variables only");
            return;
        }
        Begin();
        Bind(block, marked.hosts);
        // The cursor name is sent as written, without a lookup in cursors_.
        Line("MOVE " + Quoted(cursor) + " TO KSSQL-CURSOR");
        Line("MOVE 1 TO KSSQL-ORIENTATION");
        Line("CALL \"KSSQLFETCH\" USING SQLCA KSSQL-BLOCK");
    }

    const HostDescription* Describe(const ExecBlock& block, const std::string& name) {
        if (const auto found = items_.described.find(name); found != items_.described.end()) {
            // Points into the map held by items_, which does not change during the walk.
            return &found->second;
        }
        const auto refused = items_.refused.find(name);
        Refuse(block, ":" + name + " " +
                          (refused != items_.refused.end() ? refused->second
                                                           : "is not described in the program"));
        return nullptr;
    }

    void BindOne(const HostDescription& d, int number, const std::string& entry,
                 const std::string& name) {
        Line("MOVE " + std::to_string(number) + " TO KSSQL-PARAM-NO");
        Line("MOVE " + std::to_string(d.sql_type) + " TO KSSQL-SQL-TYPE");
        Line("MOVE " + std::to_string(d.precision) + " TO KSSQL-PRECISION");
        Line("MOVE " + std::to_string(d.length) + " TO KSSQL-LENGTH");
        Line("MOVE " + std::to_string(d.scale) + " TO KSSQL-SCALE");
        Line("MOVE " + std::to_string(d.format) + " TO KSSQL-FORMAT");
        Line("CALL \"" + entry + "\" USING SQLCA KSSQL-BLOCK");
        // The host variable is the last USING operand of the CALL above and stands on its own line
        // to leave room for a long name.
        Line("     " + name);
    }

    void Bind(const ExecBlock& block, const std::vector<HostReference>& hosts) {
        int number = 0;
        for (const HostReference& host : hosts) {
            // Counts a refused variable too, and goes on after it, so one pass reports each
            // undescribed name in the statement.
            ++number;
            if (const HostDescription* d = Describe(block, host.name)) {
                BindOne(*d, number, "KSSQLBINDPARAMETER", host.name);
            }
            if (host.indicator.empty()) {
                continue;
            }
            if (const HostDescription* d = Describe(block, host.indicator)) {
                BindOne(*d, number, "KSSQLBINDINDICATOR", host.indicator);
            }
        }
    }

    // The statement text in pieces short enough for the line, its length,
    // the cursor, and the call.
    void Execute(const ExecBlock& block, const std::string& sql, const std::string& cursor) {
        if (sql.size() > kMaxStatement) {
            Refuse(block, "the statement is longer than " + std::to_string(kMaxStatement) +
                              " characters");
            return;
        }
        // A piece line costs the indent, seven characters for MOVE, a space and two quotes, and up
        // to two for each character when quotes are doubled. At indent 11 that gives (72 - 11 - 7)
        // / 2 = 27, and the worst case ends at 11 + 7 + 54 = 72. The lower bound of 1 keeps the
        // loop below moving when EXEC stands far to the right.
        const std::size_t piece =
            static_cast<std::size_t>(std::max(1, (kLastColumn - block.indent - 7) / 2));
        for (std::size_t at = 0; at < sql.size(); at += piece) {
            const std::string part = sql.substr(at, piece);
            Line("MOVE " + Quoted(part));
            // Reference modification counts from 1: a text of 49 characters in pieces of 27 goes
            // to (1:27) and (28:22).
            Line("  TO KSSQL-STMT(" + std::to_string(at + 1) + ":" +
                 std::to_string(part.size()) + ")");
        }
        Line("MOVE " + std::to_string(sql.size()) + " TO KSSQL-STMT-LEN");
        if (!cursor.empty()) {
            Line("MOVE " + Quoted(cursor) + " TO KSSQL-CURSOR");
        }
        Line("CALL \"KSSQLEXECDIRECT\" USING SQLCA KSSQL-BLOCK");
    }

    const SourceBlocks& source_;
    const HostItems& items_;
    std::string file_;
    std::vector<std::string> errors_;
    std::string out_;
    std::string indent_;
    bool emitted_ = false;
    bool in_procedure_ = false;
    // The marked SELECT of each cursor declared so far, by upper-case name.
    std::map<std::string, MarkedText> cursors_;
};

}  // namespace

Translation TranslateEsql(std::string_view source, std::string_view file_name) {
    const SourceBlocks blocks = ReadExecBlocks(source);
    // Reads the data items of the whole program before the walk starts, with the SQL blanked so
    // that the COBOL parser does not meet it.
    const HostItems items = ReadHostItems(WithoutBlocks(blocks), file_name);
    return Translator(blocks, items, file_name).Run();
}

}  // namespace ks::test::translate
