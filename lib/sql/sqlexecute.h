// Statement execution: one run of a prepared statement. It checks that
// every dynamic parameter has a value, makes an execution unit with its own
// heap, a run unit of the statement's code and the current timestamp,
// creates the statement's temporary files, opens every table the statement
// uses (checking the session user's privilege for the open mode) and lets
// the engine make one result per access plan.
#pragma once

#include "lib/dbc/messages/types.h"
#include "lib/dbc/datatypes/value_types.h"
#include "lib/sql/execution/tableevents.h"
#include "lib/sql/execution/execunit.h"
#include "lib/sql/execution/resultrows.h"
#include "lib/sql/sqlservice.h"

// A new execution unit, listed in the session; its current result is the
// first. Null, without a message, for a null session or statement; null
// with "07002" when a dynamic parameter has no value (nothing is opened),
// with "42000" "No privilege for table  " + name or the open error when a
// table cannot be opened (the unit is destroyed without adding messages).
// Errors while making the results stay in the queue; the unit is returned.
SQLEXECUNIT_S* SQLExecuteStatementS(DBCHANDLE hMsgQueue, EVENTENV* hEventEnv,
                                    SQL_SESSION_CONTEXT_S* SessionContext,
                                    SQLSTATEMENT_S* Statement);
// The result after the current one, which becomes current; null and 100
// when there is none. Null for a null unit.
SQLRESULT_S* SQLGetNextResultS(DBCHANDLE hMsgQueue, SQLEXECUNIT_S* ExecUnit);
// Closes the unit's tables, drops its results, deletes its temporary files
// and frees it; null only returns the queue's code.
DBCRETURN SQLDestroyExecUnitS(DBCHANDLE hMsgQueue, SQLEXECUNIT_S* ExecUnit);
// The local date and time, fraction 0.
void DBCNowS(DBCTIMESTAMP* Timestamp);
