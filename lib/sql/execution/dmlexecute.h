// The executors of DML access plans: each runs one plan in an execution
// unit and gives its result, allocated zeroed on the unit's heap.
//
// DELETE, INSERT and UPDATE do all their work at once and leave the number
// of rows touched; an error ends the row loop and stays in the queue, and
// the result with the rows counted so far is still returned. A searched
// DELETE or UPDATE touches only rows whose condition is TRUE; with the
// statement's "Autocommit" "On" the table is committed once at the end.
// SELECT and UNION prepare their query for fetching and give null when the
// queue holds an error. Table events are dispatched to `hEventEnv` for every
// row written by a searched DELETE or UPDATE and by INSERT.
#pragma once

#include "lib/dbc/messages/types.h"
#include "lib/sql/compiler/query/queryplan.h"
#include "lib/sql/execution/tableevents.h"
#include "lib/sql/execution/execunit.h"

SQLRESULT_S* DMExecuteDeleteS(DBCHANDLE hMsgQueue, EVENTENV* hEventEnv, SQLEXECUNIT_S* ExecUnit,
                              DMDELETEPLAN_S* Plan);
SQLRESULT_S* DMExecuteInsertS(DBCHANDLE hMsgQueue, EVENTENV* hEventEnv, SQLEXECUNIT_S* ExecUnit,
                              DMINSERTPLAN_S* Plan);
SQLRESULT_S* DMExecuteUpdateS(DBCHANDLE hMsgQueue, EVENTENV* hEventEnv, SQLEXECUNIT_S* ExecUnit,
                              DMUPDATEPLAN_S* Plan);
SQLRESULT_S* DMExecuteSelectS(DBCHANDLE hMsgQueue, SQLEXECUNIT_S* ExecUnit, DMSELECTPLAN_S* Plan);
SQLRESULT_S* DMExecuteUnionS(DBCHANDLE hMsgQueue, SQLEXECUNIT_S* ExecUnit, DMUNIONPLAN_S* Plan);
