// SQLFreeStmt: closing the result, unbinding columns, resetting parameters
// and freeing the statement.
#include "brisant/driver/fetch/fetch.h"
#include "brisant/driver/handles/lifecycle.h"
#include "brisant/driver/statement/statement.h"
#include "lib/brisant/client.h"

namespace ks::driver {

// Carries out the options of SQLFreeStmt on one statement record: FreeStmt picks the step, and
// closing, unbinding and resetting leave the record in use, while dropping ends it.
void DriverCloseStatement(DRVSTMTDATA& statement) {
    ForgetFetchedRows(statement);
    BNCloseResultS(statement.queue.get(), statement.client_statement);
    statement.state = StatementState::kAllocated;
}

void DriverResetParams(DRVSTMTDATA& statement) {
    statement.param_values.clear();
    statement.param_buffers.clear();
    // AwaitsData reads this flag, so clearing it also ends a wait for data at execution.
    statement.has_param_values = false;
    ClearDescriptorRecords(*statement.apd);
}

void FreeStmt(DRVSTMTDATA& statement, SQLUSMALLINT option) {
    switch (option) {
        case SQL_CLOSE:
            DriverCloseStatement(statement);
            return;
        case SQL_DROP:
            DriverFreeStatement(&statement);
            return;
        case SQL_UNBIND:
            // The current ARD may be an explicit one that other statements use too.
            ClearDescriptorRecords(*statement.ard);
            return;
        case SQL_RESET_PARAMS:
            DriverResetParams(statement);
            return;
        default:
            return;
    }
}

}  // namespace ks::driver
