/*
 * Turns digit bytes, packed nibbles or binary bytes into a signed 64-bit integer without going
 * through Decimal. Each function checks the length first and sets `out` only on success, so a
 * refused field leaves the caller's value unchanged.
 */
#include "lib/cobol/fieldcodec_integer.h"

namespace ks::cobol {

bool DigitsValue(std::span<const KSBYTE_T> digits, std::int64_t& out) {
    if (digits.size() > kIntegerFieldDigits) {
        return false;
    }
    std::int64_t value = 0;
    for (KSBYTE_T byte : digits) {
        // A byte below "0" wraps to a huge unsigned number, so one comparison catches both sides.
        unsigned digit = static_cast<unsigned>(byte) - '0';
        if (digit > 9) {
            return false;
        }
        value = value * 10 + digit;
    }
    out = value;
    return true;
}

bool NibblesValue(std::span<const KSBYTE_T> bytes, std::size_t nibbles, std::int64_t& out) {
    if (nibbles > kIntegerFieldDigits || nibbles > bytes.size() * 2) {
        return false;
    }
    std::int64_t value = 0;
    for (std::size_t i = 0; i < nibbles; ++i) {
        unsigned digit = i % 2 == 0 ? bytes[i / 2] >> 4 : bytes[i / 2] & 0x0Fu;
        if (digit > 9) {
            return false;
        }
        // Cannot overflow, since 18 nines are below 2^63.
        value = value * 10 + digit;
    }
    out = value;
    return true;
}

bool BinaryValue(std::span<const KSBYTE_T> bytes, bool big_endian, bool is_signed,
                 std::int64_t& out) {
    std::size_t length = bytes.size();
    if (length == 0 || length > 8) {
        return false;
    }
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < length; ++i) {
        bits = (bits << 8) | bytes[big_endian ? i : length - 1 - i];
    }
    // Extends the sign: 0xFE becomes -2. Eight bytes already fill the word.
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
