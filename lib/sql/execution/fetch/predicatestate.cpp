// The run-unit state of access predicates.
#include "lib/sql/execution/fetch/predicatestate.h"

#include <new>

#include "lib/dbc/msgqueue.h"
#include "lib/dbc/value.h"

namespace ks::sql::execution {

namespace {

const DBCVALUE kNullValue{};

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
    if (state.value != nullptr) {
        ks::dbc::FreeValue(state.value);
        state.value = nullptr;
    }
    state.has_value = true;
    if (value == nullptr || value->type == DBC_VALUE_NULL) {
        return true;
    }
    state.value = DBCCopyValueS(queue, DBCRunUnitGetHeapS(queue, unit), value);
    return state.value != nullptr;
}

void ClearState(DBCHANDLE queue, PredicateState& state) {
    if (state.value != nullptr) {
        ks::dbc::FreeValue(state.value);
        state.value = nullptr;
    }
    state.has_value = false;
    state.position = 0;
    if (state.collection != nullptr) {
        DBCDestroyValueCollectionS(queue, state.collection);
        state.collection = nullptr;
    }
}

}  // namespace ks::sql::execution
