// Execution of CREATE TABLE and DROP TABLE plans.
#include "lib/sql/execution/ddlexecute.h"

SQLRESULT_S* DDExecuteCreateTableS(DBCHANDLE /*hMsgQueue*/, SQLEXECUNIT_S* /*ExecUnit*/,
                                   DDCREATETABLEPLAN_S* /*CreateTablePlan*/) {
    return nullptr;
}

SQLRESULT_S* DDExecuteDropTableS(DBCHANDLE /*hMsgQueue*/, SQLEXECUNIT_S* /*ExecUnit*/,
                                 DDDROPTABLEPLAN_S* /*DropTablePlan*/) {
    return nullptr;
}
