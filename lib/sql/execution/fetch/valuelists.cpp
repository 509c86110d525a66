// Listed key values: each key component bound by a list of values or by a
// subquery's rows takes their distinct values in turn, and all combinations
// are tried like an odometer whose last wheel turns fastest.
#include <algorithm>
#include <limits>
#include <set>

#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/values/value.h"
#include "lib/dbc/values/value_access.h"
#include "lib/sql/execution/fetch/keyscan.h"
#include "lib/sql/execution/fetch/predicatestate.h"
#include "lib/sql/execution/fetch/rowfetcher.h"
#include "lib/sql/machine/subquery.h"

namespace ks::sql::execution {

namespace {

// Calls `visit` for every predicate the plan refers to.
template <typename Visit>
void ForEachPredicate(const DMKEYPLAN_S* plan, const KeyComponents& all, Visit visit) {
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

// No value at all (a subquery's column without a row) equals nothing.
bool IsNoValue(const DBCVALUE* value) {
    return value == nullptr || value->type == DBC_VALUE_NO_DATA;
}

// The address a code block leaves on the stack; null on error.
void* EvaluateAddress(DBCHANDLE queue, PRUNUNIT unit, DBCLEN position) {
    DBCEXECINTPTR top{};
    if (position < 0 || DBCExecCallS(queue, unit, position) < 0 ||
        DBCExecPopS(queue, unit, &top) < 0) {
        return nullptr;
    }
    return top.p;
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
        GetCandidatesAccessPredicate(c);
    }
    for (std::size_t c = 0; c < candidates_.size() && Code() >= 0; ++c) {
        if (IsListed(c) && !FirstPredicateValue(Chosen(c))) {
            return false;
        }
    }
    return Code() >= 0;
}

bool KeyScan::MorePredicateValues() {
    return NextPredicateValues(0) == VALUE_STATE_NEXT && Code() >= 0;
}

// The distinct values of a list or of a subquery's rows, in their first
// order, made once for each reading. While the values are integers each
// above the one before (a range of integers read as its list, most lists of
// keys), each is new. A list of integers in another order keeps them all
// and drops the repeated ones at its end by their numbers (integers compare
// as their numbers). Otherwise the values seen are kept in a set ordered as
// the key orders them, so each further value costs a lookup, not a walk
// over those seen.
bool KeyScan::CollectPredicateValues(DMACCESSPREDICATE_S* p, PredicateState& state) {
    // The forms of a text are those of every text equal to it: such values
    // are one in the comparison's order.
    auto less = [this, p](const DBCVALUE* left, const DBCVALUE* right) {
        return (p->textforms ? DBCCompareS(queue_, left, right) : CompareValues(*left, *right)) ==
               -1;
    };
    std::set<const DBCVALUE*, decltype(less)> seen(less);
    enum class Seen { kAscending, kIntegers, kAny };
    Seen order = Seen::kAscending;
    const bool listed = p->type == DM_PREDICATE_LIST;
    auto add = [&](const DBCVALUE* value) {
        if (value == nullptr || Code() < 0) {
            return false;
        }
        if (IsNoValue(value)) {
            return true;
        }
        const bool integer = value->type == DBC_VALUE_INTEGER;
        if (order == Seen::kAscending && integer && state.count > 0 &&
            value->data.i <= state.values[state.count - 1]->data.i) {
            order = listed ? Seen::kIntegers : Seen::kAny;
        }
        if (order != Seen::kAny && !integer) {
            order = Seen::kAny;
        }
        if (order == Seen::kAny && seen.empty() && state.count > 0) {
            DropRepeatedIntegers(state);
            seen.insert(state.values, state.values + state.count);
        }
        if (order == Seen::kAny && seen.contains(value)) {
            return true;
        }
        if (listed ? !AddDistinctValue(queue_, unit_, state, *value)
                   : !AddKeptValue(queue_, unit_, state, value)) {
            return false;
        }
        if (order == Seen::kAny) {
            seen.insert(state.values[state.count - 1]);
        }
        return true;
    };
    if (listed) {
        for (auto* node = p->data.list != nullptr ? p->data.list->first : nullptr; node != nullptr;
             node = node->next) {
            if (!add(EvaluateValue(queue_, unit_, *static_cast<const DBCLEN*>(node->element)))) {
                return false;
            }
        }
        if (order == Seen::kIntegers) {
            DropRepeatedIntegers(state);
        }
        return true;
    }
    // The data block makes the subquery's rows ready (once per execution
    // unless it refers to the rows of other tables) and leaves its plan.
    auto* rows = static_cast<machine::SubqueryPlan*>(EvaluateAddress(queue_, unit_, p->data.code));
    if (rows == nullptr || Code() < 0) {
        return false;
    }
    // Read once: the tests of the same rows that re-check the key's rows
    // search these values (sorted, each once, when they have one order).
    // The state takes the kept values themselves, not copies; integers each
    // once are distinct as the key compares them too, and are taken as they
    // are.
    const DBCVALUE* const* values = nullptr;
    std::size_t count = 0;
    if (!rows->RowValues(queue_, unit_, values, count)) {
        return false;
    }
    if (rows->DistinctIntegers() && count <= std::numeric_limits<int>::max()) {
        UseKeptValues(state, values, static_cast<int>(count));
        return true;
    }
    return std::all_of(values, values + count, add);
}

bool KeyScan::FirstPredicateValue(DMACCESSPREDICATE_S* p) {
    PredicateState* state = StateOf(queue_, unit_, p, true);
    if (state == nullptr) {
        return false;
    }
    if (state->values == nullptr) {
        ClearState(queue_, *state);
        if (!CollectPredicateValues(p, *state)) {
            return false;
        }
    }
    if (state->count == 0) {
        return false;
    }
    state->position = 1;
    state->negative_zero = false;
    UseDistinctValue(*state, 0);
    return true;
}

// A key's bytes put the negative zero of some signed DISPLAY forms apart
// from their zero, yet both read as 0: an equal component on 0 is read a
// second time, on the negative zero, as if it were the next value.
KeyScan::ZeroTurn KeyScan::TurnNegativeZero(std::size_t c) {
    const DMACCESSPREDICATE_S* p = Chosen(c);
    if (p == nullptr || p->column == nullptr || GetCandidatesRelation(c) != DM_REL_EQ ||
        !DSNegativeZeroApartS(p->column)) {
        return ZeroTurn::kNone;
    }
    PredicateState* state = StateOf(queue_, unit_, p, false);
    if (state == nullptr) {
        return ZeroTurn::kNone;
    }
    if (state->negative_zero) {
        state->negative_zero = false;
        return ZeroTurn::kBack;
    }
    const DBCVALUE* value = CurrentValue(state);
    if (value == nullptr || !ks::dbc::IsNumber(*value) || ks::dbc::NumberOf(*value) != 0) {
        return ZeroTurn::kNone;
    }
    state->negative_zero = true;
    return ZeroTurn::kTurned;
}

bool KeyScan::NextPredicateValue(DMACCESSPREDICATE_S* p) {
    PredicateState* state = StateOf(queue_, unit_, p, false);
    if (state == nullptr || state->position >= state->count) {
        return false;
    }
    ++state->position;
    UseDistinctValue(*state, state->position - 1);
    return true;
}

ValueState KeyScan::NextPredicateValues(std::size_t c) {
    if (c >= candidates_.size() || Code() < 0) {
        return VALUE_STATE_AT_END;
    }
    const ValueState later = NextPredicateValues(c + 1);
    if (later == VALUE_STATE_NEXT) {
        return later;
    }
    switch (TurnNegativeZero(c)) {
        case ZeroTurn::kTurned:
            return VALUE_STATE_NEXT;
        case ZeroTurn::kBack:
            if (!IsListed(c)) {
                return VALUE_STATE_RESTARTED;
            }
            break;
        case ZeroTurn::kNone:
            break;
    }
    if (!IsListed(c)) {
        return later;
    }
    if (NextPredicateValue(Chosen(c))) {
        return VALUE_STATE_NEXT;
    }
    return FirstPredicateValue(Chosen(c)) ? VALUE_STATE_RESTARTED : VALUE_STATE_AT_END;
}

}  // namespace ks::sql::execution
