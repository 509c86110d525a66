// The executor's side of a subquery: what the subquery operators of the
// compiled code read a subquery's rows through.
#pragma once

// Registers with query compilation the maker of each subquery's operand,
// which prepares the subquery's plan with DMExecuteQueryS and reads it with
// DMFetchS. The planner's other hooks stay.
void DMUseSubqueryPlansS();
