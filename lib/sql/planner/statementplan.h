// Access plans of statements: one entry per DML parse-tree type (those of
// CREATE and DROP TABLE are in ddlplan.h), one for any tree, and the result
// columns of a plan.
// Every entry registers its messages in the caller's queue and returns the
// plan only when the queue holds no error afterwards; nothing throws.
#pragma once

#include "lib/sql/compiler/query/queryplan.h"

SQL_ACCESS_PLAN_S* DMCreateDeletePlanS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                       SQLSTATEMENT_S* Statement, DMDELETETREE_S* Tree);
SQL_ACCESS_PLAN_S* DMCreateInsertPlanS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                       SQLSTATEMENT_S* Statement, DMINSERTTREE_S* Tree);
// A UNION plan when the tree has a union list.
SQL_ACCESS_PLAN_S* DMCreateSelectPlanS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                       SQLSTATEMENT_S* Statement, DMSELECTTREE_S* Tree);
SQL_ACCESS_PLAN_S* DMCreateSelectForUpdatePlanS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                                SQLSTATEMENT_S* Statement, DMSELECTTREE_S* Tree);
SQL_ACCESS_PLAN_S* DMCreateUpdatePlanS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                       SQLSTATEMENT_S* Statement, DMUPDATETREE_S* Tree);

// The access plan of one parse tree by its type; null for an unknown type
// (no message).
SQL_ACCESS_PLAN_S* DMGetAccessPlanS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                    SQLSTATEMENT_S* Statement, SQL_PARSE_TREE_S* Tree);
// Whether `Column` is a component of a key of `Table`: changing it moves
// the record.
bool DMIsKeyColumnS(const DSTABLE_S* Table, const DSCOLUMN_S* Column);
// The query whose rows a SELECT, SELECT FOR UPDATE or UNION plan delivers;
// null for other plans.
DMQUERYPLAN_S* DMGetResultQueryS(const SQL_ACCESS_PLAN_S* Plan);
// Result columns of a SELECT or UNION plan, and the description of one (from
// 1); 0 and null for other plans and numbers out of range.
long DMNumPlanColsS(DBCHANDLE hMsgQueue, SQL_ACCESS_PLAN_S* Plan);
SQLRESCOLDESC_S* DMDescribePlanColS(DBCHANDLE hMsgQueue, SQL_ACCESS_PLAN_S* Plan, long iColumn);
