// Subqueries read through the row fetcher.
#include "lib/sql/execution/subqueryplan.h"

#include <new>

#include "lib/base/memory/heap.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/execution/fetch/rowfetcher.h"
#include "lib/sql/execution/queryexecute.h"

namespace ks::sql::execution {
namespace {

// Lives in the statement's heap and goes with it: it owns nothing.
class QueryPlanSubquery final : public machine::SubqueryPlan {
  public:
    explicit QueryPlanSubquery(DMQUERYPLAN_S* plan) : plan_(plan) {}

    // Executes the plan for this run; Fetch then reads its rows.
    DBCRETURN Prepare(DBCHANDLE queue, PRUNUNIT unit, void* handle_list) override {
        // The code pushes the address of the execution's handle list.
        KSLIST handles = handle_list != nullptr ? *static_cast<KSLIST*>(handle_list) : nullptr;
        return DMExecuteQueryS(queue, unit, plan_, handles);
    }
    // Returns only when the fetch has finished, repeating it while it is still executing, so the
    // caller sees a row, the end or an error. The interim code is taken out of the queue before
    // each retry.
    DBCRETURN Fetch(DBCHANDLE queue, PRUNUNIT unit, bool first) override {
        const int type = first ? DM_FETCH_FIRST : DM_FETCH_NEXT;
        DBCRETURN code = DMFetchS(queue, unit, type, plan_);
        while (code == DBC_STILL_EXECUTING) {
            DBCResetMsgCodeS(queue, DBC_STILL_EXECUTING);
            code = DMFetchS(queue, unit, type, plan_);
        }
        return code;
    }
    // Columns are numbered from 1, so entry 1 is the first one. The value is taken from the plan's
    // current row, so a successful Fetch has to come before; null means the plan has no such
    // column.
    const DBCVALUE* FirstColumn(DBCHANDLE queue, PRUNUNIT unit) override {
        if (plan_->columns < 1 || plan_->columnarray == nullptr ||
            plan_->columnarray[1] == nullptr) {
            return nullptr;
        }
        return DMGetResultValueS(queue, unit, &plan_->columnarray[1]->base);
    }

  private:
    DMQUERYPLAN_S* plan_;
};

}  // namespace

machine::SubqueryPlan* CreateSubqueryOperand(SQLSTATEMENT_S* statement, DMQUERYPLAN_S* plan) {
    if (statement == nullptr || plan == nullptr) {
        return nullptr;
    }
    // Built in place in the statement's heap, so it must not be deleted; no destructor runs, which
    // is fine while the class holds nothing but a borrowed plan pointer.
    void* storage = ks_hpalloc(statement->heap, sizeof(QueryPlanSubquery));
    if (storage == nullptr) {
        return nullptr;
    }
    return new (storage) QueryPlanSubquery(plan);
}

}  // namespace ks::sql::execution
