// The class of a scalar function relative to the table.
#include "lib/sql/planner/access/analysis.h"

namespace ks::sql::planner {

// A function of values is a value, but for those whose value may change
// between two evaluations or that the key cannot use; SUBSTRING of a key
// column is a column of its own, CONVERT of a column to binary a derived one.
Operand Analysis::Function(const DMFUNCTION_S& f) const {
    switch (f.type) {
        case DM_FN_INSERT:
        case DM_FN_LOCATE:
        case DM_FN_REPLACE:
        case DM_FN_RAND:
        case DM_FN_CURRENT_DATE:
        case DM_FN_CURRENT_TIME:
        case DM_FN_CURRENT_TIMESTAMP:
        case DM_FN_AS_CHAR:
        case DM_FN_OCCURRENCES:
            return {};
        default:
            break;
    }
    Operand result;
    result.kind = kValue;
    if (f.argumentlist == nullptr || f.arguments < 1) {
        return result;
    }
    bool first = true;
    for (const DMEXPRESSION_S* argument : *f.argumentlist) {
        Operand o = Expression(argument);
        if (first && o.kind == kColumn && f.type == DM_FN_SUBSTRING) {
            return Substring(f, o);
        }
        if (first && (o.kind == kColumn || o.kind == kDerived) && f.type == DM_FN_CONVERT) {
            return Convert(f, o);
        }
        first = false;
        if (o.kind != kValue) {
            return {};
        }
        Join(result.dependencies, o.dependencies);
        result.maybe_null = result.maybe_null || o.maybe_null;
    }
    return result;
}

}  // namespace ks::sql::planner
