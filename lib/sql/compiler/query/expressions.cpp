// The query compiler's side of expression compilation: conditions and values
// compiled into blocks, values checked against the columns they go to.
#include "lib/sql/compiler/compile.h"
#include "lib/sql/compiler/query/querycompile.h"
#include "lib/sql/compiler/setfunction.h"
#include "lib/sql/machine/emitters.h"
#include "lib/sql/machine/native.h"

namespace ks::sql::compiler {

namespace {

// Two jobs for the query compiler: finding whether an expression or condition contains a set
// function, and compiling conditions and values into blocks that end in a stop. The search is
// mutually recursive, since a condition holds predicates, predicates hold expressions, and a
// searched CASE holds conditions again. It only reads the tree, while the compiling half emits
// code into the queue of the Compile object passed in. A value meant for a column is compiled
// first, because that fills in the descriptor its type is then checked by.
bool ExpressionHasSetFunction(const DMEXPRESSION_S* expression);

// A template because the argument lists differ in type. A null list counts as empty, and null
// items are left to ExpressionHasSetFunction, which answers false for them.
template <typename List>
bool AnyHasSetFunction(const List* list) {
    if (list == nullptr) {
        return false;
    }
    for (const DMEXPRESSION_S* item : *list) {
        if (ExpressionHasSetFunction(item)) {
            return true;
        }
    }
    return false;
}

// Type 1 is the abbreviated form, searched through its argument list; any other type is read as a
// full specification with operand, WHEN list and ELSE.
bool CaseHasSetFunction(const DMCASEEXPR_S* node) {
    if (node == nullptr) {
        return false;
    }
    if (node->type == 1) {
        return node->data.abbrevation != nullptr &&
               AnyHasSetFunction(node->data.abbrevation->argumentlist);
    }
    const DMCASESPEC_S* spec = node->data.specification;
    if (spec == nullptr) {
        return false;
    }
    bool found =
        ExpressionHasSetFunction(spec->operand) || ExpressionHasSetFunction(spec->elsecase);
    if (spec->whenlist != nullptr) {
        for (void* when : *spec->whenlist) {
            // The list holds untyped pointers, so the specification's type alone decides the cast.
            // A simple WHEN compares an expression, a searched one holds a whole condition and so
            // goes back through HasSetFunction.
            if (spec->type == 1) {
                const auto* simple = static_cast<const DMSIMPLEWHEN_S*>(when);
                // Once found is true the short circuit skips further descents, though the loop
                // still runs through the list.
                found = found || ExpressionHasSetFunction(simple->when) ||
                        ExpressionHasSetFunction(simple->result);
            } else {
                const auto* searched = static_cast<const DMSEARCHEDWHEN_S*>(when);
                found = found || HasSetFunction(searched->when) ||
                        ExpressionHasSetFunction(searched->result);
            }
        }
    }
    return found;
}

// Kinds without a case count as having no set function, so a new kind with operands needs its own
// case here.
bool ExpressionHasSetFunction(const DMEXPRESSION_S* expression) {
    if (expression == nullptr) {
        return false;
    }
    switch (expression->type) {
        case DM_EXPR_SET_FUNCTION:
            return true;
        case DM_EXPR_ADD:
        case DM_EXPR_SUBTRACT:
        case DM_EXPR_MULTIPLY:
        case DM_EXPR_DIVIDE:
        // Negation goes through the same two operand fields; a side that is null simply answers
        // false.
        case DM_EXPR_NEGATE:
            return ExpressionHasSetFunction(expression->data.operation.left) ||
                   ExpressionHasSetFunction(expression->data.operation.right);
        case DM_EXPR_FUNCTION:
            return expression->data.function != nullptr &&
                   AnyHasSetFunction(expression->data.function->argumentlist);
        case DM_EXPR_CASE:
            return CaseHasSetFunction(expression->data.caseexpr);
        default:
            return false;
    }
}

bool PredicateHasSetFunction(const DMPREDICATE_S* predicate) {
    if (predicate == nullptr) {
        return false;
    }
    switch (predicate->type) {
        case DM_PRED_BETWEEN:
            return ExpressionHasSetFunction(predicate->data.between.expression1) ||
                   ExpressionHasSetFunction(predicate->data.between.expression2) ||
                   ExpressionHasSetFunction(predicate->data.between.expression3);
        case DM_PRED_COMPARISON:
            return ExpressionHasSetFunction(predicate->data.comparison.left) ||
                   ExpressionHasSetFunction(predicate->data.comparison.right);
        case DM_PRED_IN:
            return ExpressionHasSetFunction(predicate->data.in.expression);
        case DM_PRED_LIKE:
            return ExpressionHasSetFunction(predicate->data.like.expression);
        case DM_PRED_NULL:
            return ExpressionHasSetFunction(predicate->data.null.expression);
        case DM_PRED_QUANTIFIED:
            return ExpressionHasSetFunction(predicate->data.quantified.expression);
        default:
            return false;
    }
}

}  // namespace

// AND and OR chains are right-nested and may be long: walked with a loop.
bool HasSetFunction(const DMBOOLEXPR_S* condition) {
    while (condition != nullptr) {
        switch (condition->type) {
            case DM_BOOL_NOT:
                condition = condition->data.not_.operand;
                break;
            case DM_BOOL_OR:
            case DM_BOOL_AND: {
                const DMBOOLEXPR_S* left = condition->type == DM_BOOL_OR
                                               ? condition->data.or_.left
                                               : condition->data.and_.left;
                // Only the left side recurses; the right side becomes the next turn of the loop.
                // For a AND (b AND (c AND d)), the calls for a, b and c each return before the
                // next starts, and d is reached by the loop, so stack depth does not grow with the
                // chain's length.
                if (HasSetFunction(left)) {
                    return true;
                }
                condition = condition->type == DM_BOOL_OR ? condition->data.or_.right
                                                          : condition->data.and_.right;
                break;
            }
            case DM_BOOL_PREDICATE:
                return PredicateHasSetFunction(condition->data.predicate);
            default:
                return false;
        }
    }
    return false;
}

// No condition gives -1 and emits nothing. Otherwise the result is the position BooleanExpression
// returned, taken before the stop that closes the block is emitted.
DBCLEN CompileCondition(const Compile& c, DMQUERYPLAN_S* plan, DMBOOLEXPR_S* condition) {
    if (condition == nullptr) {
        return -1;
    }
    const DBCLEN position = BooleanExpression(c.queue, c.catalog, c.statement, plan, condition);
    SQLGenerateStopS(c.queue, c.code());
    return position;
}

DBCLEN CompileValue(const Compile& c, DMQUERYPLAN_S* plan, DMEXPRESSION_S* expression,
                    DESCRIPTOR* descriptor) {
    const DBCLEN position =
        Expression(c.queue, c.catalog, c.statement, plan, expression, descriptor);
    SQLGenerateStopS(c.queue, c.code());
    return position;
}

DBCLEN CompileColumnValue(const Compile& c, DMQUERYPLAN_S* plan, DMEXPRESSION_S* expression,
                          const DSCOLUMN_S* column) {
    // A missing expression and a written NULL compile alike, to a block that calls DMExecuteNullS.
    // There is no descriptor on this path, so CheckColumnType is not called.
    if (expression == nullptr || expression->type == DM_EXPR_NULL) {
        const DBCLEN position = SQLGenerateCallExternalS(c.queue, c.code(), DMExecuteNullS);
        SQLGenerateStopS(c.queue, c.code());
        return position;
    }
    DESCRIPTOR value;
    const DBCLEN position = CompileValue(c, plan, expression, &value);
    CheckColumnType(c, value, expression, column);
    return position;
}

// A value whose type is still undefined takes the column's type through SetMarkerType; one with a
// type of its own is compared with the column's instead.
void CheckColumnType(const Compile& c, const DESCRIPTOR& value, const DMEXPRESSION_S* expression,
                     const DSCOLUMN_S* column) {
    const DESCRIPTOR target =
        GetColumnType(column->sqltype, column->precision, column->scale, column->nullable);
    if (value.type == DM_DESC_UNDEFINED) {
        SetMarkerType(c.queue, c.statement, expression, &target);
    } else {
        CheckTypes(c.queue, &target, &value);
    }
}

}  // namespace ks::sql::compiler
