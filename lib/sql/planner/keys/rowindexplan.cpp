// The choice of a row index for a table no key plan reads.
#include <algorithm>
#include <string_view>

#include "lib/sql/planner/keys/accessplanner.h"

namespace ks::sql::planner {

namespace {

// The plan's reference to `column` of `table`; null when its code reads
// the column nowhere (a pseudo-column over key bytes).
const SQLCOLUMNREF_S* ReferenceTo(const DMQUERYPLAN_S* plan, const DMBASETABLE_S* table,
                                  const DSCOLUMN_S* column) {
    // Walked in place: a join plans this for each of its tables.
    for (auto* node = plan->referencelist != nullptr ? plan->referencelist->first : nullptr;
         node != nullptr; node = node->next) {
        const auto* reference = static_cast<const SQLCOLUMNREF_S*>(node->element);
        if (reference->table == table->handle && reference->column == column) {
            return reference;
        }
    }
    return nullptr;
}

DMROWINDEX_S* NewRowIndex(const Planning& planning, DMACCESSPREDICATE_S* predicate,
                          const SQLCOLUMNREF_S* column) {
    auto* index = planning.New<DMROWINDEX_S>();
    if (index != nullptr) {
        index->predicate = predicate;
        index->column = column;
        index->tested = predicate != nullptr && column == nullptr ? predicate->tested : -1;
    }
    return index;
}

// The equality on a column of the table's one alternative whose value
// tables read before it give; null when there is none.
DMROWINDEX_S* ColumnIndex(const Planning& planning, const DMBASETABLE_S* table) {
    // An index of one alternative's column misses the rows of the others.
    if (ks_lscount(table->searchlist) != 1) {
        return nullptr;
    }
    const auto alternative = Each<std::remove_pointer_t<KSLIST>>(table->searchlist).front();
    for (DMACCESSPREDICATE_S* p : Each<DMACCESSPREDICATE_S>(alternative)) {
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
        return NewRowIndex(planning, p, column);
    }
    return nullptr;
}

// Whether a value of the one key plan comes from the tables before.
bool Joined(const std::vector<DMKEYPLAN_S*>& plans) {
    for (const DMACCESSPREDICATE_S* p : Each<DMACCESSPREDICATE_S>(plans.front()->predicatelist)) {
        if (ks_lscount(p->dependencies) > 0) {
            return true;
        }
    }
    return false;
}

// Whether the tables before give one row at most: each read one record at
// most for a row of those before it (outer queries' tables give many).
bool OneRowBefore(const Planning& planning) {
    return std::all_of(
        planning.known.begin(), planning.known.end(), [&](const DMBASETABLE_S* table) {
            return table->handle != 0 && std::find(planning.single.begin(), planning.single.end(),
                                                   table->handle) != planning.single.end();
        });
}

// Whether the table's first key is unique: a reading of the table in that
// key's order can go on after the record it stopped at.
bool ResumableOrder(const DMBASETABLE_S* table) {
    const DSKEY_S* first = table->table->keys > 0 ? DSKeyAt(table->table, 1) : nullptr;
    return first != nullptr && first->nonunique == 0 && first->components > 0;
}

}  // namespace

bool ReadsOneRecord(const std::vector<DMKEYPLAN_S*>& plans) {
    if (plans.size() != 1 || plans.front()->unique == 0 || plans.front()->value_percentage != 100) {
        return false;
    }
    for (const DMACCESSPREDICATE_S* p : Each<DMACCESSPREDICATE_S>(plans.front()->predicatelist)) {
        if (p->type != DM_PREDICATE_VALUE || p->relation != DM_REL_EQ) {
            return false;
        }
    }
    return true;
}

DMROWINDEX_S* KeyedRowIndexPlan(const Planning& planning, const DMBASETABLE_S* table,
                                const std::vector<DMKEYPLAN_S*>& plans) {
    // Only a named table this statement reads: a temporary table may be
    // filled anew between two reads.
    if (!ReadsOneRecord(plans)) {
        return nullptr;
    }
    if (table->handle != 0) {
        planning.single.push_back(table->handle);
    }
    if (planning.plan == nullptr || table->mode == nullptr ||
        std::string_view(table->mode) != "Select" || table->name == nullptr ||
        table->table == nullptr || !Joined(plans) || OneRowBefore(planning) ||
        !ResumableOrder(table)) {
        return nullptr;
    }
    DMROWINDEX_S* index = ColumnIndex(planning, table);
    // A text read for its forms is found by key in one descent, and its
    // index could hand out no start's row before it is whole, each then
    // compared by the text order again: reading the table into it costs
    // records that never pay.
    if (index == nullptr || index->predicate->textforms) {
        return nullptr;
    }
    index->keyed = 1;
    return index;
}

DMROWINDEX_S* RowIndexPlan(const Planning& planning, const DMBASETABLE_S* table, RowIndexUse use) {
    // Only a table this statement reads.
    if (planning.plan == nullptr || table->mode == nullptr ||
        std::string_view(table->mode) != "Select") {
        return nullptr;
    }
    if (DMROWINDEX_S* index = ColumnIndex(planning, table);
        index != nullptr || use == RowIndexUse::kByColumn) {
        return index;
    }
    // A temporary table may be filled anew between two reads.
    if (table->name == nullptr) {
        return nullptr;
    }
    // An equality every row must pass, between an expression of the table
    // and a value of tables read before it.
    for (DMACCESSPREDICATE_S* p : Each<DMACCESSPREDICATE_S>(table->equalities)) {
        if (p->tested >= 0 && p->predicate >= 0 && ks_lscount(p->dependencies) > 0 &&
            planning.VerifyAccessDependencies(p)) {
            return NewRowIndex(planning, p, nullptr);
        }
    }
    return use == RowIndexUse::kEvery ? NewRowIndex(planning, nullptr, nullptr) : nullptr;
}

}  // namespace ks::sql::planner
