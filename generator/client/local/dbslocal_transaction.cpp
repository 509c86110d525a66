// Transactions of a local statement's connection: autocommit off, then one
// commit or rollback and autocommit on again.
#include "generator/client/dbsdiag.h"
#include "generator/client/local/dbslocal.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

using ks::client::CopyDiagnostics;

// The connection the statement runs on: its own or the shared one.
SQLHDBC ConnectionOf(PDBSLOCALSTATEMENT_S stmt) {
    return stmt->dbc != SQL_NULL_HDBC ? stmt->dbc : stmt->connection->dbc;
}

SQLRETURN SetAutocommit(DBCHANDLE hMsgQueue, SQLHDBC dbc, SQLULEN mode) {
    return CopyDiagnostics(
        hMsgQueue, SQL_HANDLE_DBC, dbc,
        SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(mode), 0));
}

}  // namespace

int DBSLocalBeginTransactionS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement) {
    if (Statement == nullptr) {
        return 0;
    }
    SQLHDBC dbc = ConnectionOf(Statement);
    SQLUSMALLINT capable = SQL_TC_NONE;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_TXN_CAPABLE, &capable, sizeof capable, nullptr)) ||
        capable == SQL_TC_NONE) {
        return 0;
    }
    return SQL_SUCCEEDED(SetAutocommit(hMsgQueue, dbc, SQL_AUTOCOMMIT_OFF)) ? 1 : 0;
}

DBCRETURN DBSLocalEndTransactionS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement, int Commit) {
    if (Statement == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    SQLHDBC dbc = ConnectionOf(Statement);
    CopyDiagnostics(hMsgQueue, SQL_HANDLE_DBC, dbc,
                    SQLEndTran(SQL_HANDLE_DBC, dbc, Commit != 0 ? SQL_COMMIT : SQL_ROLLBACK));
    SetAutocommit(hMsgQueue, dbc, SQL_AUTOCOMMIT_ON);
    return DBCGetMsgCodeS(hMsgQueue);
}
