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

#include "lib/dbc/types.h"
#include "lib/dbc/value_types.h"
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

// The value of `function` for the current group row of `table`.
DBCRETURN GroupFunctionValue(DBCHANDLE queue, DBCHANDLE table, const RESULTFUNCTION& function,
                             DBCVALUE* result);

}  // namespace ks::sql::execution
