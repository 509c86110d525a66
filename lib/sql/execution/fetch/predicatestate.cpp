// The run-unit state of access predicates.
#include "lib/sql/execution/fetch/predicatestate.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "lib/base/memory/heap.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/values/value.h"

namespace ks::sql::execution {

namespace {

const DBCVALUE kNullValue{};

// Releases the current value where it is a copy of its own.
void ReleaseCurrent(PredicateState& state) {
    if (state.value != nullptr && !state.lent) {
        ks::dbc::FreeValue(state.value);
    }
    state.value = nullptr;
    state.lent = false;
}

}  // namespace

PredicateState* StateOf(DBCHANDLE queue, PRUNUNIT unit, const DMACCESSPREDICATE_S* p, bool create) {
    auto* cell = static_cast<DBCEXECINTPTR*>(DBCGetDataAddressS(queue, unit, p->current));
    if (cell == nullptr) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "Key value outside the data area");
        return nullptr;
    }
    if (cell->p == nullptr && create) {
        void* block = DBCRunUnitAllocS(queue, unit, sizeof(PredicateState));
        if (block == nullptr) {
            return nullptr;
        }
        cell->p = new (block) PredicateState{};
    }
    return static_cast<PredicateState*>(cell->p);
}

const DBCVALUE* CurrentValue(const PredicateState* state) {
    if (state == nullptr || !state->has_value) {
        return nullptr;
    }
    return state->value != nullptr ? state->value : &kNullValue;
}

bool SetCurrentValue(DBCHANDLE queue, PRUNUNIT unit, PredicateState& state, const DBCVALUE* value) {
    ReleaseCurrent(state);
    state.has_value = true;
    if (value == nullptr || value->type == DBC_VALUE_NULL) {
        return true;
    }
    state.value = DBCCopyValueS(queue, DBCRunUnitGetHeapS(queue, unit), value);
    return state.value != nullptr;
}

void UseDistinctValue(PredicateState& state, int index) {
    ReleaseCurrent(state);
    state.has_value = true;
    PDBCVALUE value = state.values[index];
    if (value->type != DBC_VALUE_NULL) {
        state.value = value;
        state.lent = true;
    }
}

void ClearState(DBCHANDLE /*queue*/, PredicateState& state) {
    ReleaseCurrent(state);
    state.has_value = false;
    state.negative_zero = false;
    state.position = 0;
    for (int i = 0; i < state.count; ++i) {
        ks::dbc::FreeValue(state.values[i]);
    }
    ks_hpfree(state.values);
    state.values = nullptr;
    state.count = 0;
}

bool AddDistinctValue(DBCHANDLE queue, PRUNUNIT unit, PredicateState& state,
                      const DBCVALUE& value) {
    // The array grows by doubling: its capacity is the next power of two.
    const int count = state.count;
    if (state.values == nullptr || (count >= 4 && (count & (count - 1)) == 0)) {
        const int capacity = count < 4 ? 4 : count * 2;
        auto* grown = static_cast<PDBCVALUE*>(
            DBCRunUnitAllocS(queue, unit, static_cast<KSSIZE_T>(capacity) * sizeof(PDBCVALUE)));
        if (grown == nullptr) {
            return false;
        }
        for (int i = 0; i < count; ++i) {
            grown[i] = state.values[i];
        }
        ks_hpfree(state.values);
        state.values = grown;
    }
    PDBCVALUE copy = DBCCopyValueS(queue, DBCRunUnitGetHeapS(queue, unit), &value);
    if (copy == nullptr) {
        return false;
    }
    state.values[state.count++] = copy;
    return true;
}

void DropRepeatedIntegers(PredicateState& state) {
    // Sorted by number, then by place: the first of equal numbers is kept.
    std::vector<std::pair<std::int64_t, int>> order;
    order.reserve(static_cast<std::size_t>(state.count));
    for (int i = 0; i < state.count; ++i) {
        order.emplace_back(state.values[i]->data.i, i);
    }
    std::sort(order.begin(), order.end());
    std::vector<bool> repeated(order.size());
    for (std::size_t k = 1; k < order.size(); ++k) {
        repeated[static_cast<std::size_t>(order[k].second)] = order[k].first == order[k - 1].first;
    }
    int kept = 0;
    for (int i = 0; i < state.count; ++i) {
        if (repeated[static_cast<std::size_t>(i)]) {
            ks::dbc::FreeValue(state.values[i]);
        } else {
            state.values[kept++] = state.values[i];
        }
    }
    state.count = kept;
}

}  // namespace ks::sql::execution
