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

bool IsRange(int relation) {
    return relation == DM_REL_LT || relation == DM_REL_LE || relation == DM_REL_GT ||
           relation == DM_REL_GE;
}

// Whether a predicate of the component stands for `term` and is one the
// scan tests each record against: every predicate of the plan on the
// component's bytes is.
bool ComponentTests(const DMKEYPLAN_S& plan, const DMKEYVALUECANDIDATES_S& component,
                    const DMPREDICATE_S* term) {
    for (auto* node = component.accesspredicatelist->first; node != nullptr; node = node->next) {
        const auto* p = static_cast<const DMACCESSPREDICATE_S*>(node->element);
        if (p->exactterm == term && p->type == DM_PREDICATE_VALUE && IsRange(p->relation) &&
            ks_lsholds(plan.predicatelist, p)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool KeyPlanGuarantees(const DMKEYPLAN_S& plan, const DMPREDICATE_S* term) {
    if (term == nullptr) {
        return false;
    }
    // The equal components at the key's start are positioned together and
    // every record read is compared with their values in use: those of each
    // component's first predicate, the one a component of equal values
    // always chooses. The range that may follow them ends the reading where
    // a record fails one of its bounds, and passes over those below it.
    for (auto* node = plan.keyvaluecandidateslist != nullptr ? plan.keyvaluecandidateslist->first
                                                             : nullptr;
         node != nullptr; node = node->next) {
        const auto* component = static_cast<const DMKEYVALUECANDIDATES_S*>(node->element);
        const auto* chosen = FirstOf<const DMACCESSPREDICATE_S>(component->accesspredicatelist);
        if (chosen == nullptr || chosen->type == DM_PREDICATE_GAP) {
            return false;
        }
        if (chosen->relation != DM_REL_EQ) {
            return IsRange(chosen->relation) && ComponentTests(plan, *component, term);
        }
        if (chosen->exactterm == term && ks_lsholds(plan.predicatelist, chosen)) {
            return true;
        }
    }
    return false;
}

bool EveryPlanGuarantees(KSLIST plans, const DMPREDICATE_S* term) {
    if (plans == nullptr || plans->first == nullptr) {
        return false;
    }
    for (auto* node = plans->first; node != nullptr; node = node->next) {
        if (!KeyPlanGuarantees(*static_cast<const DMKEYPLAN_S*>(node->element), term)) {
            return false;
        }
    }
    return true;
}

RootCondition KeyedCondition(DMKEYEDWHERE_S& keyed, const DMTABLE_S& root, bool first_fetch) {
    if (first_fetch) {
        const DMBASETABLE_S& base = root.table.base;
        const KSLIST plans = base.rowindex == nullptr ? base.accesslist : nullptr;
        int left = 0;
        int guaranteed = 0;
        keyed.left = -1;
        for (DMWHERETERM_S* term = keyed.terms; term != keyed.terms + keyed.count; ++term) {
            term->guaranteed = EveryPlanGuarantees(plans, term->predicate) ? 1 : 0;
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
        if (ks::dbc::MsgCode(queue) < 0) {
            return false;
        }
    }
    return passes;
}

}  // namespace ks::sql::execution
