// Feeds arbitrary bytes to the reader of test scripts and to the statement
// splitter of sqlshell, and runs what was read against an engine that
// answers every statement with the same rows: line numbers stay inside the
// text, pieces are never empty and come in order, nothing crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "tools/sqlshell/logicrunner.h"
#include "tools/sqlshell/logicscript.h"
#include "tools/sqlshell/statementsplit.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Rows of every kind of cell, the same for each statement; every third
// statement fails.
class FixedEngine : public ks::sqlshell::Engine {
  public:
    // The cursor calls end here too, so they also advance the count that makes calls 3, 6, 9 and
    // so on fail. The engine is new for each input, which keeps a finding repeatable.
    ks::sqlshell::Outcome Run(std::string_view sql) override {
        using ks::sqlshell::Cell;
        ks::sqlshell::Outcome outcome;
        if (++count_ % 3 == 0) {
            outcome.error = true;
            outcome.messages.push_back({"42000", std::string(sql.substr(0, 40)), true});
            return outcome;
        }
        // The lowest bit of the first byte decides: "SELECT" (S is 0x53) returns rows, "DELETE" (D
        // is 0x44) none. The empty test must come first, as it guards sql[0].
        outcome.has_rows = !sql.empty() && (sql[0] & 1) != 0;
        outcome.columns = 3;
        outcome.rowcount = static_cast<long>(sql.size());
        for (int row = 0; row < 4 && outcome.has_rows; ++row) {
            // The integers run -7, 999996, 1999999, 3000002, and the reals 0, 2.5, 5 and about
            // -1e18, so signs, fractions and large sizes all reach the formatting. The text is the
            // statement's first 0 to 3 characters, cut short without error if it has fewer.
            Cell integer{Cell::Kind::kInteger, row * 1000003LL - 7, 0, ""};
            Cell real{Cell::Kind::kReal, 0, row * 2.5 - 1e18 * (row == 3), ""};
            Cell text{Cell::Kind::kText, 0, 0, std::string(sql.substr(0, row))};
            outcome.rows.push_back({integer, real, text});
        }
        return outcome;
    }
    ks::sqlshell::Outcome OpenCursor(std::string_view, std::string_view sql) override {
        return Run(sql);
    }
    // The cursor's name stands in for the statement, so its first byte decides whether the fetch
    // has rows.
    ks::sqlshell::Outcome FetchCursor(std::string_view name) override { return Run(name); }
    void SetUser(std::string_view) override {}
    bool Answers(std::string_view name) const override { return name == "kestrum"; }

  private:
    int count_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 8192) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A final newline opens one more line, so "a\n" counts as 2.
    int lines = 1;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
    }

    const ks::sqlshell::Script script = ks::sqlshell::ReadScript(text);
    for (const auto& record : script.records) {
        Check(record.line >= 1 && record.line <= lines);
        // 0 passes as no expected part. Otherwise it must come after the record's own line and may
        // lie one past the last line.
        Check(record.expected_line == 0 ||
              (record.expected_line > record.line && record.expected_line <= lines + 1));
        if (record.kind == ks::sqlshell::RecordKind::kStatement ||
            record.kind == ks::sqlshell::RecordKind::kQuery) {
            Check(!record.sql.empty());
        }
        for (char type : record.types) {
            Check(type == 'I' || type == 'R' || type == 'T');
        }
    }
    for (const auto& problem : script.problems) {
        Check(problem.line >= 1 && problem.line <= lines + 1);
    }

    int last_line = 0;
    for (const auto& piece : ks::sqlshell::SplitStatements(text)) {
        Check(!piece.text.empty());
        // Equal lines are allowed because several statements can share one.
        Check(piece.line >= last_line && piece.line <= lines);
        // The search starts at the beginning each time, so it shows only that a piece is copied
        // unchanged; the order rests on the line check.
        Check(text.find(piece.text) != std::string_view::npos);
        last_line = piece.line;
    }

    FixedEngine engine;
    std::ostringstream report;
    ks::sqlshell::ScriptRunner runner(engine, report);
    const ks::sqlshell::RunCounts counts = runner.Run(script, "fuzz.test");
    // No record or problem may be counted twice: 3 records and 1 problem allow a sum of 4 at most.
    // The sum may be lower.
    Check(counts.passed + counts.failed + counts.skipped + counts.missing + counts.now_passing <=
          static_cast<int>(script.records.size() + script.problems.size()));
    return 0;
}
