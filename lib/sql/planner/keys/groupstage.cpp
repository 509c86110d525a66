// unity: alone
// The GROUP BY and set-function stage: a dependent plan reads the base
// tables and hands each row, with every set function's argument behind it,
// to the group table; the plan reads one row per group from that table.
//
// The dependent plan's row: the plan's columns (those holding a set function
// left empty), then one column per set function in the order of the plan's
// set-function list, carrying its argument (none for COUNT(*)).
// The group table's row: the plan's columns, each set function's value
// column (its `column`; a double for the sums of SUM and AVG) and, but for
// COUNT, an integer counter behind it.
#include "lib/dbc/datatypes/value_types.h"
#include "lib/sql/machine/emitters.h"
#include "lib/sql/planner/keys/temptable.h"

namespace ks::sql::planner {

namespace {

DBCLEN Reference(const Compile& c, DMQUERYPLAN_S* plan, const DMBASETABLE_S* base,
                 RESULTCOLUMN* column, int number) {
    return compiler::CreateColumnReference(c, plan, base, DSColumnAt(base->table, number),
                                           &column->base.reference);
}

// Column `number` of the plan reads the group table: a plain column by its
// value, a set-function column only gets the reference its value is kept by.
void ReferenceGroupColumn(const Compile& c, DMQUERYPLAN_S* plan, const DMBASETABLE_S* base,
                          int number) {
    RESULTCOLUMN* column = DMQueryColumnAt(plan, number);
    if (column->base.source == DM_SOURCE_SET_FUNCTION) {
        // The reference is bound with the others, but the column's value is
        // what its expression computes, not what the table holds.
        SQLCOLUMNREF_S* unused = nullptr;
        compiler::CreateColumnReference(c, plan, base, DSColumnAt(base->table, number), &unused);
        SQLGenerateStopS(c.queue, c.code());
        return;
    }
    column->base.expression = Reference(c, plan, base, column, number);
    SQLGenerateStopS(c.queue, c.code());
}

// The dependent plan's argument column and the plan's value and counter
// columns of one set function; the numbers of the plan's new columns.
std::vector<int> CreateSetFunctionColumns(const Compile& c, DMQUERYPLAN_S* plan,
                                          DMQUERYPLAN_S* dependent, RESULTFUNCTION* function) {
    std::vector<int> added;
    if (RESULTCOLUMN* argument = compiler::AddResultColumn(c, dependent, false)) {
        SetResultColumnType(argument, &function->descriptor);
        argument->base.expression = function->base.expression;
        argument->base.source = DM_SOURCE_EXPRESSION;
        compiler::PlaceInRow(dependent, argument);
    }
    auto hidden = [&](const DESCRIPTOR& type) {
        RESULTCOLUMN* column = compiler::AddResultColumn(c, plan, true);
        if (column == nullptr) {
            return;
        }
        SetResultColumnType(column, &type);
        column->base.source = DM_SOURCE_SET_FUNCTION;
        compiler::PlaceInRow(plan, column);
        added.push_back(plan->columns + plan->extracolumns);
    };
    // A sum (of SUM or AVG) is kept as a double: integers added up there
    // neither wrap nor lose a digit before the count of rows could. A SUM
    // of exact numbers beyond a double's digits is kept in its own type.
    const int type = function->base.type;
    const bool exact_sum = type == DM_SETFN_SUM && function->descriptor.type == DM_DESC_DECIMAL;
    hidden((type == DM_SETFN_AVG || type == DM_SETFN_SUM) && !exact_sum
               ? compiler::MakeDescriptor(DM_DESC_DOUBLE)
               : function->descriptor);
    if (!added.empty()) {
        function->base.column = added.front();
    }
    if (function->base.type != DM_SETFN_COUNT) {
        hidden(compiler::MakeDescriptor(DM_DESC_INTEGER));
    }
    return added;
}

// A DISTINCT set function's own table: its column (first) and the plan's
// GROUP BY columns, unique over the whole record.
void CreateSetFunctionTempTable(const Compile& c, const DMQUERYPLAN_S* plan,
                                RESULTFUNCTION* function) {
    if (function->base.distinct == 0) {
        return;
    }
    if (function->base.columntable == nullptr) {
        function->base.columntable = c.Table(compiler::kColumnTableSize);
    }
    compiler::ForEach<int>(plan->group, [&](int* number) {
        auto* copy = c.New<RESULTCOLUMN>();
        if (copy != nullptr) {
            *copy = *DMQueryColumnAt(plan, *number);
            ks_tbput(function->base.columntable, ++function->base.columns, copy);
        }
    });
    std::vector<const RESULTCOLUMN*> columns;
    for (int i = 1; i <= function->base.columns; ++i) {
        columns.push_back(static_cast<RESULTCOLUMN*>(ks_tbget(function->base.columntable, i)));
    }
    DMBASETABLE_S* base = CreateTempTable(c, columns);
    if (base == nullptr) {
        return;
    }
    std::vector<std::string> keys;
    CreateRowKey(c, base, TempRecordLength(base->table), keys);
    SetTempTableAttributes(c, base, keys);
    function->base.distincthandle = base->handle;
    function->base.distincttable = base->table;
}

// The group table the plan reads, or null before the group stage.
DMBASETABLE_S* GroupTable(const DMQUERYPLAN_S* plan) {
    DMBASETABLE_S* base = compiler::FirstOf<DMBASETABLE_S>(plan->tablelist);
    return plan->dependent != nullptr && base != nullptr && base->name == nullptr ? base : nullptr;
}

}  // namespace

void SetFunctionGroupTempTable(const Compile& c, DMQUERYPLAN_S* plan) {
    DMQUERYPLAN_S* dependent = plan != nullptr ? CopyAsDependent(c, plan) : nullptr;
    if (dependent == nullptr) {
        return;
    }
    dependent->setfunctionlist = c.List();
    dependent->group = nullptr;
    dependent->having = -1;
    dependent->temporary = 0;
    dependent->columntable = c.Table(compiler::kColumnTableSize);
    if (dependent->columntable == nullptr) {
        return;
    }
    for (int i = 1; i <= plan->columns + plan->extracolumns; ++i) {
        auto* copy = c.New<RESULTCOLUMN>();
        if (copy == nullptr) {
            return;
        }
        const RESULTCOLUMN* column = DMQueryColumnAt(plan, i);
        if (column->base.source != DM_SOURCE_SET_FUNCTION) {
            *copy = *column;
        } else {
            copy->base.expression = -1;
            copy->base.offset = column->base.offset;
        }
        ks_tbput(dependent->columntable, i, copy);
    }
    dependent->columns = plan->columns + plan->extracolumns;
    dependent->extracolumns = 0;

    KSLIST functions = plan->setfunctionlist;
    if (!ClearForReading(c, plan)) {
        return;
    }
    plan->setfunctionlist = functions;
    plan->dependent = dependent;
    compiler::ForEach<RESULTFUNCTION>(functions, [&](RESULTFUNCTION* function) {
        CreateSetFunctionColumns(c, plan, dependent, function);
    });
    DMBASETABLE_S* base = CreateTempTable(c, plan);
    if (base == nullptr) {
        return;
    }
    for (int i = 1; i <= plan->columns + plan->extracolumns; ++i) {
        ReferenceGroupColumn(c, plan, base, i);
    }
    compiler::ForEach<RESULTFUNCTION>(
        functions, [&](RESULTFUNCTION* function) { function->base.handle = base->handle; });
    std::vector<std::string> keys;
    if (plan->group != nullptr) {
        plan->groupkey = CreateGroupKey(c, base, plan->group, keys);
    }
    SetTempTableAttributes(c, base, keys);
    compiler::ForEach<RESULTFUNCTION>(functions, [&](RESULTFUNCTION* function) {
        CreateSetFunctionTempTable(c, plan, function);
    });
    ReadThrough(c, plan, base);
    CreateQueryResult(c, dependent);
}

void AppendSetFunction(const Compile& c, DMQUERYPLAN_S* plan, RESULTFUNCTION* function) {
    DMBASETABLE_S* base = plan != nullptr ? GroupTable(plan) : nullptr;
    if (base == nullptr || function == nullptr) {
        return;
    }
    function->base.handle = base->handle;
    // The new columns hold the function's accumulators, which only its
    // evaluator reads; no code is made for them, as this runs in the middle
    // of the code of the expression that named the function.
    for (int number : CreateSetFunctionColumns(c, plan, plan->dependent, function)) {
        if (CreateTempTableColumn(c, base->table, DMQueryColumnAt(plan, number), number) ==
            nullptr) {
            return;
        }
    }
    // The record grew: only "MaxRecLen" changes, the keys stay.
    ReplaceRecordLength(c, base);
    if (plan->table != nullptr) {
        plan->table->table.base.attributes = base->attributes;
    }
    CreateQueryColumnArray(c, plan);
    CreateQueryColumnArray(c, plan->dependent);
    CreateSetFunctionTempTable(c, plan, function);
}

}  // namespace ks::sql::planner
