// The class of an expression relative to the table: a column of the table,
// a value known before the table is read, or neither.
#include "lib/sql/planner/access/analysis.h"

namespace ks::sql::planner {

// Another table's column is a value that depends on that table's row.
Operand Analysis::Expression(const DMEXPRESSION_S* e) const {
    Operand result;
    if (e == nullptr) {
        return result;
    }
    switch (e->type) {
        case DM_EXPR_COLUMN: {
            PDSCOLUMN_S column = nullptr;
            DMBASETABLE_S* owner = GetColumnTable(e->data.columnname, &column);
            if (owner == table) {
                result.kind = kColumn;
                result.column = column;
            } else {
                // Another table's column, or one of an enclosing query.
                result.kind = kValue;
                result.maybe_null = true;
                if (owner != nullptr) {
                    result.dependencies.push_back(owner);
                }
            }
            return result;
        }
        case DM_EXPR_MARKER:
        case DM_EXPR_NULL:
            result.kind = kValue;
            result.maybe_null = true;
            return result;
        case DM_EXPR_LITERAL:
        case DM_EXPR_USER:
        case DM_EXPR_DATATYPE:
        case DM_EXPR_INTERVAL:
            result.kind = kValue;
            return result;
        case DM_EXPR_FUNCTION:
            return e->data.function != nullptr ? Function(*e->data.function) : result;
        case DM_EXPR_ADD:
        case DM_EXPR_SUBTRACT:
        case DM_EXPR_MULTIPLY:
        case DM_EXPR_DIVIDE:
        case DM_EXPR_NEGATE: {
            result.kind = kValue;
            for (const DMEXPRESSION_S* operand :
                 {e->data.operation.left, e->data.operation.right}) {
                if (operand == nullptr) {
                    continue;
                }
                Operand o = Expression(operand);
                if (o.kind != kValue) {
                    return {};
                }
                result.dependencies.insert(result.dependencies.end(), o.dependencies.begin(),
                                           o.dependencies.end());
                result.maybe_null = result.maybe_null || o.maybe_null;
            }
            return result;
        }
        default:
            // Set functions and CASE restrict nothing.
            return result;
    }
}

}  // namespace ks::sql::planner
