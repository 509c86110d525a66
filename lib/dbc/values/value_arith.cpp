// The four arithmetic operations on values.
#include <algorithm>
#include <cstdint>

#include "lib/dbc/datatypes/intwrap.h"
#include "lib/dbc/datatypes/interval.h"
#include "lib/dbc/messages/messages.h"
#include "lib/dbc/values/value.h"
#include "lib/dbc/values/value_access.h"
#include "lib/dbc/datatypes/value_calendar.h"
#include "lib/dbc/datatypes/value_errors.h"

namespace {

using ks::math::WrapToInt32;

// The operation travels down as a value: Calculate picks a helper by the operands' types, and the
// helpers branch on the operation only where the arithmetic itself differs.
enum class Op { kAdd, kSubtract, kMultiply, kDivide };

// The result under construction: only its type and data reach the caller's
// record, so a result record may be one of the operands.
struct Result {
    // Starts out as NULL, so a path that sets nothing, whether for an unsupported pair of types or
    // after an error, gives a NULL result.
    DBCVALUE value{};

    void SetInteger(std::int32_t i) {
        value.type = DBC_VALUE_INTEGER;
        value.data.i = i;
    }
    void SetDouble(double f) {
        value.type = DBC_VALUE_DOUBLE;
        value.data.f = f;
    }
    void SetInterval(const DBCINTERVAL& iv) {
        value.type = DBC_VALUE_INTERVAL;
        value.data.interval = iv;
    }
};

void RegisterDivisionByZero(DBCHANDLE hMsgQueue) {
    ks::dbc::RegisterValueError(hMsgQueue, "22012", DBCMSG_DIVISION_BY_ZERO_S);
}

// Overflow wraps instead of being reported: 2147483647 plus 1 gives -2147483648. For kDivide, `b`
// must not be 0; Numbers and IntervalByNumber rule that out before they come here.
std::int32_t IntegerOp(Op op, std::int32_t a, std::int32_t b) {
    switch (op) {
        case Op::kAdd:
            return ks::math::WrappingAdd(a, b);
        case Op::kSubtract:
            return ks::math::WrappingSubtract(a, b);
        case Op::kMultiply:
            return ks::math::WrappingMultiply(a, b);
        case Op::kDivide:
            break;
    }
    return ks::math::WrappingDivide(a, b);
}

double DoubleOp(Op op, double a, double b) {
    switch (op) {
        case Op::kAdd:
            return a + b;
        case Op::kSubtract:
            return a - b;
        case Op::kMultiply:
            return a * b;
        case Op::kDivide:
            break;
    }
    return a / b;
}

// A decimal with a decimal or an integer: exact, or "22003" and NULL when
// the result does not fit.
void ExactNumbers(DBCHANDLE hMsgQueue, Op op, const DBCVALUE& l, const DBCVALUE& r,
                  Result* out) {
    using ks::dbc::ExactArith;
    // There is no case for kDivide, which would be taken for a multiplication here. Numbers must
    // keep divisions away from this function.
    ExactArith exact = op == Op::kAdd        ? ExactArith::kAdd
                       : op == Op::kSubtract ? ExactArith::kSubtract
                                             : ExactArith::kMultiply;
    ks::dbc::Exact result;
    if (!ks::dbc::ExactOperation(exact, ks::dbc::ExactOf(l), ks::dbc::ExactOf(r), result)) {
        ks::dbc::RegisterValueError(hMsgQueue, "22003", "Value out of range ");
        return;
    }
    ks::dbc::SetDecimal(&out->value, result);
}

void Numbers(DBCHANDLE hMsgQueue, Op op, const DBCVALUE& l, const DBCVALUE& r, Result* out) {
    // One test covers integer, decimal and double divisors, since each is compared as a double; a
    // divisor of -0.0 counts as zero too. It has to come before the branches below, because none
    // of them checks the divisor again.
    bool zero_divisor = ks::dbc::NumberOf(r) == 0.0;
    if (op == Op::kDivide && zero_divisor) {
        RegisterDivisionByZero(hMsgQueue);
        return;
    }
    // The order of the branches sets the result's type. Two integers stay an integer, so 7 divided
    // by 2 is 3. A decimal with a decimal or an integer is exact except in division, which falls
    // through to the double branch with any pair that holds a double.
    if (l.type == DBC_VALUE_INTEGER && r.type == DBC_VALUE_INTEGER) {
        out->SetInteger(IntegerOp(op, l.data.i, r.data.i));
    } else if (op != Op::kDivide && ks::dbc::IsExactNumber(l) && ks::dbc::IsExactNumber(r)) {
        ExactNumbers(hMsgQueue, op, l, r, out);
    } else {
        out->SetDouble(DoubleOp(op, ks::dbc::NumberOf(l), ks::dbc::NumberOf(r)));
    }
}

// Applies `op` with the integer `factor` to every field of the interval.
DBCINTERVAL ScaleInterval(Op op, DBCINTERVAL iv, std::int32_t factor) {
    // `iv` is a copy, so the operand keeps its fields. Each field is scaled on its own and may
    // leave its range, as 40 minutes times 2 makes 80, so the interval is normalized only once all
    // seven are done. When dividing, `factor` must not be 0.
    for (std::int32_t* f :
         {&iv.year, &iv.month, &iv.day, &iv.hour, &iv.minute, &iv.second, &iv.fraction}) {
        *f = IntegerOp(op, *f, factor);
    }
    ks::dbc::NormalizeInterval(&iv);
    return iv;
}

// An integer is taken as it is; a decimal or double goes through double and loses its fraction, so
// 2.9 scales an interval by 2 and -2.9 by -2.
std::int32_t IntegerFactor(const DBCVALUE& number) {
    return number.type == DBC_VALUE_INTEGER ? number.data.i
                                            : ks::math::TruncateToInt32(ks::dbc::NumberOf(number));
}

void IntervalByNumber(DBCHANDLE hMsgQueue, Op op, const DBCINTERVAL& iv, const DBCVALUE& number,
                      Result* out) {
    // The zero test has to look at the cut factor, not at the number itself: a divisor of 0.5 is
    // not zero, but the fields would be divided by 0. Multiplying by a factor of 0 is allowed and
    // clears every field.
    std::int32_t factor = IntegerFactor(number);
    if (op == Op::kDivide && factor == 0) {
        // Also a double divisor between -1 and 1: its integer part is 0.
        RegisterDivisionByZero(hMsgQueue);
        return;
    }
    out->SetInterval(ScaleInterval(op, iv, factor));
}

// Adds or subtracts field by field, then normalizes, so a field may be negative or too large in
// between: 50 minutes plus 20 minutes is 70 before normalizing.
void IntervalWithInterval(Op op, const DBCINTERVAL& a, const DBCINTERVAL& b, Result* out) {
    DBCINTERVAL sum{};
    // The result takes the larger start code and the smaller end code of the two operands, so that
    // its borders take in both.
    sum.start = std::max(a.start, b.start);
    sum.end = std::min(a.end, b.end);
    // A result reaching from months to days has no fixed length, as months differ in days. A MONTH
    // interval with a DAY interval gives a start of at least MONTH and an end of at most DAY, so
    // `out` stays NULL and no message is registered.
    if (sum.start >= DBC_INTERVAL_MONTH && sum.end <= DBC_INTERVAL_DAY) {
        return;
    }
    sum.year = IntegerOp(op, a.year, b.year);
    sum.month = IntegerOp(op, a.month, b.month);
    sum.day = IntegerOp(op, a.day, b.day);
    sum.hour = IntegerOp(op, a.hour, b.hour);
    sum.minute = IntegerOp(op, a.minute, b.minute);
    sum.second = IntegerOp(op, a.second, b.second);
    sum.fraction = IntegerOp(op, a.fraction, b.fraction);
    ks::dbc::NormalizeInterval(&sum);
    out->SetInterval(sum);
}

// A date, time or timestamp plus an interval; false for another type.
bool AddToCalendar(const DBCVALUE& point, const DBCINTERVAL& iv, Result* out) {
    switch (point.type) {
        case DBC_VALUE_DATE:
            ks::dbc::AddIntervalToDate(point.data.d, iv, &out->value);
            return true;
        case DBC_VALUE_TIME:
            ks::dbc::AddIntervalToTime(point.data.t, iv, &out->value);
            return true;
        case DBC_VALUE_TIMESTAMP:
            ks::dbc::AddIntervalToTimestamp(point.data.ts, iv, &out->value);
            return true;
        default:
            return false;
    }
}

void Calculate(DBCHANDLE hMsgQueue, Op op, const DBCVALUE* pLeft, const DBCVALUE* pRight,
               DBCVALUE* pResult) {
    // With no record to write to, nothing is calculated, so no message is registered either, not
    // even for a zero divisor.
    if (pResult == nullptr) {
        return;
    }
    // Stands in for a null operand pointer, so the code below can use references throughout and a
    // missing operand acts as NULL.
    static const DBCVALUE kNull{};
    const DBCVALUE& l = pLeft != nullptr ? *pLeft : kNull;
    const DBCVALUE& r = pRight != nullptr ? *pRight : kNull;
    // Division is left out because it needs the zero test in Numbers. Both operands are read
    // before the result is written, so `pResult` may be either of them.
    if (l.type == DBC_VALUE_INTEGER && r.type == DBC_VALUE_INTEGER && op != Op::kDivide) {
        // The common case, without the record of the general one.
        pResult->data.i = IntegerOp(op, l.data.i, r.data.i);
        pResult->type = DBC_VALUE_INTEGER;
        return;
    }
    Result out;
    const bool l_interval = l.type == DBC_VALUE_INTERVAL;
    const bool r_interval = r.type == DBC_VALUE_INTERVAL;
    // Tested first so that type 100 wins over everything else, NULL included. A NULL operand is
    // neither a number nor an interval and matches none of the later branches, so the result stays
    // NULL.
    if (l.type == DBC_VALUE_NO_DATA || r.type == DBC_VALUE_NO_DATA) {
        out.value.type = DBC_VALUE_NO_DATA;
    } else if (ks::dbc::IsNumber(l) && ks::dbc::IsNumber(r)) {
        Numbers(hMsgQueue, op, l, r, &out);
    } else if (l_interval && r_interval) {
        if (op == Op::kAdd || op == Op::kSubtract) {
            IntervalWithInterval(op, l.data.interval, r.data.interval, &out);
        }
    } else if (op == Op::kAdd && (l_interval || r_interval)) {
        // Addition works in either order, so the interval is picked out from whichever side holds
        // it. Subtraction has no such branch: a date minus an interval gives NULL.
        AddToCalendar(l_interval ? r : l, l_interval ? l.data.interval : r.data.interval, &out);
    } else if (op == Op::kSubtract && l.type == DBC_VALUE_DATE && r.type == DBC_VALUE_DATE) {
        out.SetInterval(ks::dbc::DaysBetween(l.data.d, r.data.d));
    } else if (op == Op::kMultiply && (l_interval || r_interval) &&
               ks::dbc::IsNumber(l_interval ? r : l)) {
        // A product also takes its interval from either side. In the division below only the left
        // operand may be the interval, so a number divided by an interval gives NULL.
        IntervalByNumber(hMsgQueue, op, l_interval ? l.data.interval : r.data.interval,
                         l_interval ? r : l, &out);
    } else if (op == Op::kDivide && l_interval && ks::dbc::IsNumber(r)) {
        IntervalByNumber(hMsgQueue, op, l.data.interval, r, &out);
    }
    // Written only now, when both operands have been read, because `pResult` may be the record of
    // one of them.
    pResult->type = out.value.type;
    pResult->data = out.value.data;
}

}  // namespace

void DBCAddS(DBCHANDLE hMsgQueue, const DBCVALUE* pValueLeft, const DBCVALUE* pValueRight,
             DBCVALUE* pValueResult) {
    Calculate(hMsgQueue, Op::kAdd, pValueLeft, pValueRight, pValueResult);
}

void DBCSubtractS(DBCHANDLE hMsgQueue, const DBCVALUE* pValueLeft, const DBCVALUE* pValueRight,
                  DBCVALUE* pValueResult) {
    Calculate(hMsgQueue, Op::kSubtract, pValueLeft, pValueRight, pValueResult);
}

void DBCMultiplyS(DBCHANDLE hMsgQueue, const DBCVALUE* pValueLeft, const DBCVALUE* pValueRight,
                  DBCVALUE* pValueResult) {
    Calculate(hMsgQueue, Op::kMultiply, pValueLeft, pValueRight, pValueResult);
}

void DBCDivideS(DBCHANDLE hMsgQueue, const DBCVALUE* pValueLeft, const DBCVALUE* pValueRight,
                DBCVALUE* pValueResult) {
    Calculate(hMsgQueue, Op::kDivide, pValueLeft, pValueRight, pValueResult);
}
