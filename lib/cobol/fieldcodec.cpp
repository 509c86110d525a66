// Numbers read from and written to COBOL fields: binary, display, packed, floating; zero fields.
#include "lib/cobol/fieldcodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "lib/cobol/fieldtypes.h"

namespace ks::cobol {

namespace {

// Marks a negative number inside a sign-carrying digit: "5" is 0x35 and becomes 0x75. The writers
// set it with OR, and ReadDisplay clears it to get the digit back.
constexpr KSBYTE_T kNegativeZone = 0x40;

// Decides the order for both reading and writing; a binary type not listed here is stored lowest
// byte first.
bool IsBigEndian(std::int32_t type) {
    switch (type) {
        case kBinarySigned:
        case kCompSigned:
        case kComp0:
        case kComp4Signed:
        case kBinary:
        case kComp:
        case kComp4:
            return true;
        default:
            return false;
    }
}

bool IsSignedBinary(std::int32_t type) {
    switch (type) {
        case kBinarySigned:
        case kCompSigned:
        case kComp0:
        case kComp4Signed:
        case kComp5Signed:
        case kCompXSigned:
            return true;
        default:
            return false;
    }
}

// The byte of the field at significance `rank` (0 the lowest), the order
// its type's IsBigEndian gives.
size_t BytePosition(bool big_endian, size_t length, size_t rank) {
    // In a big-endian field of 4 bytes, rank 0 is byte 3 and rank 3 is byte 0.
    return big_endian ? length - 1 - rank : rank;
}

ConvertStatus ReadBinary(std::int32_t type, std::span<const KSBYTE_T> bytes, Decimal& integer) {
    size_t length = bytes.size();
    size_t low = std::min<size_t>(length, 8);
    const bool big_endian = IsBigEndian(type);
    std::uint64_t bits = 0;
    // Goes from the highest rank down, so that each shift makes room for the next byte: big-endian
    // 01 2C gives 0x01, then 0x012C, which is 300.
    for (size_t rank = low; rank-- > 0;) {
        bits = (bits << 8) | bytes[BytePosition(big_endian, length, rank)];
    }
    bool is_signed = IsSignedBinary(type);
    // The shift needs at least one byte; ReadNumericField returns early for an empty field.
    bool negative = is_signed && (bits >> (low * 8 - 1)) & 1;
    // Extends the sign to 64 bits: the single byte 0xFE becomes 0xFF...FE, whose magnitude is then
    // 2. Eight bytes are left out because a shift by 64 is undefined.
    if (negative && low < 8) {
        bits |= ~std::uint64_t{0} << (low * 8);
    }
    // Bytes beyond eight may only extend the sign.
    KSBYTE_T extension = negative ? 0xFF : 0x00;
    for (size_t rank = low; rank < length; ++rank) {
        if (bytes[BytePosition(big_endian, length, rank)] != extension) {
            return ConvertStatus::kOutOfRange;
        }
    }
    // Negating as unsigned also works for the lowest value, whose magnitude 2^63 does not fit a
    // signed 64-bit integer.
    std::uint64_t magnitude = negative ? 0 - bits : bits;
    integer = DecimalOfMagnitude(magnitude, negative);
    return ConvertStatus::kOk;
}

// Both ways of storing a binary number end here. Magnitude and sign come apart, so that the full
// unsigned range and -2^63 take the same path. The range is checked before the first byte is
// written, so a refused value leaves the field as it was.
ConvertStatus WriteBinary(std::int32_t type, std::uint64_t magnitude, bool negative,
                          std::span<KSBYTE_T> bytes) {
    size_t length = bytes.size();
    size_t bits = std::min<size_t>(length, 8) * 8;
    bool is_signed = IsSignedBinary(type);
    if (negative && !is_signed) {
        return ConvertStatus::kOutOfRange;
    }
    // The largest magnitude of each sign the field holds.
    std::uint64_t all = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
    // For one byte `all` is 255: an unsigned field takes 0 to 255, a signed one magnitudes up to
    // 127, or 128 when negative.
    std::uint64_t limit = !is_signed ? all : negative ? all / 2 + 1 : all / 2;
    if (magnitude > limit) {
        return ConvertStatus::kOutOfRange;
    }
    std::uint64_t value = negative ? 0 - magnitude : magnitude;
    const bool big_endian = IsBigEndian(type);
    for (size_t rank = 0; rank < length; ++rank) {
        // Ranks from 8 up are filled with the sign, since shifting by 64 bits or more is
        // undefined; ReadBinary demands this same filling.
        KSBYTE_T byte = rank < 8   ? static_cast<KSBYTE_T>(value >> (rank * 8))
                        : negative ? KSBYTE_T{0xFF}
                                   : KSBYTE_T{0x00};
        bytes[BytePosition(big_endian, length, rank)] = byte;
    }
    return ConvertStatus::kOk;
}

ConvertStatus WriteBinary(std::int32_t type, const Decimal& integer, std::span<KSBYTE_T> bytes) {
    std::uint64_t magnitude = 0;
    // The number must pass through 64 bits, so a larger one is refused even when the field has
    // more than eight bytes.
    if (IntegerMagnitude(integer, magnitude) != ConvertStatus::kOk) {
        return ConvertStatus::kOutOfRange;
    }
    return WriteBinary(type, magnitude, integer.negative, bytes);
}

// Where the digits and the sign of a display field lie.
struct DisplayLayout {
    size_t first_digit;
    // Counts a byte that holds both digit and sign, but not a separate sign byte.
    size_t digit_count;
    enum class Sign { kNone, kEmbeddedLast, kEmbeddedFirst, kSeparateLast, kSeparateFirst } sign;
};

// For 4 bytes, a separate sign leaves 3 digits, starting at byte 0 or 1, while an embedded sign
// leaves all 4. The tests for length 0 keep `length - 1` from wrapping around.
DisplayLayout LayoutOf(std::int32_t type, size_t length) {
    using Sign = DisplayLayout::Sign;
    switch (type) {
        case kDisplayLeading:
            return {0, length, Sign::kEmbeddedFirst};
        case kDisplayTrailingSeparate:
            return {0, length == 0 ? 0 : length - 1, Sign::kSeparateLast};
        case kDisplayLeadingSeparate:
            return {length == 0 ? size_t{0} : size_t{1}, length == 0 ? 0 : length - 1,
                    Sign::kSeparateFirst};
        case kDisplay:
            return {0, length, Sign::kNone};
        default:  // 12 and the long COMP-0
            return {0, length, Sign::kEmbeddedLast};
    }
}

// Takes the digits from left to right. On failure `integer` may already hold some of them, so the
// status has to be checked before the number is used.
ConvertStatus ReadDisplay(std::int32_t type, std::span<const KSBYTE_T> bytes, Decimal& integer) {
    using Sign = DisplayLayout::Sign;
    DisplayLayout layout = LayoutOf(type, bytes.size());
    integer = Decimal{};
    bool negative = false;
    size_t sign_byte = layout.sign == Sign::kEmbeddedFirst || layout.sign == Sign::kSeparateFirst
                           ? 0
                           : bytes.size() - 1;
    if (layout.sign == Sign::kSeparateFirst || layout.sign == Sign::kSeparateLast) {
        KSBYTE_T sign = bytes[sign_byte];
        // A blank in the sign position is accepted and means a positive number.
        if (sign != '+' && sign != '-' && sign != ' ') {
            return ConvertStatus::kInvalidCharacter;
        }
        negative = sign == '-';
    }
    bool embedded = layout.sign == Sign::kEmbeddedFirst || layout.sign == Sign::kEmbeddedLast;
    for (size_t i = layout.first_digit; i < layout.first_digit + layout.digit_count; ++i) {
        KSBYTE_T byte = bytes[i];
        // Has to come before the digit check, which would refuse the marked byte: 0x75 turns into
        // "5" and makes the number negative, while 0x7D turns into 0x3D and is still refused
        // below.
        if (embedded && i == sign_byte && (byte & 0xF0) == 0x70) {
            negative = true;
            byte = static_cast<KSBYTE_T>(byte & ~kNegativeZone);
        }
        // Blanks count as zeros at any digit position, so a field of blanks reads as 0.
        if (byte == ' ') {
            byte = '0';
        }
        if (byte < '0' || byte > '9') {
            return ConvertStatus::kInvalidCharacter;
        }
        // Skipping leading zeros keeps the rule of Decimal and lets a field longer than kMaxDigits
        // be read, as long as its significant digits fit.
        if (integer.count > 0 || byte != '0') {
            if (integer.count == kMaxDigits) {
                return ConvertStatus::kOutOfRange;
            }
            integer.digits[static_cast<size_t>(integer.count++)] = static_cast<char>(byte);
        }
    }
    // A zero never keeps a minus sign, whatever the field says.
    integer.negative = negative && !integer.is_zero();
    return ConvertStatus::kOk;
}

ConvertStatus WriteDisplay(std::int32_t type, const Decimal& integer, std::span<KSBYTE_T> bytes) {
    using Sign = DisplayLayout::Sign;
    DisplayLayout layout = LayoutOf(type, bytes.size());
    // Checked before the field is touched; an unsigned display field has no place for a minus.
    if (static_cast<size_t>(integer.count) > layout.digit_count ||
        (integer.negative && layout.sign == Sign::kNone)) {
        return ConvertStatus::kOutOfRange;
    }
    std::fill(bytes.begin(), bytes.end(), KSBYTE_T{'0'});
    size_t end = layout.first_digit + layout.digit_count;
    for (int i = 0; i < integer.count; ++i) {
        // Aligns the digits to the right over the "0" fill: 12 in four digit bytes goes to bytes 2
        // and 3 and gives "0012".
        bytes[end - static_cast<size_t>(integer.count) + static_cast<size_t>(i)] =
            static_cast<KSBYTE_T>(integer.digits[static_cast<size_t>(i)]);
    }
    switch (layout.sign) {
        case Sign::kEmbeddedLast:
            // The digit is already in place, so OR adds only the sign: -125 in three bytes ends in
            // 0x75.
            bytes.back() |= integer.negative ? kNegativeZone : 0;
            break;
        case Sign::kEmbeddedFirst:
            bytes.front() |= integer.negative ? kNegativeZone : 0;
            break;
        case Sign::kSeparateLast:
            bytes.back() = integer.negative ? '-' : '+';
            break;
        case Sign::kSeparateFirst:
            bytes.front() = integer.negative ? '-' : '+';
            break;
        case Sign::kNone:
            break;
    }
    return ConvertStatus::kOk;
}

// Without a sign nibble every nibble is a digit: three bytes hold 6 digits in COMP-6 and 5 in the
// other packed types.
bool HasSignNibble(std::int32_t type) {
    return type != kComp6;
}

// Reads high nibble before low, so 12 3D gives the digits 1, 2, 3 and the sign D, which is -123.
ConvertStatus ReadPacked(std::int32_t type, std::span<const KSBYTE_T> bytes, Decimal& integer) {
    integer = Decimal{};
    size_t nibbles = bytes.size() * 2 - (HasSignNibble(type) ? 1 : 0);
    for (size_t i = 0; i < nibbles; ++i) {
        KSBYTE_T byte = bytes[i / 2];
        int digit = i % 2 == 0 ? byte >> 4 : byte & 0x0F;
        if (digit > 9) {
            return ConvertStatus::kInvalidCharacter;
        }
        if (integer.count > 0 || digit != 0) {
            if (integer.count == kMaxDigits) {
                return ConvertStatus::kOutOfRange;
            }
            integer.digits[static_cast<size_t>(integer.count++)] = static_cast<char>('0' + digit);
        }
    }
    // Only D means negative; any other value in the sign nibble, even a digit, reads as positive.
    bool negative = HasSignNibble(type) && (bytes.back() & 0x0F) == 0x0D;
    integer.negative = negative && !integer.is_zero();
    return ConvertStatus::kOk;
}

ConvertStatus WritePacked(std::int32_t type, const Decimal& integer, std::span<KSBYTE_T> bytes) {
    bool signed_nibble = type == kComp3Signed || type == kPackedSigned;
    size_t nibbles = bytes.size() * 2 - (HasSignNibble(type) ? 1 : 0);
    if (static_cast<size_t>(integer.count) > nibbles || (integer.negative && !signed_nibble)) {
        return ConvertStatus::kOutOfRange;
    }
    // The nibbles are added with OR below, so the old contents have to be cleared first.
    std::fill(bytes.begin(), bytes.end(), KSBYTE_T{0});
    // Aligns to the right: -123 in three bytes has 5 digit nibbles, so it starts at nibble 2 and
    // gives 00 12 3D.
    size_t first = nibbles - static_cast<size_t>(integer.count);
    for (int i = 0; i < integer.count; ++i) {
        size_t nibble = first + static_cast<size_t>(i);
        auto digit = static_cast<KSBYTE_T>(integer.digits[static_cast<size_t>(i)] - '0');
        bytes[nibble / 2] |= nibble % 2 == 0 ? static_cast<KSBYTE_T>(digit << 4) : digit;
    }
    if (HasSignNibble(type)) {
        // D is negative, C is not negative, F is the mark of an unsigned type. The digits never
        // reach this nibble, so it is still 0 here.
        bytes.back() |= !signed_nibble ? 0x0F : integer.negative ? 0x0D : 0x0C;
    }
    return ConvertStatus::kOk;
}

// Copies the bytes because a field may start at any address, where a direct float access could be
// misaligned. The caller checks that there are enough bytes.
template <typename Float>
Float Load(std::span<const KSBYTE_T> bytes) {
    Float value;
    std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}

// True for an empty span, which lets IsZero test one-byte fields by their sign-carrying byte
// alone.
bool AllAre(std::span<const KSBYTE_T> bytes, KSBYTE_T byte) {
    return std::all_of(bytes.begin(), bytes.end(), [&](KSBYTE_T b) { return b == byte; });
}

}  // namespace

FieldForm FormOf(std::int32_t type, std::size_t length) {
    switch (type) {
        case kAlphanumeric:
            return FieldForm::kText;
        case kComp0:
            // The one type whose form depends on its length: up to 2 bytes are binary, more are
            // display digits.
            return length <= 2 ? FieldForm::kBinary : FieldForm::kDisplay;
        case kBinarySigned:
        case kCompSigned:
        case kComp4Signed:
        case kComp5Signed:
        case kCompXSigned:
        case kBinary:
        case kComp:
        case kComp4:
        case kComp5:
        case kCompX:
            return FieldForm::kBinary;
        case kDisplayTrailing:
        case kDisplayLeading:
        case kDisplayTrailingSeparate:
        case kDisplayLeadingSeparate:
        case kDisplay:
            return FieldForm::kDisplay;
        case kComp3Signed:
        case kComp6:
        case kPackedSigned:
        case kComp3:
        case kPacked:
            return FieldForm::kPacked;
        case kComp1:
        case kComp2:
            return FieldForm::kFloat;
        default:
            return FieldForm::kOther;
    }
}

ConvertStatus ReadNumericField(std::int32_t type, std::span<const KSBYTE_T> bytes,
                               Decimal& integer) {
    integer = Decimal{};
    // The readers take the last byte or compute `size - 1`, so an empty field must stop here; it
    // reads as 0.
    if (bytes.empty()) {
        return ConvertStatus::kOk;
    }
    switch (FormOf(type, bytes.size())) {
        case FieldForm::kBinary:
            return ReadBinary(type, bytes, integer);
        case FieldForm::kDisplay:
            return ReadDisplay(type, bytes, integer);
        case FieldForm::kPacked:
            return ReadPacked(type, bytes, integer);
        default:
            return ConvertStatus::kInvalidCharacter;
    }
}

// The display and packed writers place the digits without looking at the exponent, so the value
// must already be scaled to an integer.
ConvertStatus WriteNumericField(std::int32_t type, const Decimal& integer,
                                std::span<KSBYTE_T> bytes) {
    if (bytes.empty()) {
        return integer.is_zero() ? ConvertStatus::kOk : ConvertStatus::kOutOfRange;
    }
    switch (FormOf(type, bytes.size())) {
        case FieldForm::kBinary:
            return WriteBinary(type, integer, bytes);
        case FieldForm::kDisplay:
            return WriteDisplay(type, integer, bytes);
        case FieldForm::kPacked:
            return WritePacked(type, integer, bytes);
        default:
            return ConvertStatus::kInvalidCharacter;
    }
}

ConvertStatus WriteBinaryField(std::int32_t type, std::int64_t value, std::span<KSBYTE_T> bytes) {
    if (bytes.empty()) {
        return value == 0 ? ConvertStatus::kOk : ConvertStatus::kOutOfRange;
    }
    auto bits = static_cast<std::uint64_t>(value);
    // The negation is done on unsigned bits, because negating the lowest std::int64_t would
    // overflow.
    return WriteBinary(type, value < 0 ? 0 - bits : bits, value < 0, bytes);
}

// A field that is too short gives 0, which the caller cannot tell from a stored 0.
double ReadFloatField(std::int32_t type, std::span<const KSBYTE_T> bytes) {
    if (type == kComp1) {
        return bytes.size() >= sizeof(float) ? Load<float>(bytes) : 0;
    }
    return bytes.size() >= sizeof(double) ? Load<double>(bytes) : 0;
}

// The range test comes first, as converting a double beyond the float range is undefined. 1e39 and
// infinity are refused, 1e-50 is refused because it would become 0, and NaN passes since its
// comparison with the maximum is false.
bool FitsSingle(double value) {
    return !(std::abs(value) > std::numeric_limits<float>::max()) &&
           (value == 0 || static_cast<float>(value) != 0);
}

ConvertStatus WriteFloatField(std::int32_t type, double value, std::span<KSBYTE_T> bytes) {
    bool single = type == kComp1;
    if (bytes.size() < (single ? sizeof(float) : sizeof(double)) ||
        (single && !FitsSingle(value))) {
        return ConvertStatus::kOutOfRange;
    }
    // Also clears the bytes behind the number when the field is longer than it.
    std::fill(bytes.begin(), bytes.end(), KSBYTE_T{0});
    if (single) {
        auto narrow = static_cast<float>(value);
        std::memcpy(bytes.data(), &narrow, sizeof narrow);
    } else {
        std::memcpy(bytes.data(), &value, sizeof value);
    }
    return ConvertStatus::kOk;
}

void WriteZero(std::int32_t type, std::span<KSBYTE_T> bytes) {
    if (bytes.empty()) {
        return;
    }
    switch (FormOf(type, bytes.size())) {
        case FieldForm::kBinary:
        case FieldForm::kFloat:
            std::fill(bytes.begin(), bytes.end(), KSBYTE_T{0});
            return;
        case FieldForm::kPacked:
            // The status can be ignored: a zero has no digits and no minus, so it is not refused.
            WritePacked(type, Decimal{}, bytes);
            return;
        case FieldForm::kDisplay:
            WriteDisplay(type, Decimal{}, bytes);
            // The zero of a trailing or leading embedded sign carries it.
            if (type == kDisplayTrailing) {
                // Turns the "0" into 0x70, which ReadDisplay still reads as a plain 0.
                bytes.back() |= kNegativeZone;
            } else if (type == kDisplayLeading) {
                bytes.front() |= kNegativeZone;
            }
            return;
        default:
            // Every code from kOdbcDate to kOdbcGuid counts, so a new one numbered between them
            // would be zeroed as bytes too.
            if ((type >= kOdbcDate && type <= kOdbcGuid) || type == kBtrieveDate) {
                std::fill(bytes.begin(), bytes.end(), KSBYTE_T{0});
            } else {
                std::fill(bytes.begin(), bytes.end(), KSBYTE_T{'0'});
            }
            return;
    }
}

// Tests the stored bytes and not the number read from them: a display field of blanks reads as 0
// in ReadDisplay but is not zero here.
bool IsZero(std::int32_t type, std::span<const KSBYTE_T> bytes) {
    if (bytes.empty()) {
        return true;
    }
    auto all_but_last = bytes.first(bytes.size() - 1);
    auto all_but_first = bytes.subspan(1);
    switch (type) {
        case kAlphanumeric:
        case kDisplay:
            return AllAre(bytes, '0');
        case kComp1:
        case kComp2:
            // A negative floating zero also compares equal to 0; a field that is too short is not
            // zero.
            return bytes.size() >= (type == kComp1 ? 4u : 8u) && ReadFloatField(type, bytes) == 0;
        case kComp3Signed:
        case kPackedSigned:
        case kComp3:
        case kPacked:
            // Looks only at the digit half of the last byte, so 0x0C, 0x0D and 0x0F all pass.
            return AllAre(all_but_last, 0) && (bytes.back() & 0xF0) == 0;
        case kDisplayTrailing:
            // The mask drops the sign bit, so both 0x30 and the 0x70 from WriteZero pass.
            return AllAre(all_but_last, '0') && (bytes.back() & 0x3F) == 0x30;
        case kDisplayLeading:
            return AllAre(all_but_first, '0') && (bytes.front() & 0x3F) == 0x30;
        case kDisplayTrailingSeparate:
            // The sign byte is not looked at.
            return AllAre(all_but_last, '0');
        case kDisplayLeadingSeparate:
            return AllAre(all_but_first, '0');
        case kComp0:
            // The long form holds digits, whose zero is "0" characters.
            if (bytes.size() > 2) {
                return AllAre(all_but_last, '0') && (bytes.back() & 0x3F) == 0x30;
            }
            return AllAre(bytes, 0);
        default:
            break;
    }
    if (FormOf(type, bytes.size()) == FieldForm::kBinary || type == kComp6 ||
        (type >= kOdbcDate && type <= kOdbcGuid) || type == kBtrieveDate) {
        return AllAre(bytes, 0);
    }
    return false;
}

}  // namespace ks::cobol
