// The DISTINCT and ORDER BY stage: the plan's rows are written into a
// temporary table by a dependent plan and read back through its keys; the
// reading plan of a UNION reads its members' rows the same way.
#include "lib/sql/machine/emitters.h"
#include "lib/sql/planner/keys/temptable.h"

namespace ks::sql::planner {

namespace {

constexpr const char* kDistinctOrderColumn =
    "Column in ORDER BY clause must be a result column under SELECT DISTINCT  ";

// Under DISTINCT every sorted column must be selected: rows that differ
// only in an unselected column are one row.
bool VerifyDistinctOrder(const Compile& c, const DMQUERYPLAN_S* plan) {
    bool valid = true;
    if (plan->all == 0) {
        compiler::ForEach<DMSORTCOLUMN_S>(plan->order, [&](DMSORTCOLUMN_S* sort) {
            valid = valid && sort->icolumn <= plan->columns;
        });
    }
    if (!valid) {
        c.Error(kDistinctOrderColumn);
    }
    return valid;
}

// Bytes of the visible columns of a temporary row, indicators included.
DBCLEN VisibleLength(const DSTABLE_S* table, int columns) {
    const DSCOLUMN_S* last = columns > 0 ? DSColumnAt(table, columns) : nullptr;
    return last != nullptr ? last->offset + last->length : 0;
}

// Every column of the plan reads its temporary column.
void ReferenceTempColumns(const Compile& c, DMQUERYPLAN_S* plan, const DMBASETABLE_S* base) {
    for (int i = 1; i <= plan->columns + plan->extracolumns; ++i) {
        RESULTCOLUMN* column = DMQueryColumnAt(plan, i);
        column->base.expression = compiler::CreateColumnReference(
            c, plan, base, DSColumnAt(base->table, i), &column->base.reference);
        SQLGenerateStopS(c.queue, c.code());
    }
}

// The union's table: a non-unique key over the whole row when some UNION
// removes duplicates, then the key of its ORDER BY.
void CreateUnionTempTable(const Compile& c, DMQUERYPLAN_S* plan) {
    DMBASETABLE_S* base = CreateTempTable(c, plan);
    if (base == nullptr) {
        return;
    }
    std::vector<std::string> keys;
    if (plan->all == 0) {
        plan->distinctkey = CreateRowKey(c, base, TempRecordLength(base->table), keys);
    }
    if (plan->order != nullptr) {
        plan->orderkey = CreateOrderKey(c, base, plan->order, keys);
    }
    SetTempTableAttributes(c, base, keys);
    ReferenceTempColumns(c, plan, base);
    ReadThrough(c, plan, base);
}

// The plan that writes the rows: the plan as it was, without ORDER BY and
// DISTINCT, its hidden columns ordinary ones.
DMQUERYPLAN_S* DependentPlan(const Compile& c, const DMQUERYPLAN_S* plan) {
    DMQUERYPLAN_S* dependent = CopyAsDependent(c, plan);
    if (dependent != nullptr) {
        dependent->columns += dependent->extracolumns;
        dependent->extracolumns = 0;
        dependent->temporary = plan->dependent != nullptr ? 1 : 0;
        // A grouped plan keeps finding its groups by their key.
        dependent->groupkey = plan->groupkey;
    }
    return dependent;
}

// The plan becomes the reader of an empty table: copies of its columns.
bool BecomeReader(const Compile& c, DMQUERYPLAN_S* plan, const DMQUERYPLAN_S* dependent) {
    plan->columntable = c.Table(compiler::kColumnTableSize);
    if (!ClearForReading(c, plan) || plan->columntable == nullptr) {
        return false;
    }
    plan->group = nullptr;
    for (int i = 1; i <= dependent->columns; ++i) {
        auto* copy = c.New<RESULTCOLUMN>();
        if (copy == nullptr) {
            return false;
        }
        *copy = *DMQueryColumnAt(dependent, i);
        copy->base.source = DM_SOURCE_EXPRESSION;
        copy->base.reference = nullptr;
        copy->base.column = nullptr;
        ks_tbput(plan->columntable, i, copy);
    }
    return true;
}

}  // namespace

void ReadThrough(const Compile& c, DMQUERYPLAN_S* plan, DMBASETABLE_S* base) {
    c.Append(plan->tablelist, base);
    if (auto* group = compiler::FirstOf<DMJOIN_S>(plan->leftjoinlist)) {
        c.Append(group->tablelist, base);
    }
    plan->table = c.New<DMTABLE_S>();
    if (plan->table != nullptr) {
        plan->table->type = DM_TABLE_BASE;
        plan->table->filter = -1;
        plan->table->accesskey = plan->orderkey;
        plan->table->table.base = *base;
    }
}

DMQUERYPLAN_S* CopyAsDependent(const Compile& c, const DMQUERYPLAN_S* plan) {
    auto* dependent = c.New<DMQUERYPLAN_S>();
    if (dependent == nullptr) {
        return nullptr;
    }
    *dependent = *plan;
    dependent->executed = c.Cell();
    dependent->all = 1;
    dependent->order = nullptr;
    dependent->distinctkey = 0;
    dependent->orderkey = 0;
    dependent->groupkey = 0;
    dependent->table = nullptr;
    dependent->columnarray = nullptr;
    return dependent;
}

bool ClearForReading(const Compile& c, DMQUERYPLAN_S* plan) {
    auto* group = c.New<DMJOIN_S>();
    if (group == nullptr) {
        return false;
    }
    group->type = DM_GROUP_PLAIN;
    group->tablelist = c.List();
    group->on = -1;
    group->unit = -1;
    plan->where = -1;
    plan->keyedwhere = nullptr;  // the dependent plan tests the WHERE
    plan->having = -1;
    plan->setfunctionlist = c.List();
    plan->tablelist = c.List();
    plan->leftjoinlist = c.List();
    c.Append(plan->leftjoinlist, group);
    plan->referencelist = c.List();
    plan->table = nullptr;
    return true;
}

void DistinctOrderTempTable(const Compile& c, DMQUERYPLAN_S* plan) {
    if (plan == nullptr || !VerifyDistinctOrder(c, plan)) {
        return;
    }
    if (ks_lscount(plan->tablelist) == 0) {
        CreateUnionTempTable(c, plan);
        return;
    }
    DMQUERYPLAN_S* dependent = DependentPlan(c, plan);
    if (dependent == nullptr || !BecomeReader(c, plan, dependent)) {
        return;
    }
    DMBASETABLE_S* base = CreateTempTable(c, plan);
    if (base == nullptr) {
        return;
    }
    ReferenceTempColumns(c, plan, base);
    std::vector<std::string> keys;
    plan->distinctkey = 0;
    plan->orderkey = 0;
    if (plan->all == 0) {
        plan->distinctkey = CreateRowKey(c, base, VisibleLength(base->table, plan->columns), keys);
    }
    if (plan->order != nullptr) {
        plan->orderkey = CreateOrderKey(c, base, plan->order, keys);
    }
    SetTempTableAttributes(c, base, keys);
    ReadThrough(c, plan, base);
    plan->dependent = dependent;
    CreateQueryResult(c, dependent);
}

}  // namespace ks::sql::planner
