// The run-unit state of one access predicate while a key plan reads: the
// value in use and, for a list of values or a subquery's rows, the distinct
// values to take in turn and the one in use. It lives in the run unit's heap, reached through the
// predicate's `current` cell, so each execution has its own.
#pragma once

#include <cstddef>

#include "lib/dbc/datatypes/value_types.h"
#include "lib/dbc/messages/types.h"
#include "lib/sql/machine/machine.h"
#include "lib/sql/planner/planner.h"

namespace ks::sql::execution {

struct PredicateState {
    bool has_value;         // `value` holds the current key value
    const DBCVALUE* value;  // `copy` or one of `values`; null: the null value
    // The state's copy of a value it computed, its characters or bytes in
    // `copy_bytes` (the run unit's heap), which serve every later copy they
    // have room for: a key read once per outer row copies without taking
    // memory each time.
    DBCVALUE copy;
    KSBYTE_T* copy_bytes;
    std::size_t copy_room;
    int position;                   // element of `values` in use, from 1
    const DBCVALUE* const* values;  // the distinct values in their first order; null: not made
    int count;                      // elements of `values`
    bool negative_zero;             // a zero is sought as its negative zero
    // `values` where the state made the array itself (else it is the
    // subquery's own); null: not made.
    const DBCVALUE** own;
    // The elements are copies of the state's own (a list's values), else the
    // subquery's kept values, which stay until the run unit's heap is reset.
    bool copies;
    // A text read for all its forms (keyforms.cpp): the region of the forms
    // in reading, from 1 (0: none yet), and the bytes its records begin with;
    // whether the key holds the text in one form alone, which is then read
    // as the only region.
    int forms_region;
    int forms_prefix;
    bool forms_one;
};

// StateOf where the state is not made yet, or the cell lies outside the
// data area ("HY000").
PredicateState* NewStateOf(DBCHANDLE queue, PRUNUNIT unit, const DMACCESSPREDICATE_S* p,
                           bool create);
// The state of `p`; made on first use when `create`, else null until then.
// A key read asks for it several times a record: a state made answers
// without a call.
inline PredicateState* StateOf(DBCHANDLE queue, PRUNUNIT unit, const DMACCESSPREDICATE_S* p,
                               bool create) {
    const auto* cell =
        static_cast<const DBCEXECINTPTR*>(ks::sql::machine::DataAddress(unit, p->current));
    if (cell != nullptr && cell->p != nullptr) {
        return static_cast<PredicateState*>(cell->p);
    }
    return NewStateOf(queue, unit, p, create);
}
// The current key value of `p`, or null when none has been computed.
const DBCVALUE* CurrentValue(const PredicateState* state);
// Replaces the current value by a copy of `value` (null: the null value);
// false when memory runs out.
bool SetCurrentValue(DBCHANDLE queue, PRUNUNIT unit, PredicateState& state, const DBCVALUE* value);
// Makes element `index` of the distinct values the current value, without
// a copy of it.
void UseDistinctValue(PredicateState& state, int index);
// Forgets the current value and the distinct values.
void ClearState(DBCHANDLE queue, PredicateState& state);
// Keeps `value` as the next distinct value of the state, a copy in the run
// unit's heap; false when memory runs out. Every value of a state is a copy,
// or none is.
bool AddDistinctValue(DBCHANDLE queue, PRUNUNIT unit, PredicateState& state, const DBCVALUE& value);
// The same without a copy: `value` is a subquery's kept value.
bool AddKeptValue(DBCHANDLE queue, PRUNUNIT unit, PredicateState& state, const DBCVALUE* value);
// Makes a subquery's kept values, distinct by the key's comparison, the
// distinct values of the state as they are, array and all.
void UseKeptValues(PredicateState& state, const DBCVALUE* const* values, int count);
// Drops each value equal to one before it, keeping the first order; every
// value of the state is an integer, added by one of the Add functions.
void DropRepeatedIntegers(PredicateState& state);

}  // namespace ks::sql::execution
