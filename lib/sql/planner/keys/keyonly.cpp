// Key plans whose table needs nothing but the key's bytes.
#include "lib/sql/planner/keys/keyonly.h"

#include <string_view>

#include "lib/datasrc/keyonly.h"

namespace ks::sql::planner {

namespace {

// Whether `predicates` name no column outside key `key` of `table`.
bool PredicatesInKey(KSLIST predicates, const DSTABLE_S& table, int key) {
    for (const DMACCESSPREDICATE_S* p : Each<DMACCESSPREDICATE_S>(predicates)) {
        if (p->column != nullptr && !ks::datasrc::KeyHoldsColumn(table, key, *p->column)) {
            return false;
        }
    }
    return true;
}

// Whether the query reads nothing of `base` but the columns of the one key
// all its key plans read by (the alternatives of an OR test each other's
// predicates on the records they read).
bool NeedsKeyAlone(const DMQUERYPLAN_S* plan, const DMBASETABLE_S& base) {
    if (base.table == nullptr || base.mode == nullptr || std::string_view(base.mode) != "Select" ||
        base.rowindex != nullptr || base.accesslist == nullptr ||
        ks_lscount(base.accesslist) == 0) {
        return false;
    }
    const int key = Each<DMKEYPLAN_S>(base.accesslist).front()->ikey;
    for (const DMKEYPLAN_S* keyplan : Each<DMKEYPLAN_S>(base.accesslist)) {
        if (keyplan->ikey != key || !PredicatesInKey(keyplan->predicatelist, *base.table, key) ||
            !PredicatesInKey(keyplan->filterlist, *base.table, key)) {
            return false;
        }
    }
    for (const SQLCOLUMNREF_S* reference : Each<SQLCOLUMNREF_S>(plan->referencelist)) {
        if (reference->table == base.handle &&
            (reference->column == nullptr ||
             !ks::datasrc::KeyHoldsColumn(*base.table, key, *reference->column))) {
            return false;
        }
    }
    return true;
}

void MarkTree(const DMQUERYPLAN_S* plan, const DMTABLE_S* table) {
    if (table == nullptr) {
        return;
    }
    const DMBASETABLE_S* base = nullptr;
    switch (table->type) {
        case DM_TABLE_BASE:
            base = &table->table.base;
            break;
        case DM_TABLE_JOINED:
            for (const DMTABLE_S* entry : Each<DMTABLE_S>(table->table.joined.tablelist)) {
                MarkTree(plan, entry);
            }
            return;
        default:
            MarkTree(plan, table->table.outer.unit);
            base = table->table.outer.base;
            break;
    }
    if (base != nullptr && NeedsKeyAlone(plan, *base)) {
        for (DMKEYPLAN_S* keyplan : Each<DMKEYPLAN_S>(base->accesslist)) {
            keyplan->keyonly = 1;
        }
    }
}

}  // namespace

void MarkKeyOnlyReads(const DMQUERYPLAN_S* plan) {
    if (plan != nullptr && plan->innerreads == 0) {
        MarkTree(plan, plan->table);
    }
}

}  // namespace ks::sql::planner
