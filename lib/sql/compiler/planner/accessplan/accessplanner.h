// The access planner: the reading order of each join group and the key plans
// of every table, chosen once per statement from the tables' keys and the
// access predicates whose values are known when the table is read.
#pragma once

#include <vector>

#include "lib/base/heap.h"
#include "lib/sql/compiler/planner/records/keyplan.h"
#include "lib/sql/compiler/planner/records/rowindex.h"
#include "lib/sql/compiler/planner/records/tabletree.h"

namespace ks::sql::planner {

// One planning: where records go, and the tables whose current rows are
// known (enclosing queries, tables placed so far).
struct Planning {
    DBCHANDLE queue;
    KSHEAP heap;
    std::vector<const DMBASETABLE_S*> known;
    const DMQUERYPLAN_S* plan = nullptr;  // the plan planned

    bool Known(const DMBASETABLE_S* table) const;
    // Whether every table the predicate depends on is known.
    bool Satisfied(const DMACCESSPREDICATE_S* predicate) const;
    // A zeroed record, or null.
    void* Allocate(std::size_t size) const;
    template <typename T>
    T* New() const {
        return static_cast<T*>(Allocate(sizeof(T)));
    }
    KSLIST List() const;
    void Append(KSLIST list, void* element) const;
};

// The elements of a list, in order.
template <typename T>
std::vector<T*> Elements(KSLIST list) {
    std::vector<T*> items;
    for (auto* node = list != nullptr ? list->first : nullptr; node != nullptr; node = node->next) {
        items.push_back(static_cast<T*>(node->element));
    }
    return items;
}

// Whether a predicate may position a read of `key` of `table`: its value is
// known, and a range only where the key sorts as the column's values do.
bool Usable(const Planning& planning, const DMACCESSPREDICATE_S* predicate,
            const DSTABLE_S* table, const DSKEY_S* key);

// The segments of a key that the usable predicates of one alternative cover.
struct Coverage {
    const Planning& planning;
    const std::vector<DMACCESSPREDICATE_S*>& predicates;  // the alternative's usable ones
    std::vector<DMKEYVALUECANDIDATES_S*> segments;
    std::vector<DMACCESSPREDICATE_S*> starting;  // predicates that start at a segment

    // Covers `length` bytes from `offset`; the bytes covered, gaps included.
    DBCLEN Cover(DBCLEN offset, DBCLEN length);

  private:
    DMACCESSPREDICATE_S* AtOffset(DBCLEN offset, DBCLEN length) const;
    DMACCESSPREDICATE_S* Gap(DBCLEN offset, DBCLEN length) const;
    std::vector<DMACCESSPREDICATE_S*> SameBytes(const DMACCESSPREDICATE_S* picked) const;
};

// The key plan of key `ikey` of `table` for one alternative; null when no
// predicate reaches the key.
DMKEYPLAN_S* DetermineKeyPlan(const Planning& planning, const DMBASETABLE_S* table, int ikey,
                              KSLIST alternative);
// The best key plan of each alternative; empty when some alternative has
// none (the table is read sequentially). `onlykey` (not 0) restricts the
// keys tried to that one.
std::vector<DMKEYPLAN_S*> TableKeyPlans(const Planning& planning, const DMBASETABLE_S* table,
                                        int onlykey);
// The index of the rows of a table that no key plan reads, by a column an
// equality compares with a value of a table read before (its only
// alternative); null when there is no such column.
DMROWINDEX_S* RowIndexPlan(const Planning& planning, const DMBASETABLE_S* table);
// Writes the table's access list, unless it is read sequentially or known;
// without a key plan, its row index.
void DetermineTablePlan(const Planning& planning, DMBASETABLE_S* table, int onlykey = 0);

// The reading order of a join group's tables (given in FROM order).
std::vector<DMBASETABLE_S*> GetTableSequence(Planning& planning,
                                             const std::vector<DMBASETABLE_S*>& tables);

void CreateAccessPlan(DBCHANDLE queue, KSHEAP heap, DMQUERYPLAN_S* plan);

}  // namespace ks::sql::planner
