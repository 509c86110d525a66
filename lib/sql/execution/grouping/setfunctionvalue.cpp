// The evaluator of a set function's value over the group table.
#include "lib/sql/execution/grouping/setfunctionvalue.h"

#include <new>

#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/compiler/setfunction.h"
#include "lib/sql/execution/grouping/accumulator.h"
#include "lib/sql/execution/grouping/passtable.h"

namespace ks::sql::execution {
namespace {

// Lets an expression read a set function's value from the group table. AttachSetFunctionValues
// places one evaluator per set function on that table's heap, and Fill later finds the open table
// through the run unit and leaves the reading to GroupFunctionValue.
class GroupValue final : public machine::SetFunction {
  public:
    explicit GroupValue(const RESULTFUNCTION& function) : function_(function) {}

    DBCRETURN Fill(DBCHANDLE queue, PRUNUNIT unit, DBCVALUE* result) override {
        // The handle is looked up on each call because it belongs to the run unit, while the
        // evaluator stays with the plan.
        DBCHANDLE table = HandleInCell(queue, unit, function_.base.handle);
        if (table == nullptr) {
            DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR,
                            "The group table of a set function is not open");
            return DBCGetMsgCodeS(queue);
        }
        return GroupFunctionValue(queue, table, function_, result);
    }

  private:
    const RESULTFUNCTION& function_;
};

}  // namespace

DBCRETURN AttachSetFunctionValues(DBCHANDLE queue, const DMQUERYPLAN_S* plan) {
    const DMBASETABLE_S* group = FirstTableOf(plan);
    ForEachOf<RESULTFUNCTION>(plan->setfunctionlist, [&](RESULTFUNCTION* function) {
        // An evaluator already set is kept, so a repeated call allocates nothing for it; without a
        // group table there is no heap to allocate from.
        if (function->evaluator != nullptr || group == nullptr || group->table == nullptr) {
            return;
        }
        void* memory = DBCAllocS(queue, group->table->heap, sizeof(GroupValue));
        if (memory != nullptr) {
            function->evaluator = new (memory) GroupValue(*function);
        }
    });
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::sql::execution
