// Access plans of CREATE TABLE and DROP TABLE.
#include "lib/sql/compiler/statement/ddlplan.h"

SQL_ACCESS_PLAN_S* DDCreateCreateTablePlanS(DBCHANDLE /*hMsgQueue*/, DBCHANDLE /*hCatalog*/,
                                            SQLSTATEMENT_S* /*Statement*/,
                                            DDCREATETABLETREE_S* /*CreateTable*/) {
    return nullptr;
}

SQL_ACCESS_PLAN_S* DDCreateDropTablePlanS(DBCHANDLE /*hMsgQueue*/, DBCHANDLE /*hCatalog*/,
                                          SQLSTATEMENT_S* /*Statement*/,
                                          DDDROPTABLETREE_S* /*DropTable*/) {
    return nullptr;
}
