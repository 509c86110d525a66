// The WHERE terms a lone table's key plan guarantees, left out of the test
// of each record it reads.
#include "lib/sql/execution/fetch/keyedwhere.h"

#include "lib/base/containers/list.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/execution/fetch/rowfetcher.h"

namespace ks::sql::execution {

namespace {

template <typename T>
T* FirstOf(KSLIST list) {
    return list != nullptr && list->first != nullptr ? static_cast<T*>(list->first->element)
                                                     : nullptr;
}

}  // namespace

bool KeyPlanGuarantees(const DMKEYPLAN_S& plan, const DMPREDICATE_S* term) {
    if (term == nullptr) {
        return false;
    }
    // The equal components at the key's start are positioned together and
    // every record read is compared with their values in use: those of each
    // component's first predicate, the one a component of equal values
    // always chooses.
    for (auto* node = plan.keyvaluecandidateslist != nullptr ? plan.keyvaluecandidateslist->first
                                                             : nullptr;
         node != nullptr; node = node->next) {
        const auto* component = static_cast<const DMKEYVALUECANDIDATES_S*>(node->element);
        const auto* chosen = FirstOf<const DMACCESSPREDICATE_S>(component->accesspredicatelist);
        if (chosen == nullptr || chosen->type == DM_PREDICATE_GAP ||
            chosen->relation != DM_REL_EQ) {
            return false;
        }
        if (chosen->exactterm == term && ks_lsholds(plan.predicatelist, chosen)) {
            return true;
        }
    }
    return false;
}

RootCondition KeyedCondition(DMKEYEDWHERE_S& keyed, const DMTABLE_S& root, bool first_fetch) {
    if (first_fetch) {
        const DMBASETABLE_S& base = root.table.base;
        const bool one_plan = base.rowindex == nullptr && base.accesslist != nullptr &&
                              ks_lscount(base.accesslist) == 1;
        const DMKEYPLAN_S* plan = one_plan ? FirstOf<const DMKEYPLAN_S>(base.accesslist) : nullptr;
        int left = 0;
        int guaranteed = 0;
        keyed.left = -1;
        for (DMWHERETERM_S* term = keyed.terms; term != keyed.terms + keyed.count; ++term) {
            term->guaranteed = plan != nullptr && KeyPlanGuarantees(*plan, term->predicate) ? 1 : 0;
            if (term->guaranteed != 0) {
                ++guaranteed;
            } else {
                ++left;
                keyed.left = term->code;
            }
        }
        if (guaranteed == 0) {
            keyed.left = keyed.whole;
        }
        keyed.several = guaranteed > 0 && left > 1 ? 1 : 0;
    }
    if (keyed.several != 0) {
        return {-1, &keyed, true};
    }
    return {keyed.left, nullptr, true};
}

bool PassesCondition(DBCHANDLE queue, PRUNUNIT unit, const RootCondition& condition) {
    if (condition.terms == nullptr) {
        return EvaluateFilter(queue, unit, condition.block);
    }
    // Every term runs, as the ANDed condition runs both its operands; the
    // first error ends the test.
    bool passes = true;
    const DMKEYEDWHERE_S& keyed = *condition.terms;
    for (const DMWHERETERM_S* term = keyed.terms; term != keyed.terms + keyed.count; ++term) {
        if (term->guaranteed != 0) {
            continue;
        }
        passes = EvaluateFilter(queue, unit, term->code) && passes;
        if (DBCGetMsgCodeS(queue) < 0) {
            return false;
        }
    }
    return passes;
}

}  // namespace ks::sql::execution
