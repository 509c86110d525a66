// Subqueries read through their query plans.
#include "lib/sql/execution/subqueryplan.h"

#include <new>

#include "lib/base/heap.h"
#include "lib/sql/execution/fetch/rowfetcher.h"
#include "lib/sql/execution/queryexecute.h"
#include "lib/sql/machine/subquery.h"

namespace {

class QuerySubquery final : public ks::sql::machine::SubqueryPlan {
  public:
    explicit QuerySubquery(DMQUERYPLAN_S* plan) : plan_(plan) {}

    DBCRETURN Prepare(DBCHANDLE queue, PRUNUNIT unit, void* handle_list) override {
        return DMExecuteQueryS(queue, unit, plan_, static_cast<KSLIST>(handle_list));
    }

    DBCRETURN Fetch(DBCHANDLE queue, PRUNUNIT unit, bool first) override {
        const int orientation = first ? DM_FETCH_FIRST : DM_FETCH_NEXT;
        DBCRETURN code = DMFetchS(queue, unit, orientation, plan_);
        while (code == DBC_STILL_EXECUTING) {
            code = DMFetchS(queue, unit, orientation, plan_);
        }
        return code;
    }

    const DBCVALUE* FirstColumn(DBCHANDLE queue, PRUNUNIT unit) override {
        const RESULTCOLUMN* first =
            plan_->columns >= 1 && plan_->columnarray != nullptr ? plan_->columnarray[1] : nullptr;
        return first != nullptr ? DMGetResultValueS(queue, unit, &first->base) : nullptr;
    }

  private:
    DMQUERYPLAN_S* plan_;
};

// Made in the statement's heap, which holds the plan's lists, and gone
// with it.
void* SubqueryOperand(DMQUERYPLAN_S* plan) {
    if (plan == nullptr || plan->tablelist == nullptr) {
        return nullptr;
    }
    void* memory = ks_hpalloc(plan->tablelist->heap, sizeof(QuerySubquery));
    return memory != nullptr
               ? static_cast<ks::sql::machine::SubqueryPlan*>(new (memory) QuerySubquery(plan))
               : nullptr;
}

}  // namespace

void DMUseSubqueryPlansS() {
    DM_PLANNER_HOOKS_S hooks = DMPlannerHooks();
    hooks.subquery_operand = SubqueryOperand;
    DMSetPlannerHooksS(&hooks);
}
