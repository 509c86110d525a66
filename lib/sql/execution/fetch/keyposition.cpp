// The key plans of a base table read in list order.
#include "lib/sql/execution/fetch/keyposition.h"

#include "lib/datasrc/keyonly.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/execution/fetch/keyedwhere.h"
#include "lib/sql/execution/fetch/keyscan.h"
#include "lib/sql/execution/fetch/rowfetcher.h"

namespace ks::sql::execution {

namespace {

DBCEXECINTPTR* Cell(DBCHANDLE queue, PRUNUNIT unit, DBCLEN offset) {
    return static_cast<DBCEXECINTPTR*>(DBCGetDataAddressS(queue, unit, offset));
}

// The plan after `plan` in the table's list (the first for null). The
// list's current node remembers the plan handed out last, so that reading
// the plans in turn takes one step each, however many there are.
DMKEYPLAN_S* PlanAfter(KSLIST list, const DMKEYPLAN_S* plan) {
    if (list == nullptr) {
        return nullptr;
    }
    auto* node = list->first;
    if (plan != nullptr) {
        node = list->current != nullptr && list->current->element == plan ? list->current
                                                                          : list->first;
        while (node != nullptr && node->element != plan) {
            node = node->next;
        }
        node = node != nullptr ? node->next : nullptr;
    }
    list->current = node;
    return node != nullptr ? static_cast<DMKEYPLAN_S*>(node->element) : nullptr;
}

// Whether every predicate of the list holds on the current record.
bool AllHold(DBCHANDLE queue, PRUNUNIT unit, KSLIST list) {
    for (auto* node = list != nullptr ? list->first : nullptr; node != nullptr; node = node->next) {
        const auto* p = static_cast<const DMACCESSPREDICATE_S*>(node->element);
        if (!EvaluateFilter(queue, unit, p->predicate)) {
            return false;
        }
    }
    return true;
}

// Whether a filter of `plan` holds already on every record the plan reads:
// where the table is read by its key plans alone, a filter that stands for
// a term the plan compares every record it reads with (KeyPlanGuarantees).
bool FilterHeld(const DMBASETABLE_S& base, const DMKEYPLAN_S& plan,
                const DMACCESSPREDICATE_S& filter) {
    return base.rowindex == nullptr && filter.exactterm != nullptr &&
           KeyPlanGuarantees(plan, filter.exactterm);
}

// Whether the current record passes the filters of the plan it was read by,
// those the plan's reading does not guarantee.
bool VerifyFilters(DBCHANDLE queue, PRUNUNIT unit, const DMBASETABLE_S& base, DMKEYPLAN_S* plan) {
    constexpr int kAllHeld = 1;
    constexpr int kSomeTested = 2;
    if (plan->filtersheld == kAllHeld) {
        return true;
    }
    bool all_held = true;
    for (auto* node = plan->filterlist != nullptr ? plan->filterlist->first : nullptr;
         node != nullptr; node = node->next) {
        const auto* p = static_cast<const DMACCESSPREDICATE_S*>(node->element);
        if (FilterHeld(base, *plan, *p)) {
            continue;
        }
        all_held = false;
        if (!EvaluateFilter(queue, unit, p->predicate)) {
            return false;
        }
    }
    plan->filtersheld = all_held ? kAllHeld : kSomeTested;
    return true;
}

// Whether a plan before `plan` has delivered the current record already.
bool VerifyDuplicateRows(DBCHANDLE queue, PRUNUNIT unit, const DMBASETABLE_S& base,
                         const DMKEYPLAN_S* plan) {
    for (auto* node = base.accesslist->first; node != nullptr && node->element != plan;
         node = node->next) {
        const auto* earlier = static_cast<const DMKEYPLAN_S*>(node->element);
        if (AllHold(queue, unit, earlier->predicatelist) &&
            AllHold(queue, unit, earlier->filterlist)) {
            return true;
        }
        if (DBCGetMsgCodeS(queue) < 0) {
            return false;
        }
    }
    return false;
}

// Whether no record is read by two of the table's plans, as each plan's own
// key tests tell: the halves of one range.
bool ReadsEachRecordOnce(const DMBASETABLE_S& base) {
    for (auto* node = base.accesslist->first->next; node != nullptr; node = node->next) {
        if (static_cast<const DMKEYPLAN_S*>(node->element)->disjoint == 0) {
            return false;
        }
    }
    return true;
}

// Reading by `plan` begins: the table reads the key's entries alone where
// the plan needs nothing else of its records.
void Start(DBCHANDLE queue, DBCHANDLE handle, DMBASETABLE_S& base, DMKEYPLAN_S* plan) {
    base.keyplan = plan;
    if (plan != nullptr) {
        plan->currentkeyvaluecandidates = nullptr;
        ks::datasrc::ReadKeyOnly(queue, handle, plan->keyonly != 0 ? plan->ikey : 0);
    }
}

}  // namespace

DBCRETURN FetchWithKey(DBCHANDLE queue, PRUNUNIT unit, DMBASETABLE_S& base, bool condition_follows,
                       std::int64_t* passed) {
    DBCEXECINTPTR* handle = Cell(queue, unit, base.handle);
    DBCEXECINTPTR* positioned = Cell(queue, unit, base.positioned);
    if (handle == nullptr || handle->p == nullptr || positioned == nullptr) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR,
                        "Table not open: ", base.name != nullptr ? base.name : "");
        return DBCGetMsgCodeS(queue);
    }
    if (positioned->i == 0) {
        Start(queue, handle->p, base, PlanAfter(base.accesslist, nullptr));
    }
    // With several plans a record must pass its own plan's filters, or an
    // earlier plan's test for it would not say whether it came already;
    // unless no record can come twice.
    const bool filtered_after = condition_follows && ReadsEachRecordOnce(base);
    DBCRETURN code = DBC_NO_DATA;
    while (code == DBC_NO_DATA && base.keyplan != nullptr) {
        DBCResetMsgCodeS(queue, DBC_NO_DATA);
        KeyScan scan(queue, unit, handle->p, base.table, base.keyplan);
        if (filtered_after) {
            scan.CountPassed(passed);
        }
        bool values = true;
        if (scan.Started()) {
            code = scan.Next();
        } else if (scan.size() == 0) {
            values = false;
        } else {
            scan.SetStarted(true);
            values = scan.ResetPredicateValues();
            code = values ? scan.First() : DBCGetMsgCodeS(queue);
        }
        if (!values && code >= 0) {
            // No key value to read by: nothing through this plan.
            DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
            code = DBCGetMsgCodeS(queue);
        }
        while (values && code == DBC_NO_DATA && scan.MorePredicateValues()) {
            DBCResetMsgCodeS(queue, DBC_NO_DATA);
            code = scan.First();
        }
        if (code < 0 || code == DBC_STILL_EXECUTING) {
            break;
        }
        if (code == DBC_NO_DATA) {
            Start(queue, handle->p, base, PlanAfter(base.accesslist, base.keyplan));
            continue;
        }
        // A record: the next call goes on from it.
        scan.SetStarted(true);
        if ((!filtered_after && !VerifyFilters(queue, unit, base, base.keyplan)) ||
            (base.keyplan->disjoint == 0 && VerifyDuplicateRows(queue, unit, base, base.keyplan))) {
            if (DBCGetMsgCodeS(queue) < 0) {
                break;
            }
            DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
            code = DBC_NO_DATA;
        }
    }
    code = DBCGetMsgCodeS(queue);
    if (code < 0 || code == DBC_NO_DATA) {
        positioned->i = 0;
    }
    return code;
}

}  // namespace ks::sql::execution
