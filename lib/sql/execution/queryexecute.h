// Preparing a query plan for fetching in a run unit.
#pragma once

#include "lib/base/containers/list.h"
#include "lib/dbc/messages/types.h"
#include "lib/sql/compiler/query/queryplan.h"
#include "lib/sql/machine/machine.h"

// Binds the column references of `Plan` once per run unit and makes its
// access plan once per statement; a plan with a dependent plan has its
// temporary table refilled on every call. `HandleList` is handed down to
// the dependent plan. The queue's code.
DBCRETURN DMExecuteQueryS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit, DMQUERYPLAN_S* Plan,
                          KSLIST HandleList);
