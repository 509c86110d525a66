// Prepared statements: the text of one SQL request parsed into one tree per
// statement, each planned into an access plan, with the statement attributes
// the caller passed, all kept in the statement's own heap until it is
// destroyed.
//
// The access plans, result-column descriptions, table definitions and the
// compiled-code object belong to the compiler and the data-source layer,
// which sit above this one: they reach statement creation through the
// planner hooks below (SQLSetStatementPlannerS), registered once by the
// engine when it starts. Without hooks a statement is parsed and checked but
// holds a null plan per statement and no columns.
#pragma once

#include "lib/base/handle.h"
#include "lib/base/heap.h"
#include "lib/base/list.h"
#include "lib/base/table.h"
#include "lib/dbc/types.h"
#include "lib/sqlparser/sqlparse.h"

namespace ks {
class StopSignal;
}
namespace ks::sql::compiler {
class QueryScope;
}
struct SQL_ACCESS_PLAN_S;
struct SQLRESCOLDESC_S;
struct SQL_BASE_TABLE_S;
struct SQLPARAM;

struct SQLSTATEMENT_S {
    KSHEAP heap;           // every string, list, tree and plan of the statement
    KSLIST tablelist;      // SQL_BASE_TABLE_S* the plans open (filled by the compiler)
    KSLIST temptablelist;  // SQL_BASE_TABLE_S* of the temporary tables once more
    int filetype;          // "FileType", 0 when none was given
    KSTCHAR_T* variables;  // the string attributes, null when not given
    KSTCHAR_T* isolation_level;
    KSTCHAR_T* timeout;
    KSTCHAR_T* autocommit;
    KSTCHAR_T* retry_timeout;
    KSTCHAR_T* environment;
    KSTCHAR_T* y2ksplit;
    KSTCHAR_T* cursor_name;
    int scrollable;      // -1 when "Scrollable" is "Yes", else 0
    long max_rows;       // "MaxRows", 0 = no limit
    int compliant_sql;   // -1 when "CompliantSql" is "Yes", else 0
    int params;          // number of dynamic parameters (set by the compiler)
    KSTABLE paramtable;  // SQLPARAM* by number from 1
    KSLIST planlist;     // SQL_ACCESS_PLAN_S*, one per statement, in text order
    DBCHANDLE hexecobj;  // compiled code of the statement's expressions
    // Stops its executions and fetches: a cancel from any thread, the
    // "Timeout" from each start (in the statement's heap).
    ks::StopSignal* stop;
    // What its expressions resolve names, compile subqueries and register
    // set functions in: given by query compilation, null before.
    ks::sql::compiler::QueryScope* scope;
};

// What the layers above supply. Any member may be null.
struct SQL_STATEMENT_PLANNER_S {
    SQL_ACCESS_PLAN_S* (*get_access_plan)(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                          SQLSTATEMENT_S* Statement, SQL_PARSE_TREE_S* Tree);
    long (*num_plan_cols)(DBCHANDLE hMsgQueue, SQL_ACCESS_PLAN_S* Plan);
    SQLRESCOLDESC_S* (*describe_plan_col)(DBCHANDLE hMsgQueue, SQL_ACCESS_PLAN_S* Plan,
                                          long iColumn);
    void (*free_base_table)(DBCHANDLE hMsgQueue, SQL_BASE_TABLE_S* Table);
    DBCHANDLE (*create_exec_object)(DBCHANDLE hMsgQueue, KSHEAP Heap);
    void (*destroy_exec_object)(DBCHANDLE hMsgQueue, DBCHANDLE hExecObj);
};

// Registers the hooks (copied); null removes them. Call before statements
// are made, not while other threads make them.
void SQLSetStatementPlannerS(const SQL_STATEMENT_PLANNER_S* Planner);

// A new statement on a new heap of 16380-byte blocks, initialised; null
// when the heap cannot be made.
SQLSTATEMENT_S* SQLGetStatementContextS(DBCHANDLE hMsgQueue);

// Clears the record, stores the heap and makes the lists, the parameter
// table (50 slots) and the code object. The queue's code.
DBCRETURN SQLInitializeStatementContextS(DBCHANDLE hMsgQueue, KSHEAP Heap,
                                         SQLSTATEMENT_S* Statement);

// Reads an attribute string ("Key=Value;...", `cAttributes` characters or
// DBC_NTS) into the statement: the keys given replace earlier values, the
// others stay. The queue's code.
DBCRETURN SQLSetStatementAttrsS(DBCHANDLE hMsgQueue, SQLSTATEMENT_S* Statement,
                                const KSTCHAR_T* Attributes, DBCLEN cAttributes);

// Parses and plans the request in `Stream`; null, with the messages in the
// queue, when any error is there afterwards (also one the caller left).
SQLSTATEMENT_S* SQLCreateStatementS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, KSHANDLE Stream,
                                    const KSTCHAR_T* Attributes, DBCLEN cAttributes);

// Asks the execution or fetch running on the statement to stop: it ends
// with "HY008" at its next row. Any thread may call it while another runs
// the statement, but not while one frees it; null does nothing.
void SQLCancelStatementS(SQLSTATEMENT_S* Statement);

// Frees the statement and everything it holds; null does nothing.
DBCRETURN SQLDestroyStatementS(DBCHANDLE hMsgQueue, SQLSTATEMENT_S* Statement);

// Result columns of the first plan; 0 without one.
long SQLNumStatementColsS(DBCHANDLE hMsgQueue, SQLSTATEMENT_S* Statement);
// Column `iColumn` (from 1) of the first plan; null without a plan or for a
// number out of range, without a message.
SQLRESCOLDESC_S* SQLDescribeStatementColS(DBCHANDLE hMsgQueue, SQLSTATEMENT_S* Statement,
                                          long iColumn);
