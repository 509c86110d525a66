// Set functions (AVG, COUNT, MAX, MIN, SUM): the argument block the group
// stage runs for every row, and the code that reads the function's value.
#include <new>

#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/dbctable.h"
#include "lib/dbc/datatypes/value_decimal.h"
#include "lib/sql/compiler/codegen/context.h"
#include "lib/sql/compiler/setfunction.h"
#include "lib/sql/machine/native.h"

DBCRETURN RESULTFUNCTION::Fill(DBCHANDLE hMsgQueue, PRUNUNIT unit, DBCVALUE* result) {
    return evaluator != nullptr ? evaluator->Fill(hMsgQueue, unit, result)
                                : ks::dbc::MsgCode(hMsgQueue);
}

namespace ks::sql::compiler {

namespace {

void RecordColumnName(RESULTFUNCTION* f, const DMCOLUMNNAME_S* name) {
    if (name != nullptr) {
        f->base.schema = name->schema;
        f->base.table = name->tablename;
        f->base.name = name->columnid;
    }
}

// The argument block; the argument's type.
DESCRIPTOR ArgumentBlock(Context& c, DMSETFUNCTION_S* node, RESULTFUNCTION* f) {
    DESCRIPTOR argument;
    f->base.expression = c.Here();
    if (node->expression != nullptr) {
        c.Expr(node->expression, &argument);
        if ((argument.flags & DM_DESC_SET_FUNCTION) != 0) {
            c.Error(kNestedAggregate);
        }
        if (node->expression->type == DM_EXPR_COLUMN) {
            RecordColumnName(f, node->expression->data.columnname);
        }
    } else if (node->columnname != nullptr) {
        // DISTINCT: a one-column table of the argument's values.
        f->base.distinct = 1;
        f->base.columns = 1;
        f->base.columntable = DBCCreateTableS(c.queue, c.statement->heap, 10);
        void* memory = DBCAllocS(c.queue, c.statement->heap, sizeof(RESULTCOLUMN));
        if (memory != nullptr && f->base.columntable != nullptr) {
            auto* column = new (memory) RESULTCOLUMN{};
            column->base.expression = f->base.expression;
            ScopeOf(c.statement)
                .ColumnName(c.queue, c.catalog, c.statement, c.plan, node->columnname, &argument,
                            column);
            DBCPutTableS(c.queue, f->base.columntable, 1, column);
        }
        RecordColumnName(f, node->columnname);
    } else {
        // COUNT(*): every row counts.
        c.Call(DMExecuteNullS);
        argument = MakeDescriptor(DM_DESC_INTEGER);
    }
    c.Stop();
    return argument;
}

// Exact numbers of more digits than a double holds are added up exactly
// ("22003" beyond 64 bits), the others in a double.
bool ExactSum(const DESCRIPTOR& argument) {
    return (argument.type == DM_DESC_DECIMAL || argument.type == DM_DESC_NUMERIC) &&
           ks::dbc::HeldExactly(argument.precision, argument.scale);
}

DESCRIPTOR ResultType(Context& c, int type, const DESCRIPTOR& argument) {
    DESCRIPTOR d;
    switch (type) {
        case DM_SETFN_COUNT:
            d = MakeDescriptor(DM_DESC_INTEGER);
            break;
        case DM_SETFN_SUM:
            if (CheckNumericType(c.queue, &argument)) {
                d = ExactSum(argument) ? MakeDescriptor(DM_DESC_DECIMAL, ks::dbc::kExactDigits)
                                       : MakeDescriptor(DM_DESC_DOUBLE);
                d.scale = ExactSum(argument) ? argument.scale : 0;
            }
            break;
        case DM_SETFN_AVG:
            if (CheckNumericType(c.queue, &argument)) {
                // An average of integers is an integer; of anything else a
                // double, whatever the argument's own type.
                bool integer = argument.type == DM_DESC_INTEGER ||
                               argument.type == DM_DESC_SMALLINT ||
                               argument.type == DM_DESC_TINYINT || argument.type == DM_DESC_BIT;
                d = integer ? argument : MakeDescriptor(DM_DESC_DOUBLE);
            }
            break;
        default:  // MAX, MIN
            d = argument;
            break;
    }
    if (d.type != DM_DESC_UNDEFINED && type != DM_SETFN_COUNT) {
        // Over no rows (or only nulls) the value is null.
        d.nullable = 1;
    }
    d.flags = DM_DESC_SET_FUNCTION;
    return d;
}

void CallingCode(Context& c, RESULTFUNCTION* f) {
    c.PushAddress(f->base.result);
    c.PushPointer(static_cast<ks::sql::machine::SetFunction*>(f));
    c.Call(DMExecuteSetFunctionS);
}

}  // namespace

DBCLEN SetFunction(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                   DMQUERYPLAN_S* Plan, DMSETFUNCTION_S* Node, DESCRIPTOR* Descriptor) {
    Context c(hMsgQueue, hCatalog, Statement, Plan);
    *Descriptor = DESCRIPTOR{};
    QueryScope& scope = ScopeOf(Statement);
    if (Node == nullptr || Plan == nullptr) {
        // Outside a query there is no group to compute a set function in.
        c.Error(kAggregatePosition);
        return -1;
    }
    DBCLEN start = c.Here();
    DMQUERYPLAN_S* dependent = scope.DependentPlan(Plan);
    if (dependent != nullptr) {
        if (RESULTFUNCTION* existing = scope.FindSetFunction(Plan, Node)) {
            c.Land(c.Jump());
            CallingCode(c, existing);
            *Descriptor = existing->descriptor;
            return c.Since(start);
        }
    }
    void* memory = DBCAllocS(hMsgQueue, Statement->heap, sizeof(RESULTFUNCTION));
    if (memory == nullptr) {
        return -1;
    }
    auto* f = new (memory) RESULTFUNCTION{};
    f->base.type = Node->type;
    f->base.id = Node;
    f->base.expression = -1;
    f->base.handle = -1;
    f->base.distincthandle = -1;
    f->base.result = c.Slot();

    DBCLEN skip = c.Jump();
    // After the group stage is built, a new set function reads the base
    // tables through the dependent plan.
    Context argument_scope(hMsgQueue, hCatalog, Statement, dependent != nullptr ? dependent : Plan);
    DESCRIPTOR argument = ArgumentBlock(argument_scope, Node, f);
    c.Land(skip);
    CallingCode(c, f);
    f->descriptor = ResultType(c, Node->type, argument);
    scope.AppendSetFunction(hMsgQueue, hCatalog, Statement, Plan, f);
    *Descriptor = f->descriptor;
    return c.Since(start);
}

}  // namespace ks::sql::compiler
