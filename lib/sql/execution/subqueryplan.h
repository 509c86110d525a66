// What the subquery operators of compiled code read: a query plan of the
// statement, prepared and fetched in the execution's run unit.
#pragma once

#include "lib/sql/compiler/query/queryplan.h"
#include "lib/sql/machine/subquery.h"

namespace ks::sql::execution {

// The operand the code of a subquery pushes for `plan`, made in the
// statement's heap; null when memory runs out. Statement creation gives it
// to every statement (SQLSTATEMENT_S::subquery_operand).
machine::SubqueryPlan* CreateSubqueryOperand(SQLSTATEMENT_S* statement, DMQUERYPLAN_S* plan);

}  // namespace ks::sql::execution
