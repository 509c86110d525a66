// The WHERE predicate a key value stands for. The key's test of each record
// compares the field's value with the value in use as the predicate
// compares them where both are numbers, so a predicate that only asks for
// the field to equal one of its values holds on every record read by them,
// and so does a comparison whose bound the key tests each record against.
//
// Text is taken for equality alone. An equal text of a field held as text
// is read for every form of it the key holds (textforms), each record
// tested by SQL's own comparison, so the records read are those the
// predicate takes: with text written in the statement, or with the field
// of another table held as text, whose value is that text unconverted. An order is never the
// predicate's (bytes against the collation), nor is an equality with NULL, which the key's test
// finds equal to a field holding NULL.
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

// A number written in the statement, or NULL where `null` allows it: the
// same value for the key and for the predicate. A parameter may come as
// text, and a function (RAND) may give another value each time it runs.
bool NumberLiteral(const DMEXPRESSION_S* e, bool null) {
    if (e == nullptr) {
        return false;
    }
    if (e->type == DM_EXPR_NEGATE) {
        return e->data.operation.right == nullptr && NumberLiteral(e->data.operation.left, null);
    }
    if (e->type == DM_EXPR_NULL) {
        return null;
    }
    return e->type == DM_EXPR_LITERAL && e->data.value != nullptr &&
           ((null && e->data.value->type == DBC_VALUE_NULL) || ks::dbc::IsNumber(*e->data.value));
}

bool TextLiteral(const DMEXPRESSION_S* e) {
    return e != nullptr && e->type == DM_EXPR_LITERAL && e->data.value != nullptr &&
           e->data.value->type == DBC_VALUE_CHAR;
}

// The column named as it is: the bytes of a SUBSTRING of it (or a LIKE
// prefix) are a field of their own whose blanks are text, where SQL's
// SUBSTRING of a NULL column is NULL.
bool NamedColumn(const DMEXPRESSION_S* e) {
    return e != nullptr && e->type == DM_EXPR_COLUMN;
}

bool IsRange(int op) {
    return op == DM_OP_LESS || op == DM_OP_LESS_EQUAL || op == DM_OP_GREATER ||
           op == DM_OP_GREATER_EQUAL;
}

// Whether `node` is an IN list (not NOT IN) whose every value `literal` takes.
template <typename Literal>
bool ListOf(const DMPREDICATE_S* node, Literal literal) {
    if (node->type != DM_PRED_IN || node->data.in.not_ != 0 || node->data.in.valuelist == nullptr) {
        return false;
    }
    for (const DMEXPRESSION_S* value : *node->data.in.valuelist) {
        if (!literal(value)) {
            return false;
        }
    }
    return true;
}

// An equality or an IN list of a field held as text (no date read from it,
// no indicator byte), named as it is, with text written in the statement.
bool ExactTextTerm(const DMPREDICATE_S* node) {
    if (node->type == DM_PRED_COMPARISON) {
        const DMCOMPARISON_S& cmp = node->data.comparison;
        return cmp.operator_ == DM_OP_EQUAL && cmp.subquery == nullptr &&
               ((NamedColumn(cmp.left) && TextLiteral(cmp.right)) ||
                (TextLiteral(cmp.left) && NamedColumn(cmp.right)));
    }
    return node->type == DM_PRED_IN && NamedColumn(node->data.in.expression) &&
           ListOf(node, TextLiteral);
}

}  // namespace

bool Analysis::EqualTextColumn(const DMPREDICATE_S* node, const Operand& tested) const {
    if (node->type != DM_PRED_COMPARISON) {
        return false;
    }
    const DMCOMPARISON_S& cmp = node->data.comparison;
    if (cmp.operator_ != DM_OP_EQUAL || cmp.subquery != nullptr || !NamedColumn(cmp.left) ||
        !NamedColumn(cmp.right)) {
        return false;
    }
    PDSCOLUMN_S left = nullptr;
    PDSCOLUMN_S right = nullptr;
    const DMBASETABLE_S* left_table = GetColumnTable(cmp.left->data.columnname, &left);
    const DMBASETABLE_S* right_table = GetColumnTable(cmp.right->data.columnname, &right);
    // The tested field on one side, a field of a table of this query read
    // before it on the other.
    const bool tested_left = left_table == table && left == tested.column;
    const DMBASETABLE_S* other_table = tested_left ? right_table : left_table;
    const PDSCOLUMN_S other = tested_left ? right : left;
    if (!tested_left && !(right_table == table && right == tested.column)) {
        return false;
    }
    return other_table != nullptr && other_table != table && other != nullptr && HeldAsText(*other);
}

bool Analysis::ExactTerm(const DMPREDICATE_S* node, const Operand& tested) const {
    if (node == nullptr || tested.kind != kColumn || tested.column == nullptr) {
        return false;
    }
    if (HeldAsText(*tested.column)) {
        return ExactTextTerm(node) || EqualTextColumn(node, tested);
    }
    if (!WholeNumberField(*tested.column)) {
        return false;
    }
    if (node->type == DM_PRED_COMPARISON) {
        const DMCOMPARISON_S& cmp = node->data.comparison;
        // The key finds no record equal to NULL, as the predicate holds on
        // none; but it orders NULL below every number, where a bound of
        // NULL holds on no record.
        const bool equal = cmp.operator_ == DM_OP_EQUAL;
        return (equal || IsRange(cmp.operator_)) && cmp.subquery == nullptr &&
               (NumberLiteral(cmp.left, equal) || NumberLiteral(cmp.right, equal));
    }
    if (node->type == DM_PRED_IN && node->data.in.not_ == 0 && node->data.in.valuelist == nullptr) {
        return node->data.in.subquery != nullptr;
    }
    return ListOf(node, [](const DMEXPRESSION_S* value) { return NumberLiteral(value, true); });
}

}  // namespace ks::sql::planner
