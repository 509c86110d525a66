// The class of a scalar function relative to the table.
#include "lib/sqloperators/scalarfn_table.h"
#include "lib/sql/planner/access/analysis.h"

namespace ks::sql::planner {

// A function of values is a value, but for those its row marks as not
// keyable (the value may change between two evaluations); SUBSTRING of a key
// column is a column of its own, CONVERT of a column to binary a derived one.
Operand Analysis::Function(const DMFUNCTION_S& f) const {
    const FunctionDef* def = FindFunction(f.type);
    if (def == nullptr || !def->keyable) {
        return {};
    }
    Operand result;
    result.kind = kValue;
    if (f.argumentlist == nullptr || f.arguments < 1) {
        return result;
    }
    bool first = true;
    for (const DMEXPRESSION_S* argument : *f.argumentlist) {
        Operand o = Expression(argument);
        if (first && o.kind == kColumn && f.type == kFnSubstring) {
            return Substring(f, o);
        }
        if (first && (o.kind == kColumn || o.kind == kDerived) && f.type == kFnConvert) {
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
