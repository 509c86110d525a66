// The WHERE predicate an equal key value stands for. The key's test of each
// record compares the field's value with the value in use as the predicate
// compares them where both are numbers, so a predicate that only asks for
// the field to equal one of its values holds on every record read by them.
#include "lib/dbc/values/value_access.h"
#include "lib/sql/planner/access/analysis.h"

namespace ks::sql::planner {

namespace {

// Integers and decimals without a fraction: the field reads as a number.
bool WholeNumberField(const DSCOLUMN_S& column) {
    switch (column.sqltype) {
        case 4:   // INTEGER
        case 5:   // SMALLINT
        case -6:  // TINYINT
        case -5:  // BIGINT
            return true;
        case 2:  // NUMERIC
        case 3:  // DECIMAL
            return column.scale == 0;
        default:
            return false;
    }
}

// A number or NULL written in the statement: the same value for the key and
// for the predicate. A parameter may come as text, and a function (RAND)
// may give another value each time it runs.
bool NumberLiteral(const DMEXPRESSION_S* e) {
    if (e == nullptr) {
        return false;
    }
    if (e->type == DM_EXPR_NEGATE) {
        return e->data.operation.right == nullptr && NumberLiteral(e->data.operation.left);
    }
    if (e->type == DM_EXPR_NULL) {
        return true;
    }
    return e->type == DM_EXPR_LITERAL && e->data.value != nullptr &&
           (e->data.value->type == DBC_VALUE_NULL || ks::dbc::IsNumber(*e->data.value));
}

}  // namespace

bool Analysis::ExactTerm(const DMPREDICATE_S* node, const Operand& tested) const {
    if (node == nullptr || tested.kind != kColumn || tested.column == nullptr ||
        !WholeNumberField(*tested.column)) {
        return false;
    }
    if (node->type == DM_PRED_COMPARISON) {
        const DMCOMPARISON_S& cmp = node->data.comparison;
        return cmp.operator_ == DM_OP_EQUAL && cmp.subquery == nullptr &&
               (NumberLiteral(cmp.left) || NumberLiteral(cmp.right));
    }
    if (node->type != DM_PRED_IN || node->data.in.not_ != 0) {
        return false;
    }
    if (node->data.in.valuelist == nullptr) {
        return node->data.in.subquery != nullptr;
    }
    for (const DMEXPRESSION_S* value : *node->data.in.valuelist) {
        if (!NumberLiteral(value)) {
            return false;
        }
    }
    return true;
}

}  // namespace ks::sql::planner
