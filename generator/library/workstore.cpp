// The work data source's connection, disconnect and statements run directly on it.
#include "generator/library/workstore.h"

#include "lib/dbc/messages/msgqueue.h"

namespace ks::library {

// Opens and closes connections to the work data source and runs single SQL texts on them. A
// WorkConnection may hold null after a failed connect, so callers test get() first; its destructor
// goes through Disconnect, which accepts null. The queue must outlive the object, because the
// destructor still reports to it.
WorkConnection::WorkConnection(DBCHANDLE queue)
    : queue_(queue), connection_(DBSConnectS(queue, "", 0, kWorkDataSource, DBC_NTS, nullptr, 0)) {}

WorkConnection::~WorkConnection() {
    Disconnect(queue_, connection_);
}

void Disconnect(DBCHANDLE queue, PDBSCONNECTION_S connection) {
    if (connection == nullptr) {
        return;
    }
    DBCHANDLE own = DBCCreateMsgQueueS(queue);
    // If no separate queue can be created, the disconnect is still tried, on the caller's queue.
    DBSDisconnectS(own != nullptr ? own : queue, connection);
    if (own != nullptr) {
        DBCMoveMessagesS(queue, own);
        DBCDestroyMsgQueueS(own);
    }
}

DBCRETURN ExecuteDirect(DBCHANDLE queue, PDBSCONNECTION_S connection, const char* sql) {
    PDBSSTATEMENT_S statement = DBSAllocStatementS(queue, connection);
    if (statement != nullptr) {
        DBSExecDirectS(queue, statement, sql, DBC_NTS);
        DBSFreeStatementS(queue, statement);
    }
    return DBCGetMsgCodeS(queue);
}

void ExecuteQuietly(DBCHANDLE queue, PDBSCONNECTION_S connection, const char* sql) {
    DBCHANDLE own = DBCCreateMsgQueueS(queue);
    // Without a queue of its own the SQL is not run at all, since its messages would have nowhere
    // to go but the caller's queue.
    if (own != nullptr) {
        ExecuteDirect(own, connection, sql);
        DBCDestroyMsgQueueS(own);
    }
}

}  // namespace ks::library
