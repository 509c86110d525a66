// The integer a field of at most 18 digits holds, read straight into 64
// bits: DISPLAY digit bytes, packed digit nibbles, binary numbers. The
// callers that read many records use these; longer fields go through the
// decimal type (fieldcodec.h).
#pragma once

#include <cstdint>
#include <span>

#include "lib/dbc/types.h"

namespace ks::cobol {

// Most digits these reads take.
inline constexpr std::size_t kIntegerFieldDigits = 18;

// Bytes "0" to "9", at most 18 of them; false for any other byte.
bool DigitsValue(std::span<const KSBYTE_T> digits, std::int64_t& out);
// The first `nibbles` nibbles of `bytes` (high nibble first), each 0 to 9,
// at most 18 of them; false for a nibble above 9.
bool NibblesValue(std::span<const KSBYTE_T> bytes, std::size_t nibbles, std::int64_t& out);
// A binary number of 1 to 8 bytes, big-endian or in host order (COMP-5),
// two's complement when signed; false for other lengths.
bool BinaryValue(std::span<const KSBYTE_T> bytes, bool big_endian, bool is_signed,
                 std::int64_t& out);

}  // namespace ks::cobol
