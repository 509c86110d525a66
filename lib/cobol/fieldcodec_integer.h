// The integer a field of at most 18 digits holds, read straight into 64
// bits: DISPLAY digit bytes, packed digit nibbles, binary numbers. The
// callers that read many records use these (inline, they are on every
// field of every row); longer fields go through the decimal type
// (fieldcodec.h).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

#include "lib/dbc/messages/types.h"

namespace ks::cobol {

// Most digits these reads take.
inline constexpr std::size_t kIntegerFieldDigits = 18;

// One byte at a time: the short fields of the reads below, and the
// reference they agree with.
inline bool DigitsValueBytewise(std::span<const KSBYTE_T> digits, std::int64_t& out) {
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

inline bool NibblesValueBytewise(std::span<const KSBYTE_T> bytes, std::size_t nibbles,
                                 std::int64_t& out) {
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

namespace integer_detail {

inline constexpr std::uint64_t kEveryByte = 0x0101010101010101u;

// `count` (4 to 8) bytes from `bytes`, the first in the lowest byte: two
// loads of four that overlap in the middle.
inline std::uint64_t LoadBytes(const KSBYTE_T* bytes, std::size_t count) {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::memcpy(&first, bytes, 4);
    std::memcpy(&last, bytes + count - 4, 4);
    if constexpr (std::endian::native == std::endian::big) {
        first = __builtin_bswap32(first);
        last = __builtin_bswap32(last);
    }
    return first | std::uint64_t{last} << ((count - 4) * 8);
}

// Eight digit bytes, the first in the lowest byte, as their number; false
// unless every byte is "0" to "9".
inline bool EightDigits(std::uint64_t word, std::uint64_t& out) {
    if ((word & 0xF0 * kEveryByte) != 0x30 * kEveryByte ||
        ((word + 0x06 * kEveryByte) & 0xF0 * kEveryByte) != 0x30 * kEveryByte) {
        return false;
    }
    std::uint64_t digits = word - 0x30 * kEveryByte;
    digits = (digits * 2561) >> 8 & 0x00FF00FF00FF00FFu;      // pairs
    digits = (digits * 6553601) >> 16 & 0x0000FFFF0000FFFFu;  // fours
    out = (digits * 42949672960001u) >> 32;                   // eight
    return true;
}

// Up to 16 digit nibbles, the last in the lowest nibble, as their number;
// false for a nibble above 9.
inline bool NibbleDigits(std::uint64_t nibbles, std::uint64_t& out) {
    // Adding 6 carries out of exactly the nibbles above 9.
    constexpr std::uint64_t kSixes = 0x6666666666666666u;
    std::uint64_t sum = nibbles + kSixes;
    if (((sum ^ nibbles ^ kSixes) & 0x1111111111111110u) != 0 || (nibbles >> 60) > 9) {
        return false;
    }
    std::uint64_t value = (nibbles >> 4 & 0x0F * kEveryByte) * 10 + (nibbles & 0x0F * kEveryByte);
    value = (value >> 8 & 0x00FF00FF00FF00FFu) * 100 + (value & 0x00FF00FF00FF00FFu);
    value = (value >> 16 & 0x0000FFFF0000FFFFu) * 10000 + (value & 0x0000FFFF0000FFFFu);
    out = (value >> 32) * 100000000 + (value & 0xFFFFFFFFu);
    return true;
}

}  // namespace integer_detail

// Digit bytes of a field of 8 to 18 digits, eight at a time (the first
// run of four or more read with leading "0" bytes).
[[gnu::noinline]] inline bool DigitsValueWordwise(std::span<const KSBYTE_T> digits,
                                                  std::int64_t& out) {
    using namespace integer_detail;
    std::size_t count = digits.size();
    if (count < 8 || count > kIntegerFieldDigits) {
        return false;
    }
    const KSBYTE_T* at = digits.data();
    std::size_t head = count % 8;  // the first run, then whole runs of eight
    std::uint64_t value = 0;
    if (head >= 4) {
        std::uint64_t zeros = 0x30 * kEveryByte >> (head * 8);
        if (!EightDigits(LoadBytes(at, head) << ((8 - head) * 8) | zeros, value)) {
            return false;
        }
    } else if (head > 0) {
        std::int64_t first = 0;
        if (!DigitsValueBytewise(digits.first(head), first)) {
            return false;
        }
        value = static_cast<std::uint64_t>(first);
    }
    for (std::size_t run = head; run < count; run += 8) {
        std::uint64_t eight = 0;
        if (!EightDigits(LoadBytes(at + run, 8), eight)) {
            return false;
        }
        value = value * 100000000 + eight;
    }
    out = static_cast<std::int64_t>(value);
    return true;
}

// The first `nibbles` (at most 16) of 4 to 8 bytes at once.
[[gnu::noinline]] inline bool NibblesValueWordwise(std::span<const KSBYTE_T> bytes,
                                                   std::size_t nibbles, std::int64_t& out) {
    using namespace integer_detail;
    std::size_t used = (nibbles + 1) / 2;  // the bytes that hold them
    if (used < 4 || nibbles > 16 || used > bytes.size()) {
        return false;
    }
    std::uint64_t word = LoadBytes(bytes.data(), used);
    // The first byte most significant, the nibble after the last dropped.
    word = __builtin_bswap64(word) >> ((8 - used) * 8);
    word >>= (used * 2 - nibbles) * 4;
    std::uint64_t value = 0;
    if (!NibbleDigits(word, value)) {
        return false;
    }
    out = static_cast<std::int64_t>(value);
    return true;
}

// Bytes "0" to "9", at most 18 of them; false for any other byte. Fields
// of eight digits or more are read eight bytes at a time.
inline bool DigitsValue(std::span<const KSBYTE_T> digits, std::int64_t& out) {
    if (digits.size() >= 8) {
        return DigitsValueWordwise(digits, out);
    }
    return DigitsValueBytewise(digits, out);
}

// The first `nibbles` nibbles of `bytes` (high nibble first), each 0 to 9,
// at most 18 of them; false for a nibble above 9. Fields of 5 to 8 bytes
// are read at once.
inline bool NibblesValue(std::span<const KSBYTE_T> bytes, std::size_t nibbles, std::int64_t& out) {
    if (nibbles >= 9 && nibbles <= 16 && nibbles <= bytes.size() * 2) {
        return NibblesValueWordwise(bytes, nibbles, out);
    }
    return NibblesValueBytewise(bytes, nibbles, out);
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

// A binary number of exactly `kLength` bytes (2, 4 or 8), as BinaryValue
// reads it, with one load; an unsigned 8-byte number stays with
// BinaryValue, which refuses what exceeds the signed 64 bits.
template <std::size_t kLength, bool kBigEndian, bool kSigned>
inline std::int64_t FixedBinaryValue(const KSBYTE_T* bytes) {
    static_assert(kLength == 2 || kLength == 4 || (kLength == 8 && kSigned));
    using Bits = std::conditional_t<kLength == 2, std::uint16_t,
                                    std::conditional_t<kLength == 4, std::uint32_t, std::uint64_t>>;
    using Signed = std::make_signed_t<Bits>;
    Bits bits = 0;
    std::memcpy(&bits, bytes, kLength);
    if constexpr (kBigEndian != (std::endian::native == std::endian::big)) {
        if constexpr (kLength == 2) {
            bits = __builtin_bswap16(bits);
        } else if constexpr (kLength == 4) {
            bits = __builtin_bswap32(bits);
        } else {
            bits = __builtin_bswap64(bits);
        }
    }
    if constexpr (kSigned) {
        return static_cast<Signed>(bits);
    } else {
        return static_cast<std::int64_t>(bits);
    }
}

}  // namespace ks::cobol
