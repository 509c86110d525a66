// The access plan of a query plan: the known tables, then each join group
// in order, its tables in their reading order, each with its key plans.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/dbclist.h"
#include "lib/sql/planner/keys/accessplanner.h"
#include "lib/sql/planner/keys/keyonly.h"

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
            for (DMBASETABLE_S* table : Each<DMBASETABLE_S>(p->tablelist)) {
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
    for (const DMCONJUNCT_S* conjunct : Each<DMCONJUNCT_S>(plan->conjunctlist)) {
        if (std::find(attached.begin(), attached.end(), conjunct) != attached.end()) {
            continue;
        }
        const auto tables = Each<DMBASETABLE_S>(conjunct->tables);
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

// The WHERE terms `entry` tests that read its table alone: its row index
// keeps only the rows that pass them.
void FilterRowIndex(const Planning& planning, DMTABLE_S* entry) {
    DMROWINDEX_S* index = entry->table.base.rowindex;
    for (DMCONJUNCT_S* conjunct : Each<DMCONJUNCT_S>(entry->conjuncts)) {
        const auto tables = Each<DMBASETABLE_S>(conjunct->tables);
        if (tables.size() != 1 || !Same(tables.front(), &entry->table.base)) {
            continue;
        }
        if (index->filters == nullptr && (index->filters = planning.List()) == nullptr) {
            return;
        }
        planning.Append(index->filters, conjunct);
    }
}

// The tables an entry of a join list reads.
int TablesOf(const DMTABLE_S* entry) {
    if (entry->type == DM_TABLE_JOINED) {
        int tables = 0;
        for (const DMTABLE_S* member : Each<DMTABLE_S>(entry->table.joined.tablelist)) {
            tables += TablesOf(member);
        }
        return tables;
    }
    return entry->type == DM_TABLE_OUTER && entry->table.outer.unit != nullptr
               ? TablesOf(entry->table.outer.unit)
               : 1;
}

// The entries at the end of `list` that read the last `tables` tables; 0
// where no run of whole entries reads exactly that many.
int EntriesReading(KSLIST list, int tables) {
    const std::vector<DMTABLE_S*> entries = Elements<DMTABLE_S>(list);
    int entries_count = 0;
    for (auto it = entries.rbegin(); it != entries.rend() && tables > 0; ++it) {
        tables -= TablesOf(*it);
        ++entries_count;
    }
    return tables == 0 ? entries_count : 0;
}

// The entries of the join groups [`at`, `end`) in reading order, appended
// to `list`. `unit`: the group whose span these groups are, read as a unit
// (their entries no longer name it as leader); null at the top, where the
// WHERE terms are attached.
class GroupPlanner {
  public:
    GroupPlanner(Planning& planning, DMQUERYPLAN_S* plan)
        : planning_(planning), plan_(plan), groups_(Elements<DMJOIN_S>(plan->leftjoinlist)) {}

    void Plan(std::size_t at, std::size_t end, KSLIST list, const DMJOIN_S* unit) {
        while (at < end) {
            DMJOIN_S* group = groups_[at++];
            const std::vector<DMBASETABLE_S*> order =
                GetTableSequence(planning_, Elements<DMBASETABLE_S>(group->tablelist));
            if (group->type == DM_GROUP_PLAIN) {
                Plain(order, list, unit == nullptr);
            } else if (group->unit >= 0) {
                at = Unit(group, at, end, order, list, unit);
            } else if (!order.empty()) {
                Outer(group, order.front(), list, unit);
            }
        }
    }

  private:
    void Plain(const std::vector<DMBASETABLE_S*>& order, KSLIST list, bool top) {
        for (DMBASETABLE_S* table : order) {
            DMTABLE_S* entry = NewEntry(planning_, DM_TABLE_BASE);
            if (entry == nullptr) {
                continue;
            }
            entry->table.base = *table;
            // A member of the top join list after another is read once
            // per row of those before it.
            DetermineTablePlan(planning_, &entry->table.base, 0,
                               !top                   ? RowIndexUse::kByColumn
                               : ks_lscount(list) > 0 ? RowIndexUse::kEvery
                                                      : RowIndexUse::kEquality);
            planning_.known.push_back(table);
            if (top) {
                AttachConjuncts(planning_, plan_, entry, attached_);
                if (entry->table.base.rowindex != nullptr) {
                    FilterRowIndex(planning_, entry);
                }
            }
            planning_.Append(list, entry);
        }
    }

    DMTABLE_S* Outer(DMJOIN_S* group, DMBASETABLE_S* base, KSLIST list, const DMJOIN_S* unit) {
        DMTABLE_S* entry = NewEntry(planning_, DM_TABLE_OUTER);
        if (entry == nullptr) {
            return nullptr;
        }
        SetOuterGroup(entry, group, base);
        entry->table.outer.rows = group->rows;
        // The side a RIGHT or FULL entry joins counted in entries, a unit
        // being one.
        entry->table.outer.preserved = EntriesReading(list, group->preserved);
        if (unit != nullptr && group->leader == unit) {
            entry->table.outer.leader = nullptr;
        }
        if (group->unit < 0) {
            // An inner join's table has no null row and no pass of its
            // own: it is read as a member after another is.
            DetermineTablePlan(
                planning_, base, 0,
                group->type == DM_JOIN_INNER ? RowIndexUse::kEvery : RowIndexUse::kByColumn);
            planning_.known.push_back(base);
        }
        planning_.Append(list, entry);
        return entry;
    }

    // The unit `group` leads: one entry whose join list holds its table and
    // the groups of its span; the index of the group behind them.
    std::size_t Unit(DMJOIN_S* group, std::size_t at, std::size_t end,
                     const std::vector<DMBASETABLE_S*>& order, KSLIST list,
                     const DMJOIN_S* enclosing) {
        std::size_t behind = at;
        for (int left = group->span; behind < end && left > 0; ++behind) {
            left -= ks_lscount(groups_[behind]->tablelist) > 0 ? 1 : 0;
        }
        DMTABLE_S* joined = NewEntry(planning_, DM_TABLE_JOINED);
        KSLIST members = planning_.List();
        if (order.empty() || joined == nullptr || members == nullptr) {
            return behind;
        }
        DMTABLE_S* entry = Outer(group, order.front(), list, enclosing);
        if (entry == nullptr) {
            return behind;
        }
        entry->table.outer.span = 0;
        entry->table.outer.unit = joined;
        joined->table.joined.tablelist = members;
        joined->table.joined.current = group->unit;
        Plain(order, members, false);
        Plan(at, behind, members, group);
        return behind;
    }

    Planning& planning_;
    DMQUERYPLAN_S* plan_;
    std::vector<DMJOIN_S*> groups_;
    std::vector<const DMCONJUNCT_S*> attached_;
};

void JoinedTable(Planning& planning, DMQUERYPLAN_S* plan) {
    KSLIST list = planning.List();
    if (list == nullptr) {
        return;
    }
    GroupPlanner groups(planning, plan);
    groups.Plan(0, ks_lscount(plan->leftjoinlist), list, nullptr);
    plan->table->table.joined.tablelist = list;
}

}  // namespace

bool Planning::Known(const DMBASETABLE_S* table) const {
    return std::any_of(known.begin(), known.end(),
                       [&](const DMBASETABLE_S* k) { return Same(k, table); });
}

bool Planning::VerifyAccessDependencies(const DMACCESSPREDICATE_S* predicate) const {
    for (const DMBASETABLE_S* table : Each<DMBASETABLE_S>(predicate->dependencies)) {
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
    Planning planning{queue, heap, {}, plan, {}};
    AppendOuterTables(planning, plan);
    if (plan->table->type == DM_TABLE_BASE) {
        // A key that delivers the ORDER BY is the only one the table may be read by.
        DetermineTablePlan(planning, &plan->table->table.base, plan->table->accesskey);
    } else if (plan->table->type == DM_TABLE_JOINED) {
        JoinedTable(planning, plan);
    }
    MarkKeyOnlyReads(plan);
}

}  // namespace ks::sql::planner
