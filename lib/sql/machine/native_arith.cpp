// Native operators of arithmetic. The value layer wraps integers at 32 bits
// and lets doubles grow to infinity; a statement never sees either: a result
// beyond its type is "22003" and no value.
#include <cmath>
#include <cstdint>
#include <limits>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/values/value.h"
#include "lib/sql/machine/machine_stack.h"
#include "lib/sql/machine/native.h"
#include "lib/sqloperators/valueop.h"

namespace {

using namespace ks::sql::machine;

using Arithmetic = void (*)(DBCHANDLE, const DBCVALUE*, const DBCVALUE*, DBCVALUE*);
// The exact result of two 32-bit integers, which 64 bits always hold.
using Exact = std::int64_t (*)(std::int64_t, std::int64_t);

// Runs the arithmetic operators on operands taken from the run unit's stack. An Operation pairs
// the value layer's routine with an exact 64-bit version of the same calculation. The binary
// operators share one path: pop the operands, check the range of an integer result before the
// value layer runs and of a double after it, then push the result's address. An out-of-range
// result becomes a registered error and a null value.
struct Operation {
    Arithmetic apply;
    Exact exact;
};

constexpr Operation kAdd{DBCAddS, [](std::int64_t a, std::int64_t b) { return a + b; }};
constexpr Operation kSubtract{DBCSubtractS, [](std::int64_t a, std::int64_t b) { return a - b; }};
constexpr Operation kMultiply{DBCMultiplyS, [](std::int64_t a, std::int64_t b) { return a * b; }};
// A zero divisor is the value layer's "22012".
constexpr Operation kDivide{DBCDivideS,
                            [](std::int64_t a, std::int64_t b) { return b == 0 ? 0 : a / b; }};

bool FitsInteger(std::int64_t number) {
    return number >= std::numeric_limits<std::int32_t>::min() &&
           number <= std::numeric_limits<std::int32_t>::max();
}

void RegisterOutOfRange(DBCHANDLE q, DBCVALUE* result) {
    DBCRegisterMsgS(q, "22003", 0, DBC_ERROR, "Value out of range ");
    result->type = DBC_VALUE_NULL;
}

void Apply(DBCHANDLE q, const Operation& op, const DBCVALUE& left, const DBCVALUE& right,
           DBCVALUE* result) {
    // Integers are checked beforehand, since the wrapped result would no longer show the overflow:
    // 2147483647 + 1 gives 2147483648 and is refused, as is -2147483648 / -1. A zero divisor
    // yields 0 here, which fits, so the division still reaches the value layer and is reported
    // there.
    if (left.type == DBC_VALUE_INTEGER && right.type == DBC_VALUE_INTEGER &&
        !FitsInteger(op.exact(left.data.i, right.data.i))) {
        RegisterOutOfRange(q, result);
        return;
    }
    op.apply(q, &left, &right, result);
    // Catches infinity and NaN, which can be seen only once the value layer has calculated.
    if (result->type == DBC_VALUE_DOUBLE && !std::isfinite(result->data.f)) {
        RegisterOutOfRange(q, result);
    }
}

DBCRETURN Binary(DBCHANDLE q, PRUNUNIT unit, const Operation& op) {
    DBCVALUE* result = nullptr;
    const DBCVALUE* right = nullptr;
    const DBCVALUE* left = nullptr;
    if (PopResult(q, unit, &result) && PopValue(q, unit, &right) && PopValue(q, unit, &left)) {
        // A missing address skips the calculation, but the result cell is still pushed, so three
        // cells always become one. On underflow nothing is pushed.
        if (result != nullptr && left != nullptr && right != nullptr) {
            Apply(q, op, *left, *right, result);
        }
        Push(q, unit, PointerCell(result));
    }
    return ks::dbc::MsgCode(q);
}

}  // namespace

DBCRETURN DMExecuteAddS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    return Binary(hMsgQueue, RunUnit, kAdd);
}

DBCRETURN DMExecuteSubtractS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    return Binary(hMsgQueue, RunUnit, kSubtract);
}

DBCRETURN DMExecuteMultiplyS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    return Binary(hMsgQueue, RunUnit, kMultiply);
}

DBCRETURN DMExecuteDivideS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    return Binary(hMsgQueue, RunUnit, kDivide);
}

DBCRETURN DMExecuteCompareS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    const DBCVALUE* right = nullptr;
    const DBCVALUE* left = nullptr;
    if (PopValue(hMsgQueue, RunUnit, &right) && PopValue(hMsgQueue, RunUnit, &left)) {
        // The right operand was popped first, so the arguments are swapped back to left, right.
        Push(hMsgQueue, RunUnit, IntCell(DBCCompareS(hMsgQueue, left, right)));
    }
    return ks::dbc::MsgCode(hMsgQueue);
}

DBCRETURN DMExecuteNegSignS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit) {
    DBCVALUE* result = nullptr;
    const DBCVALUE* operand = nullptr;
    if (PopResult(hMsgQueue, RunUnit, &result) && PopValue(hMsgQueue, RunUnit, &operand)) {
        // Widening before the negation keeps it exact: -2147483648 becomes 2147483648, the one
        // integer whose negation does not fit. Other operands, nulls included, go to NegSign.
        if (result != nullptr && operand != nullptr && operand->type == DBC_VALUE_INTEGER &&
            !FitsInteger(-std::int64_t{operand->data.i})) {
            RegisterOutOfRange(hMsgQueue, result);
        } else {
            ks::sql::NegSign(operand, result);
        }
        Push(hMsgQueue, RunUnit, PointerCell(result));
    }
    return ks::dbc::MsgCode(hMsgQueue);
}
