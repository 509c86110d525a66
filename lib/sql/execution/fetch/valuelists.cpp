// Listed key values: each key component bound by a list of values takes
// them in turn, a value already used is skipped, and all combinations are
// tried like an odometer whose last wheel turns fastest.
#include "lib/dbc/msgqueue.h"
#include "lib/dbc/value.h"
#include "lib/sql/execution/fetch/keyscan.h"
#include "lib/sql/execution/fetch/predicatestate.h"

namespace ks::sql::execution {

namespace {

// Calls `visit` for every predicate the plan refers to.
template <typename Visit>
void ForEachPredicate(const DMKEYPLAN_S* plan, const std::vector<DMKEYVALUECANDIDATES_S*>& all,
                      Visit visit) {
    auto walk = [&](KSLIST list) {
        for (auto* node = list != nullptr ? list->first : nullptr; node != nullptr;
             node = node->next) {
            visit(static_cast<DMACCESSPREDICATE_S*>(node->element));
        }
    };
    for (const DMKEYVALUECANDIDATES_S* candidate : all) {
        walk(candidate->accesspredicatelist);
    }
    walk(plan->predicatelist);
    walk(plan->filterlist);
}

int ListCount(const DMACCESSPREDICATE_S* p) {
    return p->type == DM_PREDICATE_LIST && p->data.list != nullptr ? ks_lscount(p->data.list) : 0;
}

}  // namespace

bool KeyScan::ResetPredicateValues() {
    // Values of an earlier reading (another outer row) must not be taken
    // for this one's.
    ForEachPredicate(plan_, candidates_, [&](DMACCESSPREDICATE_S* p) {
        if (p->type != DM_PREDICATE_GAP) {
            if (PredicateState* state = StateOf(queue_, unit_, p, false)) {
                ClearState(queue_, *state);
            }
        }
    });
    for (std::size_t c = 0; c < candidates_.size() && Code() >= 0; ++c) {
        ChooseAccessPredicate(c);
    }
    for (std::size_t c = 0; c < candidates_.size() && Code() >= 0; ++c) {
        if (IsListed(c) && !FirstPredicateValue(Chosen(c))) {
            return false;
        }
    }
    return Code() >= 0;
}

bool KeyScan::MorePredicateValues() {
    return NextPredicateValues(0) == ValueState::kNext && Code() >= 0;
}

bool KeyScan::FirstPredicateValue(DMACCESSPREDICATE_S* p) {
    PredicateState* state = StateOf(queue_, unit_, p, true);
    if (state == nullptr) {
        return false;
    }
    ClearState(queue_, *state);
    state->collection = DBCCreateValueCollectionS(queue_, DBCRunUnitGetHeapS(queue_, unit_));
    if (state->collection == nullptr || ListCount(p) == 0) {
        return false;
    }
    state->position = 1;
    const DBCVALUE* value = GetPredicateKeyValue(p);
    return value != nullptr && DBCInsertValueCollectionItemS(queue_, state->collection, value) >= 0;
}

bool KeyScan::NextPredicateValue(DMACCESSPREDICATE_S* p) {
    PredicateState* state = StateOf(queue_, unit_, p, false);
    if (state == nullptr || state->collection == nullptr) {
        return false;
    }
    while (state->position < ListCount(p)) {
        ++state->position;
        const DBCVALUE* value = GetPredicateKeyValue(p);
        if (value == nullptr) {
            return false;
        }
        if (!Used(*state, *value)) {
            return DBCInsertValueCollectionItemS(queue_, state->collection, value) >= 0;
        }
    }
    return false;
}

// Values compare as the key orders them: text differing in its bytes is
// another key value even where the collation finds it equal.
bool KeyScan::Used(const PredicateState& state, const DBCVALUE& value) {
    const auto* used = static_cast<const COLLECTION_DATA*>(state.collection);
    for (auto* node = used->list != nullptr ? used->list->first : nullptr; node != nullptr;
         node = node->next) {
        const int order = CompareValues(*static_cast<const DBCVALUE*>(node->element), value);
        if (order == 0 || order == -2) {
            return true;
        }
    }
    return false;
}

ValueState KeyScan::NextPredicateValues(std::size_t c) {
    if (c >= candidates_.size() || Code() < 0) {
        return ValueState::kAtEnd;
    }
    const ValueState later = NextPredicateValues(c + 1);
    if (!IsListed(c) || later == ValueState::kNext) {
        return later;
    }
    if (NextPredicateValue(Chosen(c))) {
        return ValueState::kNext;
    }
    return FirstPredicateValue(Chosen(c)) ? ValueState::kRestarted : ValueState::kAtEnd;
}

}  // namespace ks::sql::execution
