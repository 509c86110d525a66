// The statement service: the engine's front for the data-access client and
// the data dictionary. It makes sessions and statements, plans each parse
// tree of a statement into an access plan, executes a plan into a result and
// names the SQL types. The planners and executors are chosen by the tree or
// plan type and called directly.
#pragma once

#include "lib/base/containers/handle.h"
#include "lib/dbc/messages/types.h"
#include "lib/sql/compiler/query/queryplan.h"
#include "lib/sql/execution/tableevents.h"
#include "lib/sql/execution/execunit.h"
#include "lib/sql/machine/statement.h"
#include "lib/sqlparser/sqltypenames.h"

// Makes query compilation find its tables in the data dictionary (through
// the data-source facade) and give subqueries the row fetcher's operand.
// Once per process is enough; later calls do nothing. Call it before the
// first statement is made.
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

// Parses the request in `Stream` and plans each statement of it against
// `hCatalog` (SQLGetAccessPlanS); null, with the messages in the queue, when
// any error is there afterwards (also one the caller left).
SQLSTATEMENT_S* SQLCreateStatementS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, KSHANDLE Stream,
                                    const KSTCHAR_T* Attributes, DBCLEN cAttributes);
// Frees the statement and everything it holds, its tables' handles kept
// open between executions too; null does nothing.
DBCRETURN SQLDestroyStatementS(DBCHANDLE hMsgQueue, SQLSTATEMENT_S* Statement);
// Result columns of the statement's first plan; 0 without one.
long SQLNumStatementColsS(DBCHANDLE hMsgQueue, SQLSTATEMENT_S* Statement);
// Column `iColumn` (from 1) of the first plan; null without a plan or for a
// number out of range, without a message.
SQLRESCOLDESC_S* SQLDescribeStatementColS(DBCHANDLE hMsgQueue, SQLSTATEMENT_S* Statement,
                                          long iColumn);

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
