// Integers known at compile time: the bounds SUBSTRING takes.
#include "lib/sql/planner/access/analysis.h"

namespace ks::sql::planner {

bool GetIntegerValue(const DMEXPRESSION_S* e, long long* value) {
    if (e == nullptr) {
        return false;
    }
    if (e->type == DM_EXPR_LITERAL && e->data.value != nullptr) {
        const DBCVALUE& v = *e->data.value;
        if (v.type == DBC_VALUE_INTEGER) {
            *value = v.data.i;
            return true;
        }
        if (v.type == DBC_VALUE_DOUBLE && v.data.f > -1e15 && v.data.f < 1e15) {
            *value = static_cast<long long>(v.data.f);
            return true;
        }
        return false;
    }
    long long left = 0;
    long long right = 0;
    if (e->type == DM_EXPR_NEGATE) {
        if (!GetIntegerValue(e->data.operation.left, &left)) {
            return false;
        }
        *value = -left;
        return true;
    }
    if (e->type < DM_EXPR_ADD || e->type > DM_EXPR_DIVIDE ||
        !GetIntegerValue(e->data.operation.left, &left) ||
        !GetIntegerValue(e->data.operation.right, &right)) {
        return false;
    }
    // Operands stay far below the limits of the type: key offsets.
    constexpr long long kLimit = 1LL << 31;
    if (left <= -kLimit || left >= kLimit || right <= -kLimit || right >= kLimit) {
        return false;
    }
    switch (e->type) {
        case DM_EXPR_ADD:
            *value = left + right;
            return true;
        case DM_EXPR_SUBTRACT:
            *value = left - right;
            return true;
        case DM_EXPR_MULTIPLY:
            *value = left * right;
            return true;
        default:
            if (right == 0) {
                return false;
            }
            *value = left / right;
            return true;
    }
}

}  // namespace ks::sql::planner
