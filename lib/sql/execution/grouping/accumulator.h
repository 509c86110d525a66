// The accumulators of set functions in a group row: a value column (the
// function's `column`) and, but for COUNT, a counter behind it.
//
//   AVG, SUM   the sum as a double, the count of values
//   COUNT      the count of rows (or of distinct values)
//   MAX, MIN   null, then the greatest (least) value; the count of values
//
// A sum or count that leaves its type is "22003", never a wrapped number.
#pragma once

#include <cstdint>

#include "lib/dbc/messages/types.h"
#include "lib/dbc/datatypes/value_types.h"
#include "lib/sql/compiler/setfunction.h"

namespace ks::sql::execution {

// Puts the starting values of `function` into the record buffer of `table`.
DBCRETURN PutStartValues(DBCHANDLE queue, DBCHANDLE table, const SQLRESULTFUNCTION_S& function);

// Folds the argument `value` (not null) into the current group row of
// `table`; COUNT counts one more row whatever `value` is. The queue's code.
DBCRETURN FoldValue(DBCHANDLE queue, DBCHANDLE table, const SQLRESULTFUNCTION_S& function,
                    const DBCVALUE& value);

// Adds `rows` (0 or more) to the count of the COUNT `function` in the
// current group row of `table`, as that many FoldValue calls would.
DBCRETURN AddRowsToCount(DBCHANDLE queue, DBCHANDLE table, const SQLRESULTFUNCTION_S& function,
                         std::int64_t rows);

// An accumulator kept in memory while a pass folds its rows: the double sum
// (AVG, SUM) and the count, with the same arithmetic and the same "22003"
// as the group row's columns.
struct NativeAccumulator {
    double sum = 0.0;
    std::int64_t count = 0;
};

// Whether `function` can fold into a NativeAccumulator: COUNT, and AVG or
// SUM whose sum is a double.
bool FoldsNatively(const RESULTFUNCTION& function);
// Folds the argument `value` (not null) into `accumulator`.
DBCRETURN FoldNative(DBCHANDLE queue, const SQLRESULTFUNCTION_S& function, const DBCVALUE& value,
                     NativeAccumulator& accumulator);
// Writes `accumulator` into the columns of `function` in the current group
// row of `table` (not yet updated in the file).
DBCRETURN PutNative(DBCHANDLE queue, DBCHANDLE table, const SQLRESULTFUNCTION_S& function,
                    const NativeAccumulator& accumulator);

// The integer counter column of `function` (COUNT's own value column).
int CounterColumn(const SQLRESULTFUNCTION_S& function);
// Reads and writes an integer counter column of the current row of `table`.
bool ReadCounter(DBCHANDLE queue, DBCHANDLE table, int column, std::int64_t& count);
DBCRETURN PutCounter(DBCHANDLE queue, DBCHANDLE table, int column, std::int64_t count);

// The value of `function` for the current group row of `table`.
DBCRETURN GroupFunctionValue(DBCHANDLE queue, DBCHANDLE table, const RESULTFUNCTION& function,
                             DBCVALUE* result);

}  // namespace ks::sql::execution
