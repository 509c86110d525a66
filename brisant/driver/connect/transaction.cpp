// SQLEndTran: closing the open results of the statements in scope and ending
// the transaction at the data source.
#include "brisant/driver/connect/transaction.h"

#include <mutex>

#include "brisant/driver/fetch/fetch.h"
#include "lib/brisant/client.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::driver {

namespace {

void CloseResults(DBCHANDLE queue, DRVCONNDATA& connection) {
    for (DRVSTMTDATA* statement : connection.statements) {
        if (statement->client_statement == nullptr) {
            continue;
        }
        std::lock_guard lock(statement->mutex);
        DBCHANDLE statement_queue = statement->queue.get();
        DBCFreeMsgsS(statement_queue);
        ForgetFetchedRows(*statement);
        BNCloseResultS(statement_queue, statement->client_statement);
        DBCMoveMessagesS(queue, statement_queue);
    }
}

}  // namespace

DBCRETURN EndConnectionTransaction(DBCHANDLE queue, DRVCONNDATA& connection,
                                   SQLSMALLINT completion) {
    if (completion != SQL_COMMIT && completion != SQL_ROLLBACK) {
        DBCRegisterMsgS(queue, "HY012", 0, DBC_ERROR, "Invalid transaction operation code");
        return DBCGetMsgCodeS(queue);
    }
    CloseResults(queue, connection);
    // The data source writes what the transaction's statements kept open
    // and makes it durable; a rollback cannot take back a change.
    if (connection.logon != nullptr) {
        BNEndTransactionS(queue, connection.logon);
    }
    if (completion == SQL_ROLLBACK && connection.changes_since_transaction_end) {
        DBCRegisterMsgS(queue, "HYC00", 0, DBC_ERROR,
                        "The changes since the last commit cannot be undone");
    }
    connection.changes_since_transaction_end = false;
    return DBCGetMsgCodeS(queue);
}

DBCRETURN EndEnvironmentTransaction(DBCHANDLE queue, DRVENVDATA& environment,
                                    SQLSMALLINT completion) {
    for (DRVCONNDATA* connection : environment.connections) {
        EndConnectionTransaction(queue, *connection, completion);
    }
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::driver
