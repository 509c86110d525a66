// The PASS comments of the NIST modules read as checks of a statement's
// outcome: "If 4 rows selected and last EMPNUM = 'E1'?", "If count = 3?",
// "If 1 row is inserted?", "If ERROR, ...", "If SQLCODE = 100", "If first
// row is (10, 20)?", "If 3 rows selected with EMPNUMs: 'E1', 'E2', 'E3'?",
// ... A comment in another phrasing is not read (and not judged).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/sqlshell/outcome.h"

namespace ks::slt {

struct ExpectedValue {
    enum class Kind { kText, kNumber, kNull, kRange };
    Kind kind = Kind::kText;
    std::string text;
    double number = 0;  // kNumber; kRange: the low end
    double high = 0;    // kRange: the high end
};
// Any one of them.
using ExpectedValues = std::vector<ExpectedValue>;

// The rows a check looks at: a position from 0, the last, or every row.
inline constexpr int kLastRow = -1;
inline constexpr int kEveryRow = -2;

struct ValueCheck {
    std::string column;  // as the comment names it ("EMPNUM", "SUM(HOURS)", "count")
    int row = kEveryRow;
    ExpectedValues values;
};

// "first row is (10, 20)", "values are 'a', 'b', 3": the row's values.
struct RowCheck {
    int row = kEveryRow;
    std::vector<ExpectedValues> values;
};

// "EMPNUMs: 'E1', 'E2'": the column's values over all rows, in any order.
struct SetCheck {
    std::string column;
    std::vector<ExpectedValue> values;
};

struct PassCheck {
    bool error = false;        // the statement must fail
    bool no_data = false;      // SQLCODE 100: no row selected or touched
    std::optional<long> rows;  // selected, or inserted, updated, deleted
    std::vector<ValueCheck> values;
    std::vector<RowCheck> row_values;
    std::vector<SetCheck> sets;
    // "Including the following rows": each a row of the result (one row
    // each) with those values.
    std::vector<std::vector<ValueCheck>> includes;
};

// The checks of one PASS comment's text (after "-- PASS:nnnn"), or none
// when it is not in a phrasing read here.
std::optional<PassCheck> ReadPass(std::string_view text);

struct PassVerdict {
    enum class Kind {
        kPassed,
        kFailed,
        kUnknownColumn,  // the comment names a column the result does not have
    };
    Kind kind = Kind::kPassed;
    std::string why;  // what the statement gave that the checks do not allow
};

// `columns` names the result columns as the select list writes them (see
// ResultColumnNames). "SUM(C) = n" of a column C of the result checks the
// sum over its rows.
PassVerdict JudgePass(const PassCheck& check, const sqlshell::Outcome& outcome,
                      const std::vector<std::string>& columns);

}  // namespace ks::slt
