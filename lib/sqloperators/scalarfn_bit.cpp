// BIT_AND, BIT_OR, BIT_XOR and BIT_NOT on integers and on binary values.
#include <algorithm>
#include <cstdint>

#include "lib/dbc/strings/dbcstring.h"
#include "lib/sqloperators/scalarfn.h"
#include "lib/sqloperators/scalarfn_call.h"

namespace ks::sql::scalar {

namespace {

// Computes the bit functions on two kinds of operand. BitFunction settles nulls first and then
// picks the path by the type of the first argument: OnIntegers works on one 32-bit word, OnBytes
// byte by byte, and both use Combine. Any other type leaves the result undefined.
std::uint32_t Combine(int code, std::uint32_t a, std::uint32_t b) {
    switch (code) {
        case kFnBitAnd:
            return a & b;
        case kFnBitOr:
            return a | b;
        case kFnBitXor:
            return a ^ b;
        default:
            return ~a;
    }
}

void OnIntegers(const Call& call, int code) {
    std::int32_t b = 0;
    if (code != kFnBitNot && !call.ReadInteger(1, &b)) {
        return;
    }
    // Unsigned words keep the sign bit an ordinary bit: BIT_NOT of 5 is 0xFFFFFFFA, which is
    // stored as -6.
    auto bits = Combine(code, static_cast<std::uint32_t>(call.Arg(0).data.i),
                        static_cast<std::uint32_t>(b));
    call.SetInteger(static_cast<std::int32_t>(bits));
}

struct Bytes {
    const KSBYTE_T* data;
    DBCLEN length;
};

Bytes BytesOf(const DBCVALUE& v) {
    return {v.data.binary.data, DBCByteLengthS(v.data.binary.data, v.data.binary.length)};
}

// Byte i of the result: both operands' bytes combined; where one has ended,
// 0 for AND and the other's byte for OR and XOR.
void OnBytes(const Call& call, int code) {
    Bytes a = BytesOf(call.Arg(0));
    Bytes b{nullptr, 0};
    if (code != kFnBitNot) {
        if (call.TypeOf(1) != DBC_VALUE_BINARY) {
            return;
        }
        b = BytesOf(call.Arg(1));
    }
    DBCLEN length = std::max(a.length, b.length);
    KSBYTE_T* out = call.NewBytes(static_cast<std::uint64_t>(length));
    for (DBCLEN i = 0; out != nullptr && i < length; ++i) {
        bool in_a = i < a.length;
        bool in_b = i < b.length;
        std::uint32_t x = in_a ? a.data[i] : 0;
        std::uint32_t y = in_b ? b.data[i] : 0;
        // BIT_NOT has no second operand, so in_b is false throughout; without this exception its
        // bytes would be copied unchanged by x | y. For the bytes F0 0F with FF, AND gives F0 00
        // and OR gives FF 0F.
        bool both = code == kFnBitNot || (in_a && in_b);
        std::uint32_t byte = both ? Combine(code, x, y) : (code == kFnBitAnd ? 0 : (x | y));
        out[i] = static_cast<KSBYTE_T>(byte);
    }
}

}  // namespace

void BitFunction(const Call& call, int code) {
    // The second argument is tested only where the function takes one, because a missing argument
    // reads as null and would turn every BIT_NOT into null.
    if (call.IsNull(0) || (code != kFnBitNot && call.IsNull(1))) {
        call.SetNull();
    } else if (call.TypeOf(0) == DBC_VALUE_INTEGER) {
        OnIntegers(call, code);
    } else if (call.TypeOf(0) == DBC_VALUE_BINARY) {
        OnBytes(call, code);
    }
}

}  // namespace ks::sql::scalar
