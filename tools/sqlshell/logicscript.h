// Test scripts in the sqllogictest format: records separated by blank
// lines, each a statement that must succeed or fail, or a query with the
// values it must give. The reader only reads; the runner runs.
//
//   statement ok | statement error [SQLSTATE [text]] | statement count N
//   statement warning SQLSTATE [text] (succeeds with that warning)
//   query <types> [nosort|rowsort|valuesort] [label]
//   <SQL lines> [---- <expected values, one a line, or one row a line>]
//   hash-threshold N | halt | user NAME (later statements run as NAME)
//   cursor NAME <SQL lines> (a query kept open) | fetch NAME (its next row)
//   skipif <name> / onlyif <name> before a record; "#" starts a comment line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ks::sqlshell {

enum class RecordKind { kStatement, kQuery, kHashThreshold, kHalt, kUser, kCursor, kFetch };
enum class SortMode { kNoSort, kRowSort, kValueSort };

// skipif (only == false) or onlyif (only == true) with its name.
struct Condition {
    bool only = false;
    std::string name;
};

struct ScriptRecord {
    RecordKind kind = RecordKind::kStatement;
    int line = 0;  // of the command line, from 1
    std::vector<Condition> conditions;
    std::string sql;  // its lines joined with "\n"

    // statement
    bool expect_error = false;
    bool expect_warning = false;
    // What the first error message (or, for a warning, one warning) must
    // say: its SQLSTATE (empty: any) and a part of its text (empty: any).
    std::string error_state;
    std::string error_text;
    long expect_count = -1;  // "statement count N": the rows touched

    // query
    std::string types;  // one letter a column: I, R or T
    SortMode sort = SortMode::kNoSort;
    std::string label;
    std::vector<std::string> expected;
    int expected_line = 0;  // of the first expected value

    // hash-threshold
    long threshold = 0;

    // user; cursor and fetch: the cursor's name
    std::string user;
    std::string cursor;
};

// A line the reader could not take; the record it began is left out.
struct ScriptProblem {
    int line = 0;
    std::string text;
};

struct Script {
    std::vector<ScriptRecord> records;
    std::vector<ScriptProblem> problems;
};

// Reads a whole script; "\r\n" line ends are read as "\n".
Script ReadScript(std::string_view text);

}  // namespace ks::sqlshell
