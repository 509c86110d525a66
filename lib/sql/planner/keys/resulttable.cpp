// The result of a plan: its column array and the table tree the row fetcher
// reads it through.
#include "lib/sql/planner/keys/temptable.h"

namespace ks::sql::planner {

namespace {

DMTABLE_S* NewTable(const Compile& c, int type) {
    auto* table = c.New<DMTABLE_S>();
    if (table != nullptr) {
        table->type = type;
        table->filter = -1;
    }
    return table;
}

}  // namespace

// Columns are numbered from 1, so the array has one slot more than there are columns: 3 columns
// and 2 extra ones take 6 slots, of which 1 to 5 are filled. If the allocation fails,
// `columnarray` is left as it was.
void CreateQueryColumnArray(const Compile& c, DMQUERYPLAN_S* plan) {
    const int count = plan->columns + plan->extracolumns;
    auto** array = static_cast<RESULTCOLUMN**>(
        c.Allocate(sizeof(RESULTCOLUMN*) * static_cast<std::size_t>(count + 1)));
    if (array == nullptr) {
        return;
    }
    for (int i = 1; i <= count; ++i) {
        array[i] = DMQueryColumnAt(plan, i);
    }
    plan->columnarray = array;
}

// Gives a base table for at most one join group holding at most one table, otherwise a joined one:
// a single group of two tables is already joined.
DMTABLE_S* CreateResultTable(const Compile& c, const DMQUERYPLAN_S* plan) {
    const auto* only = compiler::FirstOf<DMJOIN_S>(plan->leftjoinlist);
    if (ks_lscount(plan->leftjoinlist) <= 1 &&
        (only == nullptr || ks_lscount(only->tablelist) <= 1)) {
        DMTABLE_S* table = NewTable(c, DM_TABLE_BASE);
        const auto* base = only != nullptr ? compiler::FirstOf<DMBASETABLE_S>(only->tablelist)
                                           : compiler::FirstOf<DMBASETABLE_S>(plan->tablelist);
        if (table != nullptr && base != nullptr) {
            // The record is copied, so key plans that CreateAccessPlan later sets here do not
            // reach the plan's own table list.
            table->table.base = *base;
        }
        return table;
    }
    DMTABLE_S* joined = NewTable(c, DM_TABLE_JOINED);
    if (joined == nullptr) {
        return nullptr;
    }
    joined->table.joined.tablelist = c.List();
    joined->table.joined.current = c.Cell();
    compiler::ForEach<DMJOIN_S>(plan->leftjoinlist, [&](DMJOIN_S* group) {
        if (group->type == DM_GROUP_PLAIN) {
            compiler::ForEach<DMBASETABLE_S>(group->tablelist, [&](DMBASETABLE_S* base) {
                if (DMTABLE_S* entry = NewTable(c, DM_TABLE_BASE)) {
                    entry->table.base = *base;
                    c.Append(joined->table.joined.tablelist, entry);
                }
            });
            // Leaves only the lambda; the next group follows.
            return;
        }
        DMTABLE_S* entry = NewTable(c, DM_TABLE_OUTER);
        if (entry == nullptr) {
            return;
        }
        SetOuterGroup(entry, group, compiler::FirstOf<DMBASETABLE_S>(group->tablelist));
        entry->table.outer.rows = c.Cell();
        // The group shares the entry's cell because JoinedTable later replaces this list with new
        // entries, which take `rows` from the group.
        group->rows = entry->table.outer.rows;
        c.Append(joined->table.joined.tablelist, entry);
    });
    return joined;
}

void CreateQueryResult(const Compile& c, DMQUERYPLAN_S* plan) {
    CreateQueryColumnArray(c, plan);
    if (plan->table == nullptr) {
        plan->table = CreateResultTable(c, plan);
        if (plan->table != nullptr) {
            plan->table->filter = plan->where;
            // For a base table, CreateAccessPlan passes this on as the one key allowed; 0 leaves
            // the choice open.
            plan->table->accesskey = plan->orderkey;
        }
    } else if (plan->dependent != nullptr) {
        // A stage made the tree before HAVING was compiled into `where`.
        plan->table->filter = plan->where;
    }
}

}  // namespace ks::sql::planner
