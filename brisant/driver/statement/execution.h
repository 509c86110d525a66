// The steps of an execution that SQLExecute, SQLExecDirect and
// SQLParamData share.
#pragma once

#include "brisant/driver/handles/records.h"

namespace ks::driver {

// A new set of parameter values, parameter set 1, the first SQLParamData
// still to come.
void ResetParameterData(DRVSTMTDATA& statement);
// Converts and executes the sets from the current one on; SQL_NEED_DATA
// when a parameter waits for its data.
DBCRETURN ExecuteParameterSets(DRVSTMTDATA& statement);
// Executes the current set and moves to the next.
void RunClientExecution(DRVSTMTDATA& statement);
// Describes the result in the IRD; state 2 without an error.
DBCRETURN FinishExecution(DRVSTMTDATA& statement);

}  // namespace ks::driver
