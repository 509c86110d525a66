// The statement service: the engine's front for the data-access client and
// the data dictionary. It makes sessions, plans each parse tree of a
// statement into an access plan, executes a plan into a result and names
// the SQL types. The planners and executors are chosen by the tree or plan
// type and called directly.
#pragma once

#include "lib/base/handle.h"
#include "lib/dbc/types.h"
#include "lib/sql/compiler/query/queryplan.h"
#include "lib/sql/execution/events/tableevents.h"
#include "lib/sql/execution/execunit.h"
#include "lib/sql/prepare/statement.h"
#include "lib/sqlparser/sqltypenames.h"

// Makes statement creation plan through SQLGetAccessPlanS and describe its
// columns through SQLDescribeAccessPlanColS, with the access planner and the
// row fetcher behind query compilation. Once per process is enough; later
// calls do nothing. Call it before the first statement is made.
void SQLInitializeEngineS();

// A new session on its own heap with an empty execution-unit list; null on
// failure (the heap is destroyed).
SQL_SESSION_CONTEXT_S* SQLGetSessionContextS(DBCHANDLE hMsgQueue);
// Ends the session's transaction: the changes its statements keep in open
// write handles are written and made durable. The queue's code.
DBCRETURN SQLEndTransactionS(DBCHANDLE hMsgQueue, SQL_SESSION_CONTEXT_S* Context);
// Ends the session's transaction and destroys its heap; null is accepted.
// The queue's code.
DBCRETURN SQLFreeSessionContextS(DBCHANDLE hMsgQueue, SQL_SESSION_CONTEXT_S* Context);

// The plan of one tree by its type; null for an unknown type (no message)
// or when the planner fails.
SQL_ACCESS_PLAN_S* SQLGetAccessPlanS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                     SQLSTATEMENT_S* Statement, SQL_PARSE_TREE_S* ParseTree);
// Result columns of a SELECT, SELECT FOR UPDATE or UNION plan; 0 otherwise.
long SQLNumAccessPlanColsS(DBCHANDLE hMsgQueue, SQL_ACCESS_PLAN_S* AccessPlan);
// Column `iColumn` (from 1) of such a plan; null for other plans and
// numbers outside 1..columns.
SQLRESCOLDESC_S* SQLDescribeAccessPlanColS(DBCHANDLE hMsgQueue, SQL_ACCESS_PLAN_S* AccessPlan,
                                           long iColumn);

// Executes one plan; null for DDL plans and on failure. The result takes
// the statement's "MaxRows", and a SELECT or UNION result of a scrollable
// statement a result file (a SELECT FOR UPDATE never gets one).
SQLRESULT_S* SQLGetResultS(DBCHANDLE hMsgQueue, EVENTENV* hEventEnv, SQLEXECUNIT_S* ExecUnit,
                           SQL_ACCESS_PLAN_S* AccessPlan);
// Frees the result's result file. The queue's code.
DBCRETURN SQLDropResultS(DBCHANDLE hMsgQueue, SQLRESULT_S* Result);
