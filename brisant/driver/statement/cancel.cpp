// SQLCancel, and the one place that replaces the data-access client's
// statement, so that a cancel from another thread never meets it half gone.
#include <mutex>

#include "brisant/driver/handles/callframe.h"
#include "brisant/driver/statement/statement.h"
#include "lib/brisant/client.h"

namespace ks::driver {

namespace {

bool ForOdbc2(const DRVSTMTDATA& statement) {
    return statement.connection->environment->odbc_version == SQL_OV_ODBC2;
}

// Nothing runs on the statement: what ODBC asks of a cancel then.
void CancelIdle(DRVSTMTDATA& statement) {
    if (AwaitsData(statement)) {
        EndDataAtExecution(statement);
    } else if (ForOdbc2(statement)) {
        DriverCloseStatement(statement);
    }
}

}  // namespace

void ReplaceClientStatement(DRVSTMTDATA& statement, DBCHANDLE replacement) {
    std::lock_guard lock(statement.client_mutex);
    if (statement.client_statement != nullptr) {
        BNFreeStatementHandleS(statement.queue.get(), statement.client_statement);
    }
    statement.client_statement = replacement;
    statement.client_attributes.clear();
    statement.client_attribute_inputs.reset();
}

SQLRETURN Cancel(SQLHANDLE handle) {
    StatementPin pin(handle);
    DRVSTMTDATA* statement = pin.get();
    if (statement == nullptr) {
        return SQL_INVALID_HANDLE;
    }
    std::unique_lock lock(statement->mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        // A call runs on another thread: it owns the queue and the
        // diagnostics, so this call only raises the stop it checks.
        std::lock_guard client(statement->client_mutex);
        BNCancelS(nullptr, statement->client_statement);
        return SQL_SUCCESS;
    }
    if (statement->dropped) {
        return SQL_INVALID_HANDLE;
    }
    if (!AwaitsData(*statement) && !ForOdbc2(*statement)) {
        return SQL_SUCCESS;  // no effect at all: the last call's diagnostics stay
    }
    return RunFramedRecord(statement, CancelIdle);
}

}  // namespace ks::driver
