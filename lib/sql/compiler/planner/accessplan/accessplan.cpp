// The access plan of a query plan: the known tables, then each join group
// in order, its tables in their reading order, each with its key plans.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "lib/dbc/dbcheap.h"
#include "lib/dbc/dbclist.h"
#include "lib/sql/compiler/planner/accessplan/accessplanner.h"

namespace ks::sql::planner {

namespace {

// Tables count as the same when they share their handle cell: the table
// tree holds copies of the plan's table records.
bool Same(const DMBASETABLE_S* left, const DMBASETABLE_S* right) {
    return left == right || (left->handle != 0 && left->handle == right->handle);
}

// The tables of the enclosing queries and of their dependent plans.
void AppendOuterTables(Planning& planning, const DMQUERYPLAN_S* plan) {
    for (const DMQUERYPLAN_S* outer = plan->outer; outer != nullptr; outer = outer->outer) {
        for (const DMQUERYPLAN_S* p = outer; p != nullptr; p = p->dependent) {
            for (DMBASETABLE_S* table : Elements<DMBASETABLE_S>(p->tablelist)) {
                planning.known.push_back(table);
            }
        }
    }
}

DMTABLE_S* NewEntry(const Planning& planning, int type) {
    auto* entry = planning.New<DMTABLE_S>();
    if (entry != nullptr) {
        entry->type = type;
        entry->filter = -1;
    }
    return entry;
}

// Gives `entry` the WHERE terms whose tables are all bound once its row is
// read; each term goes to the first member that binds its last table.
void AttachConjuncts(Planning& planning, const DMQUERYPLAN_S* plan, DMTABLE_S* entry,
                     std::vector<const DMCONJUNCT_S*>& attached) {
    for (const DMCONJUNCT_S* conjunct : Elements<DMCONJUNCT_S>(plan->conjunctlist)) {
        if (std::find(attached.begin(), attached.end(), conjunct) != attached.end()) {
            continue;
        }
        const auto tables = Elements<DMBASETABLE_S>(conjunct->tables);
        if (!std::all_of(tables.begin(), tables.end(),
                         [&](const DMBASETABLE_S* t) { return planning.Known(t); })) {
            continue;
        }
        if (entry->conjuncts == nullptr && (entry->conjuncts = planning.List()) == nullptr) {
            return;
        }
        planning.Append(entry->conjuncts, const_cast<DMCONJUNCT_S*>(conjunct));
        attached.push_back(conjunct);
    }
}

void JoinedTable(Planning& planning, DMQUERYPLAN_S* plan) {
    std::vector<const DMCONJUNCT_S*> attached;
    KSLIST list = planning.List();
    if (list == nullptr) {
        return;
    }
    for (DMJOIN_S* group : Elements<DMJOIN_S>(plan->leftjoinlist)) {
        const std::vector<DMBASETABLE_S*> order =
            GetTableSequence(planning, Elements<DMBASETABLE_S>(group->tablelist));
        if (group->type != DM_GROUP_PLAIN) {
            DMTABLE_S* entry = NewEntry(planning, DM_TABLE_OUTER);
            if (entry == nullptr || order.empty()) {
                continue;
            }
            SetOuterGroup(entry, group, order.front());
            entry->table.outer.rows = group->rows;
            DetermineTablePlan(planning, order.front());
            planning.known.push_back(order.front());
            planning.Append(list, entry);
            continue;
        }
        for (DMBASETABLE_S* table : order) {
            DMTABLE_S* entry = NewEntry(planning, DM_TABLE_BASE);
            if (entry == nullptr) {
                continue;
            }
            entry->table.base = *table;
            DetermineTablePlan(planning, &entry->table.base);
            planning.known.push_back(table);
            AttachConjuncts(planning, plan, entry, attached);
            planning.Append(list, entry);
        }
    }
    plan->table->table.joined.tablelist = list;
}

}  // namespace

bool Planning::Known(const DMBASETABLE_S* table) const {
    return std::any_of(known.begin(), known.end(),
                       [&](const DMBASETABLE_S* k) { return Same(k, table); });
}

bool Planning::VerifyAccessDependencies(const DMACCESSPREDICATE_S* predicate) const {
    for (const DMBASETABLE_S* table : Elements<DMBASETABLE_S>(predicate->dependencies)) {
        if (!Known(table)) {
            return false;
        }
    }
    return true;
}

void* Planning::Allocate(std::size_t size) const {
    void* block = DBCAllocS(queue, heap, static_cast<KSSIZE_T>(size));
    if (block != nullptr) {
        std::memset(block, 0, size);
    }
    return block;
}

KSLIST Planning::List() const {
    return DBCCreateListS(queue, heap);
}

void Planning::Append(KSLIST list, void* element) const {
    DBCAppendListS(queue, list, element);
}

void CreateAccessPlan(DBCHANDLE queue, KSHEAP heap, DMQUERYPLAN_S* plan) {
    if (plan->table == nullptr) {
        return;
    }
    Planning planning{queue, heap, {}, plan};
    AppendOuterTables(planning, plan);
    if (plan->table->type == DM_TABLE_BASE) {
        // A key that delivers the ORDER BY is the only one the table may be read by.
        DetermineTablePlan(planning, &plan->table->table.base, plan->table->accesskey);
    } else if (plan->table->type == DM_TABLE_JOINED) {
        JoinedTable(planning, plan);
    }
}

}  // namespace ks::sql::planner
