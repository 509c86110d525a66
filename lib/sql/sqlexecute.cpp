// Statement execution.
#include "lib/sql/sqlexecute.h"

#include "lib/dbc/msgqueue.h"

SQLEXECUNIT_S* SQLExecuteStatementS(DBCHANDLE, EVENTENV*, SQL_SESSION_CONTEXT_S*, SQLSTATEMENT_S*) {
    return nullptr;
}

SQLRESULT_S* SQLGetNextResultS(DBCHANDLE, SQLEXECUNIT_S*) {
    return nullptr;
}

DBCRETURN SQLDestroyExecUnitS(DBCHANDLE hMsgQueue, SQLEXECUNIT_S*) {
    return DBCGetMsgCodeS(hMsgQueue);
}

void DBCNowS(DBCTIMESTAMP* Timestamp) {
    *Timestamp = {};
}
