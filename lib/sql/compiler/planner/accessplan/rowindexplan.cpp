// The choice of a row index for a table no key plan reads.
#include <string_view>

#include "lib/sql/compiler/planner/accessplan/accessplanner.h"

namespace ks::sql::planner {

namespace {

// The plan's reference to `column` of `table`; null when its code reads
// the column nowhere (a pseudo-column over key bytes).
const SQLCOLUMNREF_S* ReferenceTo(const DMQUERYPLAN_S* plan, const DMBASETABLE_S* table,
                                  const DSCOLUMN_S* column) {
    for (const SQLCOLUMNREF_S* reference : Elements<SQLCOLUMNREF_S>(plan->referencelist)) {
        if (reference->table == table->handle && reference->column == column) {
            return reference;
        }
    }
    return nullptr;
}

}  // namespace

DMROWINDEX_S* RowIndexPlan(const Planning& planning, const DMBASETABLE_S* table) {
    // Only a table this statement reads, restricted by one alternative: an
    // index of one alternative's column misses the rows of the others.
    if (planning.plan == nullptr || table->mode == nullptr ||
        std::string_view(table->mode) != "Select" || ks_lscount(table->searchlist) != 1) {
        return nullptr;
    }
    const auto alternative = Elements<std::remove_pointer_t<KSLIST>>(table->searchlist).front();
    for (DMACCESSPREDICATE_S* p : Elements<DMACCESSPREDICATE_S>(alternative)) {
        // A value that depends on nothing is the same on every read: the
        // table is then read once per row of the tables before it, which
        // a filter serves as well.
        if (p->type != DM_PREDICATE_VALUE || p->relation != DM_REL_EQ || p->predicate < 0 ||
            ks_lscount(p->dependencies) == 0 || !planning.VerifyAccessDependencies(p)) {
            continue;
        }
        const SQLCOLUMNREF_S* column = ReferenceTo(planning.plan, table, p->column);
        if (column == nullptr) {
            continue;
        }
        auto* index = planning.New<DMROWINDEX_S>();
        if (index != nullptr) {
            index->predicate = p;
            index->column = column;
        }
        return index;
    }
    return nullptr;
}

}  // namespace ks::sql::planner
