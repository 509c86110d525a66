// The integer a field of at most 18 digits holds, read straight into 64
// bits: DISPLAY digit bytes, packed digit nibbles, binary numbers. The
// callers that read many records use these (inline, they are on every
// field of every row); longer fields go through the decimal type
// (fieldcodec.h).
#pragma once

#include <cstdint>
#include <span>

#include "lib/dbc/types.h"

namespace ks::cobol {

// Most digits these reads take.
inline constexpr std::size_t kIntegerFieldDigits = 18;

// Bytes "0" to "9", at most 18 of them; false for any other byte.
inline bool DigitsValue(std::span<const KSBYTE_T> digits, std::int64_t& out) {
    if (digits.size() > kIntegerFieldDigits) {
        return false;
    }
    std::int64_t value = 0;
    for (KSBYTE_T byte : digits) {
        unsigned digit = static_cast<unsigned>(byte) - '0';
        if (digit > 9) {
            return false;
        }
        value = value * 10 + digit;
    }
    out = value;
    return true;
}

// The first `nibbles` nibbles of `bytes` (high nibble first), each 0 to 9,
// at most 18 of them; false for a nibble above 9.
inline bool NibblesValue(std::span<const KSBYTE_T> bytes, std::size_t nibbles, std::int64_t& out) {
    if (nibbles > kIntegerFieldDigits || nibbles > bytes.size() * 2) {
        return false;
    }
    std::int64_t value = 0;
    std::size_t whole = nibbles / 2;
    for (std::size_t i = 0; i < whole; ++i) {
        unsigned high = bytes[i] >> 4;
        unsigned low = bytes[i] & 0x0Fu;
        if (high > 9 || low > 9) {
            return false;
        }
        value = value * 100 + high * 10 + low;
    }
    if (nibbles % 2 != 0) {
        unsigned high = bytes[whole] >> 4;
        if (high > 9) {
            return false;
        }
        value = value * 10 + high;
    }
    out = value;
    return true;
}

// A binary number of 1 to 8 bytes, big-endian or in host order (COMP-5),
// two's complement when signed; false for other lengths.
inline bool BinaryValue(std::span<const KSBYTE_T> bytes, bool big_endian, bool is_signed,
                        std::int64_t& out) {
    std::size_t length = bytes.size();
    if (length == 0 || length > 8) {
        return false;
    }
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < length; ++i) {
        bits = (bits << 8) | bytes[big_endian ? i : length - 1 - i];
    }
    if (is_signed && length < 8 && (bits >> (length * 8 - 1)) != 0) {
        bits |= ~std::uint64_t{0} << (length * 8);
    }
    if (!is_signed && length == 8 && (bits >> 63) != 0) {
        return false;  // beyond the signed 64 bits
    }
    out = static_cast<std::int64_t>(bits);
    return true;
}

}  // namespace ks::cobol
