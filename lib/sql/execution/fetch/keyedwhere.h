// The WHERE a lone table's records are tested with after its key plan read
// them: the terms the plans' lookups do not guarantee. A term stands for
// itself only where the table is read by key plans alone (no row index),
// each of which compares every record it reads as the term would (the
// access predicate's `exactterm`), so every record read satisfies it.
#pragma once

#include "lib/dbc/messages/types.h"
#include "lib/sql/machine/machine.h"
#include "lib/sql/planner/planner.h"

namespace ks::sql::execution {

struct RootCondition {
    DBCLEN block = -1;  // the one block to test, -1 for none
    // Several terms left: each one not guaranteed is tested in WHERE order.
    const DMKEYEDWHERE_S* terms = nullptr;
    // The block (or the terms) is the table's WHERE or what is left of it,
    // tested after each record the key plan reads.
    bool follows = false;
};

// Whether `plan` reads only records on which `term` holds: an access
// predicate of the term's own positions the leading run of equal key
// components, where each record read is compared with the value in use, or
// bounds the range component after that run, whose bounds every record
// read is tested against.
bool KeyPlanGuarantees(const DMKEYPLAN_S& plan, const DMPREDICATE_S* term);
// Whether each of `plans` (a table's records read through them alone)
// guarantees `term`; false for none.
bool EveryPlanGuarantees(KSLIST plans, const DMPREDICATE_S* term);

// The condition of the lone base table `root` whose filter is `keyed`'s
// whole WHERE: at the first fetch each term is marked by whether the key
// plan guarantees it; the later fetches read the marks.
RootCondition KeyedCondition(DMKEYEDWHERE_S& keyed, const DMTABLE_S& root, bool first_fetch);

// Whether the current row passes the condition; false on an error.
bool PassesCondition(DBCHANDLE queue, PRUNUNIT unit, const RootCondition& condition);

}  // namespace ks::sql::execution
