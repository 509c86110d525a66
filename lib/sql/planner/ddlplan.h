// Access plans of CREATE TABLE and DROP TABLE. Both live on the statement's
// heap; their messages go to the caller's queue. Nothing here throws.
#pragma once

#include "lib/dbc/messages/types.h"
#include "lib/sql/compiler/query/queryplan.h"

// Plan type 1: the catalog part of the name and the new table's definition,
// made from the tree with the statement's file type as default. The plan
// is returned even when the definition failed (`table` null, its messages
// in the queue); null only when the plan itself cannot be allocated.
SQL_ACCESS_PLAN_S* DDCreateCreateTablePlanS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                            SQLSTATEMENT_S* Statement,
                                            DDCREATETABLETREE_S* CreateTable);
// Plan type 2: the tree's qualified name.
SQL_ACCESS_PLAN_S* DDCreateDropTablePlanS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                          SQLSTATEMENT_S* Statement, DDDROPTABLETREE_S* DropTable);
