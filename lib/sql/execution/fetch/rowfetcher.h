// The row fetcher: the rows of a compiled query, one at a time, read as a
// nested loop over the query's table tree. Filters are the query's code,
// run in the statement's run unit; an outer-joined table without a match
// gives the outer row once with its columns null.
//
// A table with key plans is read through them (keyposition.h); any other
// in the order of its access key.
#pragma once

#include <cstdint>

#include "lib/dbc/messages/types.h"
#include "lib/sql/execution/fetch/resulttable.h"
#include "lib/sql/machine/machine.h"
#include "lib/sql/planner/planner.h"

// Fetch types of DMFetchS.
constexpr int DM_FETCH_FIRST = 0;
constexpr int DM_FETCH_NEXT = 1;

// The first (0) or next (1) row of `Plan`: 0 a row, 100 no further row, 2
// still executing, negative an error (all through the queue). A RIGHT or
// FULL OUTER JOIN inside a nested joined table is refused with "42000"
// before any table is read.
DBCRETURN DMFetchS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit, int FetchType, DMQUERYPLAN_S* Plan);
// DMFetchS for a caller that only counts the rows: where a lone table's key
// plan reads records that repeat the key values of the row handed out
// before and nothing is left to test on them, they are read and added to
// `Passed` instead of being handed out one by one. The rows handed out and
// those passed are together the rows of DMFetchS.
DBCRETURN DMFetchCountingS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit, int FetchType,
                           DMQUERYPLAN_S* Plan, std::int64_t& Passed);
// Copies the current row's values into the value array of `Result`; all
// null when the queue holds no data, an error or 2.
DBCRETURN DMGetResultRowS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit, DMQUERYPLAN_S* Plan,
                          SQL_RESULT_TABLE_S* Result);
// The value of one result column for the current row; null on error.
const DBCVALUE* DMGetResultValueS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit,
                                  const SQLRESULTCOLUMN_S* Column);

namespace ks::sql::execution {

// The value the code block at `expression` leaves; the null value for a
// negative position; null on error.
const DBCVALUE* EvaluateValue(DBCHANDLE queue, PRUNUNIT unit, DBCLEN expression);
// Whether the condition block at `position` is TRUE for the current rows; a
// negative position is true, an error false.
bool EvaluateFilter(DBCHANDLE queue, PRUNUNIT unit, DBCLEN position);

}  // namespace ks::sql::execution
