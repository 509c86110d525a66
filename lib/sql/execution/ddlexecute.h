// Execution of CREATE TABLE and DROP TABLE plans. DDL gives no result: both
// return null, and success or failure is in the queue.
#pragma once

#include "lib/dbc/messages/types.h"
#include "lib/sql/compiler/query/queryplan.h"

struct SQLEXECUNIT_S;
struct SQLRESULT_S;

// Creates the table's file and its definition and grants the session's user
// DELETE, INSERT, SELECT and UPDATE on it.
SQLRESULT_S* DDExecuteCreateTableS(DBCHANDLE hMsgQueue, SQLEXECUNIT_S* ExecUnit,
                                   DDCREATETABLEPLAN_S* CreateTablePlan);
// Deletes the table's file, its definition and its privilege rows.
SQLRESULT_S* DDExecuteDropTableS(DBCHANDLE hMsgQueue, SQLEXECUNIT_S* ExecUnit,
                                 DDDROPTABLEPLAN_S* DropTablePlan);
