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

// Handed out by CurrentValue for a null key value, so that callers can tell it from a null
// pointer, which means no value was computed.
const DBCVALUE kNullValue{};

// Forgets the current value; the state's copy keeps its bytes for the next.
void ReleaseCurrent(PredicateState& state) {
    state.value = nullptr;
}

}  // namespace

PredicateState* NewStateOf(DBCHANDLE queue, PRUNUNIT unit, const DMACCESSPREDICATE_S* p,
                           bool create) {
    auto* cell = static_cast<DBCEXECINTPTR*>(DBCGetDataAddressS(queue, unit, p->current));
    if (cell == nullptr) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "Key value outside the data area");
        return nullptr;
    }
    // Without `create` a state not yet made comes back as null with no message registered, so null
    // alone does not mean an error.
    if (cell->p == nullptr && create) {
        void* block = DBCRunUnitAllocS(queue, unit, sizeof(PredicateState));
        if (block == nullptr) {
            return nullptr;
        }
        // Value-initialised, so `copy_room` starts at 0 and `own` at null: the first copy and the
        // first added element each allocate.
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
    // At least one byte, so that even a value that needs none exceeds the initial room of 0 and
    // gets a block.
    const std::size_t size = std::max<std::size_t>(ks::dbc::CopiedBytes(*value), 1);
    if (size > state.copy_room) {
        auto* grown = static_cast<KSBYTE_T*>(DBCRunUnitAllocS(queue, unit, size));
        if (grown == nullptr) {
            return false;
        }
        // Freed only once the larger block is there; a failed allocation leaves `copy_bytes` and
        // `copy_room` matching each other.
        ks_hpfree(state.copy_bytes);
        state.copy_bytes = grown;
        state.copy_room = size;
    }
    ks::dbc::CopyValueAt(*value, state.copy_bytes, state.copy);
    state.value = &state.copy;
    return true;
}

void UseDistinctValue(PredicateState& state, int index) {
    ReleaseCurrent(state);
    state.has_value = true;
    const DBCVALUE* value = state.values[index];
    // A null element leaves `value` null while `has_value` is true, the same form SetCurrentValue
    // gives a null.
    if (value->type != DBC_VALUE_NULL) {
        state.value = value;
    }
}

void ClearState(DBCHANDLE /*queue*/, PredicateState& state) {
    ReleaseCurrent(state);
    state.has_value = false;
    state.negative_zero = false;
    state.position = 0;
    // Only copies are freed one by one; a subquery's kept values are not the state's. The block in
    // `copy_bytes` also stays, for later copies.
    for (int i = 0; state.copies && i < state.count; ++i) {
        ks::dbc::FreeValue(const_cast<DBCVALUE*>(state.values[i]));
    }
    ks_hpfree(state.own);
    state.own = nullptr;
    state.values = nullptr;
    state.count = 0;
    state.copies = false;
}

namespace {

// Room for one more value in the state's own array, which grows by
// doubling: its capacity is the next power of two.
bool MakeRoom(DBCHANDLE queue, PRUNUNIT unit, PredicateState& state) {
    const int count = state.count;
    // No capacity is stored: it follows from `count`. With 5 elements, 5 & 4 is not 0, so the
    // array of 8 has room; with 8, 8 & 7 is 0, so it is full and grows to 16.
    if (state.own != nullptr && (count < 4 || (count & (count - 1)) != 0)) {
        return true;
    }
    const int capacity = count < 4 ? 4 : count * 2;
    auto* grown = static_cast<const DBCVALUE**>(
        DBCRunUnitAllocS(queue, unit, static_cast<KSSIZE_T>(capacity) * sizeof(const DBCVALUE*)));
    if (grown == nullptr) {
        return false;
    }
    std::copy(state.own, state.own + count, grown);
    ks_hpfree(state.own);
    state.own = grown;
    state.values = grown;
    return true;
}

}  // namespace

bool AddDistinctValue(DBCHANDLE queue, PRUNUNIT unit, PredicateState& state,
                      const DBCVALUE& value) {
    if (!MakeRoom(queue, unit, state)) {
        return false;
    }
    PDBCVALUE copy = DBCCopyValueS(queue, DBCRunUnitGetHeapS(queue, unit), &value);
    if (copy == nullptr) {
        return false;
    }
    // One flag covers all elements, so mixing in AddKeptValue would make ClearState free values
    // the state does not own.
    state.copies = true;
    state.own[state.count++] = copy;
    return true;
}

bool AddKeptValue(DBCHANDLE queue, PRUNUNIT unit, PredicateState& state, const DBCVALUE* value) {
    if (!MakeRoom(queue, unit, state)) {
        return false;
    }
    state.own[state.count++] = value;
    return true;
}

void UseKeptValues(PredicateState& state, const DBCVALUE* const* values, int count) {
    // `own` is not set, which keeps ClearState from freeing the subquery's array.
    state.values = values;
    state.count = count;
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
        // For 7, 3, 7 the sorted pairs are (3,1), (7,0), (7,2); place 2 is marked and 7, 3 remain.
        repeated[static_cast<std::size_t>(order[k].second)] = order[k].first == order[k - 1].first;
    }
    int kept = 0;
    for (int i = 0; i < state.count; ++i) {
        if (!repeated[static_cast<std::size_t>(i)]) {
            // Compacts in place: `values` and `own` are the same array here, and `kept` never
            // passes `i`, so no unread element is overwritten.
            state.own[kept++] = state.values[i];
        } else if (state.copies) {
            ks::dbc::FreeValue(const_cast<DBCVALUE*>(state.values[i]));
        }
    }
    state.count = kept;
}

}  // namespace ks::sql::execution
