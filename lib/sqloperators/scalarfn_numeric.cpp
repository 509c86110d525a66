// The numeric functions.
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "lib/base/text/text.h"
#include "lib/dbc/messages/messages.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sqloperators/scalarfn.h"
#include "lib/sqloperators/scalarfn_call.h"

namespace ks::sql::scalar {

namespace {

// The generator of RAND, one per thread, seeded with 1 as C's rand is.
thread_local std::uint32_t rand_seed = 1;

// A linear congruential step that relies on unsigned arithmetic wrapping at 32 bits. The result is
// bits 16 to 30 of the new state, so 0 to 32767; from the initial state 1 the first number is
// 1103527590 >> 16 = 16838.
std::int32_t NextRand() {
    rand_seed = rand_seed * 1103515245u + 12345u;
    return static_cast<std::int32_t>((rand_seed >> 16) & 32767u);
}

// Integers and decimals keep their exact form, and everything else goes through a double.
void Abs(const Call& call) {
    const DBCVALUE& v = call.Arg(0);
    if (v.type == DBC_VALUE_INTEGER) {
        // Widened before negating, as -2147483648 has no positive counterpart in 32 bits.
        call.SetWideInteger((v.data.i < 0 ? -std::int64_t{v.data.i} : std::int64_t{v.data.i}));
        return;
    }
    if (v.type == DBC_VALUE_DECIMAL) {
        ks::dbc::Exact x = ks::dbc::ExactOf(v);
        // The lowest 64-bit number cannot be negated, so it has to be caught before the sign is
        // turned.
        if (x.unscaled == std::numeric_limits<std::int64_t>::min()) {
            call.RangeError();
            return;
        }
        call.SetExact({x.unscaled < 0 ? -x.unscaled : x.unscaled, x.scale});
        return;
    }
    double x = 0.0;
    if (call.ReadDouble(0, &x)) {
        call.SetDouble(std::fabs(x));
    }
}

void Mod(const Call& call) {
    std::int32_t a = 0;
    std::int32_t b = 0;
    if (!call.ReadInteger(0, &a) || !call.ReadInteger(1, &b)) {
        return;
    }
    // Dividing by zero is undefined in C++, so it must be refused before the remainder is taken.
    // The result otherwise has the sign of the dividend: -7 modulo 3 is -1.
    if (b == 0) {
        DBCRegisterMsgS(call.queue(), "22012", 1, DBC_ERROR, DBCMSG_DIVISION_BY_ZERO_S);
        return;
    }
    // In 64 bits, so that the lowest integer modulo -1 is 0 as it should be.
    call.SetInteger(static_cast<std::int32_t>(std::int64_t{a} % b));
}

void Rand(const Call& call) {
    if (call.count() > 0) {
        std::int32_t seed = 0;
        if (!call.ReadInteger(0, &seed)) {
            return;
        }
        // A seed restarts the thread's sequence and the number is drawn right after, so the same
        // seed gives the same result. Later calls without a seed go on from there.
        rand_seed = static_cast<std::uint32_t>(seed);
    }
    call.SetDouble(NextRand());
}

// ROUND (halves up) and TRUNCATE (toward zero) to `n` decimal places.
void Places(const Call& call, bool round) {
    double x = 0.0;
    std::int32_t n = 0;
    if (!call.ReadDouble(0, &x) || !call.ReadInteger(1, &n)) {
        return;
    }
    // Powers of ten beyond 308 exceed the range of a double.
    if (n < -308 || n > 308) {
        call.RangeError();
        return;
    }
    double scaled = ks_pow10(x, n);
    // Halves go toward positive infinity, also below zero: -2.5 rounds to -2, while -2.7 gives
    // floor(-2.2) = -3 and truncates to -2.
    double whole = round ? std::floor(scaled + 0.5) : std::trunc(scaled);
    // For places after the point it divides by a power of ten, because 0.01 and its like have no
    // exact binary form. A negative `n` scales back up: 1234.5 with -2 goes to 12.345, then 12,
    // then 1200.
    call.SetDouble(n >= 0 ? whole / ks_pow10(1.0, n) : ks_pow10(whole, -n));
}

void Sign(const Call& call) {
    double x = 0.0;
    if (call.ReadDouble(0, &x)) {
        call.SetInteger(x > 0 ? 1 : (x < 0 ? -1 : 0));
    }
}

// The functions of one double argument, with the arguments out of range.
void OfOne(const Call& call, int code) {
    double x = 0.0;
    if (!call.ReadDouble(0, &x)) {
        return;
    }
    constexpr double kPi = std::numbers::pi;
    switch (code) {
        case kFnAcos:
        case kFnAsin:
            // Outside -1 to 1 the arc functions have no real result, so the argument is refused
            // before the library is called.
            if (x < -1.0 || x > 1.0) {
                call.RangeError();
            } else {
                call.SetDouble(code == kFnAcos ? std::acos(x) : std::asin(x));
            }
            break;
        case kFnAtan:
            call.SetDouble(std::atan(x));
            break;
        case kFnCeiling:
            call.SetDouble(std::ceil(x));
            break;
        case kFnCos:
            call.SetDouble(std::cos(x));
            break;
        case kFnCot:
            call.SetDouble(1.0 / std::tan(x));
            break;
        case kFnDegrees:
            call.SetDouble(x * 180.0 / kPi);
            break;
        case kFnExp:
            call.SetDouble(std::exp(x));
            break;
        case kFnFloor:
            call.SetDouble(std::floor(x));
            break;
        case kFnLog:
        case kFnLog10:
            // Zero is refused along with the negatives, as its logarithm is infinite; the square
            // root below accepts zero.
            if (x <= 0.0) {
                call.RangeError();
            } else {
                call.SetDouble(code == kFnLog ? std::log(x) : std::log10(x));
            }
            break;
        case kFnRadians:
            call.SetDouble(x * kPi / 180.0);
            break;
        case kFnSin:
            call.SetDouble(std::sin(x));
            break;
        case kFnSqrt:
            if (x < 0.0) {
                call.RangeError();
            } else {
                call.SetDouble(std::sqrt(x));
            }
            break;
        default:  // TAN
            call.SetDouble(std::tan(x));
            break;
    }
}

// ATAN2 and POWER share the reading of two doubles and differ in which pairs they refuse.
void OfTwo(const Call& call, int code) {
    double x = 0.0;
    double y = 0.0;
    if (!call.ReadDouble(0, &x) || !call.ReadDouble(1, &y)) {
        return;
    }
    if (code == kFnAtan2) {
        // The origin has no angle, though std::atan2 would return one. The first argument is the
        // ordinate: 1 and 0 give half of pi.
        if (x == 0.0 && y == 0.0) {
            call.RangeError();
        } else {
            call.SetDouble(std::atan2(x, y));
        }
    } else if (x == 0.0 && y <= 0.0) {
        call.RangeError();
    } else {
        call.SetDouble(std::pow(x, y));
    }
}

}  // namespace

// A null in any argument makes the result null before a function is chosen, so the functions above
// need no null test of their own. Codes without a case go to OfOne.
void NumericFunction(const Call& call, int code) {
    if (call.AnyNull()) {
        call.SetNull();
        return;
    }
    switch (code) {
        case kFnAbs:
            Abs(call);
            break;
        case kFnAtan2:
        case kFnPower:
            OfTwo(call, code);
            break;
        case kFnMod:
            Mod(call);
            break;
        case kFnPi:
            call.SetDouble(std::numbers::pi);
            break;
        case kFnRand:
            Rand(call);
            break;
        case kFnRound:
        case kFnTruncate:
            Places(call, code == kFnRound);
            break;
        case kFnSign:
            Sign(call);
            break;
        default:
            OfOne(call, code);
            break;
    }
}

}  // namespace ks::sql::scalar
