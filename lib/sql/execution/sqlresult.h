// The result of executing one access plan: a row count (DELETE, INSERT,
// UPDATE) or the rows of a query (SELECT, UNION), which are fetched one at
// a time and, on a scrollable statement, kept in a result file. A result
// lives on its execution unit's heap and goes with it.
#pragma once

#include "lib/dbc/messages/types.h"
#include "lib/sql/compiler/query/queryplan.h"
#include "lib/sql/execution/fetch/resulttable.h"

struct RESULT_FILE;

// Result types.
constexpr int SQL_RESULT_ROWCOUNT = 1;
constexpr int SQL_RESULT_ROWS = 2;
// Result states.
constexpr int SQL_RESULT_EXECUTED = 1;
constexpr int SQL_RESULT_FETCHED = 2;  // a row was fetched: the cursor is positioned

// Rows of a UNION kept in memory as the result delivers them, read before
// the rows its table holds.
struct HELD_ROWS {
    RESULT_FILE* file;  // null when none are kept
    long count;
};

struct SQLRESULT_S {
    int type;  // SQL_RESULT_*
    int updatable;
    int state;         // SQL_RESULT_EXECUTED or SQL_RESULT_FETCHED
    long max_rows;     // 0 = no limit
    long rowcount;     // rows fetched so far, or rows affected
    long position;     // 0 before the first row, n on row n
    DBCBOOL complete;  // -1 once the fetcher reported the end of the rows
    SQLRESULTTABLE_S* table;
    SQL_ACCESS_PLAN_S* plan;
    RESULT_FILE* file;  // scrollable results, and rows read ahead
    HELD_ROWS held;
    // Rows read into `file` before the caller fetched them (a later
    // statement of the request changes the tables); `rowcount` counts those
    // fetched so far.
    long read_ahead;
};
