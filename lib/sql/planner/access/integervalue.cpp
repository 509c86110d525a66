// Integers known at compile time: the bounds SUBSTRING takes, and the
// integers a compared bound leaves.
#include <cmath>
#include <cstdint>
#include <limits>

#include "lib/sql/planner/access/analysis.h"

namespace ks::sql::planner {

// Folds literals, negation and the four operations recursively. A double literal is cut toward
// zero, so 2.9 counts as 2 and its negation as -2. On false, `value` is left unwritten.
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
        // The limits keep the cast within the range of the integer type; a NaN fails them too.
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
    // The types from DM_EXPR_ADD to DM_EXPR_DIVIDE are taken as the four operators, which leaves
    // only division to the default of the switch below.
    if (e->type < DM_EXPR_ADD || e->type > DM_EXPR_DIVIDE ||
        !GetIntegerValue(e->data.operation.left, &left) ||
        !GetIntegerValue(e->data.operation.right, &right)) {
        return false;
    }
    // Operands stay far below the limits of the type: key offsets.
    constexpr long long kLimit = 1LL << 31;
    // With both operands inside these limits even a product stays within 2^62, so no operation
    // below can overflow. A larger result may still be returned, but is refused as the operand of
    // a further operation.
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

namespace {

// An integer expression as the statement computes it: integer literals and
// +, -, * and / over them, division toward zero. A step beyond 32 bits, or
// a division by 0, is an error of the statement: no bound.
bool GetSqlInteger(const DMEXPRESSION_S* e, std::int32_t* value) {
    if (e == nullptr) {
        return false;
    }
    if (e->type == DM_EXPR_LITERAL) {
        // A double ends the fold even inside a sum: 1 + 0.5 gives no bound at all, since
        // GetDoubleLiteral follows negation only.
        if (e->data.value == nullptr || e->data.value->type != DBC_VALUE_INTEGER) {
            return false;
        }
        *value = static_cast<std::int32_t>(e->data.value->data.i);
        return true;
    }
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::int64_t result = 0;
    if (e->type == DM_EXPR_NEGATE) {
        if (!GetSqlInteger(e->data.operation.left, &left)) {
            return false;
        }
        // Widened before negating: -2147483648 becomes 2147483648, which the range test below
        // refuses, where 32 bits would overflow.
        result = -std::int64_t{left};
    } else if (e->type < DM_EXPR_ADD || e->type > DM_EXPR_DIVIDE ||
               !GetSqlInteger(e->data.operation.left, &left) ||
               !GetSqlInteger(e->data.operation.right, &right)) {
        return false;
    } else if (e->type == DM_EXPR_ADD) {
        result = std::int64_t{left} + right;
    } else if (e->type == DM_EXPR_SUBTRACT) {
        result = std::int64_t{left} - right;
    } else if (e->type == DM_EXPR_MULTIPLY) {
        result = std::int64_t{left} * right;
    } else {
        if (right == 0) {
            return false;
        }
        result = std::int64_t{left} / right;
    }
    // Tested at each step, not only at the end: 2147483647 + 1 - 1 gives no bound, although its
    // final value would fit.
    if (result < std::numeric_limits<std::int32_t>::min() ||
        result > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    *value = static_cast<std::int32_t>(result);
    return true;
}

// A double literal, negated or not, well within the integers.
bool GetDoubleLiteral(const DMEXPRESSION_S* e, double* value) {
    if (e == nullptr) {
        return false;
    }
    if (e->type == DM_EXPR_NEGATE) {
        if (!GetDoubleLiteral(e->data.operation.left, value)) {
            return false;
        }
        *value = -*value;
        return true;
    }
    if (e->type != DM_EXPR_LITERAL || e->data.value == nullptr ||
        e->data.value->type != DBC_VALUE_DOUBLE) {
        return false;
    }
    const double v = e->data.value->data.f;
    // Put as a negated test so that a NaN is refused as well.
    if (!(v > -1e15 && v < 1e15)) {
        return false;
    }
    *value = v;
    return true;
}

}  // namespace

// `exact` tells IntegerBounds whether the bound is itself the compared value, since only then may
// a strict comparison move it by one.
bool GetIntegerBound(const DMEXPRESSION_S* e, bool lower, long long* value, bool* exact) {
    std::int32_t integer = 0;
    if (GetSqlInteger(e, &integer)) {
        *value = integer;
        *exact = true;
        return true;
    }
    double d = 0;
    if (!GetDoubleLiteral(e, &d)) {
        return false;
    }
    // Rounds inward, to the nearest integer that can still satisfy the comparison. For column >
    // 2.5 the bound is 3 and not exact, so it stays 3; for column > 2.0 it is 2 and exact, and the
    // caller raises it to 3. For column < 2.5 it is 2.
    const double rounded = lower ? std::ceil(d) : std::floor(d);
    *value = static_cast<long long>(rounded);
    *exact = rounded == d;
    return true;
}

}  // namespace ks::sql::planner
