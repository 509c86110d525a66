// The DML executors.
#include "lib/sql/execution/dmlexecute.h"

#include "lib/dbc/msgqueue.h"

SQLRESULT_S* DMExecuteDeleteS(DBCHANDLE, EVENTENV*, SQLEXECUNIT_S*, DMDELETEPLAN_S*) {
    return nullptr;
}
SQLRESULT_S* DMExecuteInsertS(DBCHANDLE, EVENTENV*, SQLEXECUNIT_S*, DMINSERTPLAN_S*) {
    return nullptr;
}
SQLRESULT_S* DMExecuteUpdateS(DBCHANDLE, EVENTENV*, SQLEXECUNIT_S*, DMUPDATEPLAN_S*) {
    return nullptr;
}
SQLRESULT_S* DMExecuteSelectS(DBCHANDLE, SQLEXECUNIT_S*, DMSELECTPLAN_S*) {
    return nullptr;
}
SQLRESULT_S* DMExecuteUnionS(DBCHANDLE, SQLEXECUNIT_S*, DMUNIONPLAN_S*) {
    return nullptr;
}
