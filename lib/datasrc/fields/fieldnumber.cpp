// The numeric formats on the COBOL field codecs of lib/cobol: the digits,
// packed nibbles and binary numbers are theirs; the sign conventions of the
// data-source formats (Micro Focus, mbp, CA-Realia) and the choice between
// a long and a double are made here.
#include "lib/datasrc/fields/fieldnumber.h"

#include "lib/datasrc/fields/fieldformats.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/cobol/decimal.h"
#include "lib/cobol/fieldcodec.h"
#include "lib/cobol/fieldcodec_informix.h"
#include "lib/cobol/fieldcodec_integer.h"
#include "lib/cobol/fieldtypes.h"
#include "lib/datasrc/tables/dscodes.h"
#include "lib/datasrc/tables/dsnullfield.h"
#include "lib/dbc/datatypes/convert.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/datatypes/value_decimal.h"

namespace {

using ks::cobol::ConvertStatus;
using ks::cobol::Decimal;
namespace cobol = ks::cobol;

constexpr std::size_t kMaxDigitBytes = cobol::kMaxDigits;

// Where a DISPLAY format keeps its sign.
enum class SignAt { kNone, kLastZone, kFirstZone, kLastByte, kFirstByte };

struct Format {
    std::int32_t codec;  // the lib/cobol field type of the digits (read) and the number (write)
    SignAt sign;
};

// The lib/cobol type that writes a DISPLAY number with its sign.
std::int32_t SignedDisplayCodec(int native) {
    switch (native) {
        case DS_NATIVE_DISPLAY_TRAILING:
        case DS_NATIVE_BTRIEVE_NUMERIC:
            return cobol::kDisplayTrailing;
        case DS_NATIVE_DISPLAY_LEADING:
            return cobol::kDisplayLeading;
        case DS_NATIVE_DISPLAY_TRAILING_SEPARATE:
            return cobol::kDisplayTrailingSeparate;
        case DS_NATIVE_DISPLAY_LEADING_SEPARATE:
            return cobol::kDisplayLeadingSeparate;
        default:
            return cobol::kDisplay;
    }
}

// The zones a sign byte may have besides the plain digit zone 3: the
// negative zones of the format's COBOL system.
constexpr bool SignZoneAllowed(int native, KSBYTE_T byte) {
    int zone = byte >> 4;
    if (zone == 0x3) {
        return true;
    }
    switch (native) {
        case DS_NATIVE_MBP_DISPLAY_TRAILING:
        case DS_NATIVE_MBP_DISPLAY_LEADING:
            return zone == 0x4;
        case DS_NATIVE_CA_DISPLAY_TRAILING:
        case DS_NATIVE_CA_DISPLAY_LEADING:
            return zone == 0x2 || zone == 0x7;
        default:
            return zone == 0x7;
    }
}

constexpr Format FormatOf(int native) {
    switch (native) {
        case DS_NATIVE_COMP3_UNSIGNED:
            return {cobol::kComp3, SignAt::kNone};
        case DS_NATIVE_COMP3:
            return {cobol::kComp3Signed, SignAt::kNone};
        case DS_NATIVE_COMP4_UNSIGNED:
            return {cobol::kComp4, SignAt::kNone};
        case DS_NATIVE_COMP4:
            return {cobol::kComp4Signed, SignAt::kNone};
        case DS_NATIVE_COMP5_UNSIGNED:
            return {cobol::kComp5, SignAt::kNone};
        case DS_NATIVE_COMP5:
            return {cobol::kComp5Signed, SignAt::kNone};
        case DS_NATIVE_COMP6:
            return {cobol::kComp6, SignAt::kNone};
        case DS_NATIVE_DISPLAY:
            return {cobol::kDisplay, SignAt::kNone};
        case DS_NATIVE_DISPLAY_TRAILING:
        case DS_NATIVE_MBP_DISPLAY_TRAILING:
        case DS_NATIVE_CA_DISPLAY_TRAILING:
        case DS_NATIVE_BTRIEVE_NUMERIC:
            return {cobol::kDisplay, SignAt::kLastZone};
        case DS_NATIVE_DISPLAY_LEADING:
        case DS_NATIVE_MBP_DISPLAY_LEADING:
        case DS_NATIVE_CA_DISPLAY_LEADING:
            return {cobol::kDisplay, SignAt::kFirstZone};
        case DS_NATIVE_DISPLAY_TRAILING_SEPARATE:
            return {cobol::kDisplay, SignAt::kLastByte};
        case DS_NATIVE_DISPLAY_LEADING_SEPARATE:
            return {cobol::kDisplay, SignAt::kFirstByte};
        default:
            return {0, SignAt::kNone};
    }
}

bool IsDisplay(int native) {
    return FormatOf(native).codec == cobol::kDisplay;
}

// Whether a sign zone says negative: bit 0x40 for Micro Focus and mbp,
// the zones 2 and 7 for CA-Realia.
constexpr bool NegativeZone(int native, KSBYTE_T byte) {
    if (native == DS_NATIVE_CA_DISPLAY_TRAILING || native == DS_NATIVE_CA_DISPLAY_LEADING) {
        return (byte >> 4) == 0x2 || (byte >> 4) == 0x7;
    }
    return (byte & 0x40) != 0;
}

void SetNull(DBCVALUE* value) {
    std::memset(&value->data, 0, sizeof(value->data));
    value->type = DBC_VALUE_NULL;
}

// 10^n for the exact range of doubles.
constexpr std::array<double, 23> kPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A field's integer: in 64 bits when it has at most 18 digits, else in the
// decimal type (made only for such fields). The 64-bit cases are inline,
// the decimal ones out of line.
struct FieldInteger {
    bool small = true;
    std::int64_t value = 0;
    std::optional<Decimal> large;

    Decimal& Large() {
        small = false;
        return large ? *large : large.emplace();
    }
    bool negative() const { return small ? value < 0 : large->negative; }
    bool Fits32(std::int64_t& out) const {
        if (small) {
            out = value;
            return value >= std::numeric_limits<std::int32_t>::min() &&
                   value <= std::numeric_limits<std::int32_t>::max();
        }
        return LargeFits32(out);
    }
    bool LargeFits32(std::int64_t& out) const;
    void Negate() {
        if (small) {
            value = -value;
        } else {
            large->negative = !large->negative && !large->is_zero();
        }
    }
    // The integer divided by 10^scale as the nearest double.
    double Scaled(int scale) const {
        constexpr std::int64_t kExact = std::int64_t{1} << 53;
        if (small && value > -kExact && value < kExact && scale >= 0 &&
            scale < static_cast<int>(kPowersOfTen.size())) {
            // Both exact: one correctly rounded division.
            return static_cast<double>(value) / kPowersOfTen[static_cast<std::size_t>(scale)];
        }
        return ScaledExactly(scale);
    }
    double ScaledExactly(int scale) const;
};

bool FieldInteger::LargeFits32(std::int64_t& out) const {
    return cobol::IntegerValue(*large, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max(), out) == ConvertStatus::kOk;
}

double FieldInteger::ScaledExactly(int scale) const {
    Decimal exact = small ? cobol::DecimalOfInteger(value) : *large;
    double result = 0;
    cobol::ScaledDouble(exact, scale, result);
    return result;
}

inline void SetLong(DBCVALUE* value, std::int64_t number) {
    std::memset(&value->data, 0, sizeof(value->data));
    value->type = DBC_VALUE_INTEGER;
    value->data.i = static_cast<std::int32_t>(number);
}

inline void SetDouble(DBCVALUE* value, double number) {
    std::memset(&value->data, 0, sizeof(value->data));
    value->type = DBC_VALUE_DOUBLE;
    value->data.f = number + 0.0;  // no negative zero
}

// Whether the column's numbers may have more digits than a double holds:
// such a field gives exact decimals (dates kept in numbers excepted).
inline bool ExactColumn(const DSCOLUMN_S& column, bool binary) {
    return column.subtype == 0 && column.scale >= 0 && column.scale <= DBC_DECIMAL_MAX_SCALE &&
           (column.precision > ks::dbc::kDoubleDigits || (binary && column.length > 6));
}

// The exact decimal of a 64-bit integer; false for a larger one.
inline bool SetExact(const DSCOLUMN_S& column, const FieldInteger& integer, DBCVALUE* value) {
    std::int64_t unscaled = integer.value;
    if (!integer.small &&
        cobol::IntegerValue(*integer.large, std::numeric_limits<std::int64_t>::min(),
                            std::numeric_limits<std::int64_t>::max(),
                            unscaled) != ConvertStatus::kOk) {
        return false;
    }
    std::memset(&value->data, 0, sizeof(value->data));
    ks::dbc::SetDecimal(value, {unscaled, column.scale});
    return true;
}

// The value of a decimal format: a long for fewer than 10 digits and no
// scale, an exact decimal for more than a double holds, else a double.
inline void SetNumber(const DSCOLUMN_S& column, const FieldInteger& integer, DBCVALUE* value) {
    std::int64_t whole = 0;
    if (ExactColumn(column, false) && SetExact(column, integer, value)) {
        return;
    }
    if (column.precision < 10 && column.scale == 0 && integer.Fits32(whole)) {
        SetLong(value, whole);
    } else {
        SetDouble(value, integer.Scaled(column.scale));
    }
}

// A binary number: an exact decimal where the field holds more than a
// double does, else a long when it has no scale and fits, except that a
// negative host-order number of 4 or more digits is a double.
inline void SetBinary(const DSCOLUMN_S& column, const FieldInteger& integer, DBCVALUE* value) {
    std::int64_t whole = 0;
    bool negative_native =
        column.nativetype == DS_NATIVE_COMP5 && integer.negative() && column.precision >= 4;
    if (ExactColumn(column, true) && SetExact(column, integer, value)) {
        return;
    }
    if (column.scale == 0 && column.length <= 4 && !negative_native && integer.Fits32(whole)) {
        SetLong(value, whole);
    } else {
        SetDouble(value, integer.Scaled(column.scale));
    }
}

// The digits of a field, plain zoned ("0" to "9"), as an integer.
bool DigitsInteger(std::span<const KSBYTE_T> digits, FieldInteger& integer) {
    if (digits.size() <= cobol::kIntegerFieldDigits) {
        integer.small = true;
        return cobol::DigitsValue(digits, integer.value);
    }
    return cobol::ReadNumericField(cobol::kDisplay, digits, integer.Large()) == ConvertStatus::kOk;
}

// Digits copied with plain zones (the sign byte `zoned` and the last digit
// may carry one) and read as an integer.
bool ZonedDigitsInteger(const COLUMNDATA& c, std::size_t first, std::size_t count,
                        std::size_t zoned, int native, FieldInteger& integer) {
    std::array<KSBYTE_T, kMaxDigitBytes> digits;
    std::memcpy(digits.data(), c.data + first, count);
    for (std::size_t at : {zoned, count - 1}) {
        if ((digits[at] & 0x0F) > 9 || !SignZoneAllowed(native, digits[at])) {
            return false;
        }
        digits[at] = static_cast<KSBYTE_T>(0x30 | (digits[at] & 0x0F));
    }
    return DigitsInteger(std::span<const KSBYTE_T>(digits.data(), count), integer);
}

// DISPLAY digits: every byte a digit, the sign bytes with any zone over a
// digit nibble. The digits are copied with plain zones for the codec.
template <int kNative>
bool ReadDisplay(const COLUMNDATA& c, FieldInteger& integer, bool& negative) {
    constexpr Format kFormat = FormatOf(kNative);
    constexpr bool kSeparate =
        kFormat.sign == SignAt::kFirstByte || kFormat.sign == SignAt::kLastByte;
    constexpr std::size_t kFirst = kFormat.sign == SignAt::kFirstByte ? 1 : 0;
    std::size_t length = static_cast<std::size_t>(c.column->length);
    std::size_t count = length - (kSeparate ? 1 : 0);
    if (length == 0 || count == 0 || count > kMaxDigitBytes) {
        return false;
    }
    // The last digit, and the byte of an embedded sign, may carry a zone.
    std::size_t zoned = kFormat.sign == SignAt::kFirstZone ? 0 : count - 1;
    KSBYTE_T zone_byte = c.data[kFirst + zoned];
    if ((zone_byte & 0x0F) > 9 || !SignZoneAllowed(kNative, zone_byte)) {
        return false;
    }
    if (kFormat.sign != SignAt::kFirstZone && count <= cobol::kIntegerFieldDigits) {
        // Plain digits, then the zoned one: no copy.
        integer.small = true;
        if (!cobol::DigitsValue(std::span<const KSBYTE_T>(c.data + kFirst, count - 1),
                                integer.value)) {
            return false;
        }
        integer.value = integer.value * 10 + (zone_byte & 0x0F);
    } else if (!ZonedDigitsInteger(c, kFirst, count, zoned, kNative, integer)) {
        return false;
    }
    switch (kFormat.sign) {
        case SignAt::kLastZone:
        case SignAt::kFirstZone:
            negative = NegativeZone(kNative, zone_byte);
            break;
        case SignAt::kLastByte:
            negative = c.data[length - 1] == '-';
            break;
        case SignAt::kFirstByte:
            negative = c.data[0] == '-';
            break;
        case SignAt::kNone:
            negative = false;
            break;
    }
    return true;
}

// mbp COMP: one digit per byte in its low nibble, then a sign byte.
bool ReadMbpComp(const COLUMNDATA& c, FieldInteger& integer, bool& negative) {
    const DSCOLUMN_S& column = *c.column;
    auto count = static_cast<std::size_t>(column.precision);
    if (count == 0 || count > kMaxDigitBytes || column.length < column.precision + 1) {
        return false;
    }
    std::array<KSBYTE_T, kMaxDigitBytes> digits;
    for (std::size_t i = 0; i < count; ++i) {
        if ((c.data[i] & 0x0F) > 9) {
            return false;
        }
        digits[i] = static_cast<KSBYTE_T>(0x30 | (c.data[i] & 0x0F));
    }
    negative = c.data[count] == '-';
    return DigitsInteger(std::span<const KSBYTE_T>(digits.data(), count), integer);
}

// mbp COMP-2: twenty digits (low nibbles) as 0.d1d2...d20, bit 0x40 of the
// first byte the sign, times 10 to the signed exponent byte after them.
void DecodeMbpComp2(const COLUMNDATA& c, DBCVALUE* value) {
    if (c.column->length < 21) {
        SetNull(value);
        return;
    }
    double mantissa = 0;
    for (int i = 0; i < 20; ++i) {
        mantissa = mantissa * 10 + (c.data[i] & 0x0F);
    }
    const int scale = static_cast<signed char>(c.data[20]) - 20;
    // An exact power of ten where doubles hold one: one correctly rounded
    // operation, the same on every platform's library.
    const auto exact = static_cast<std::size_t>(scale < 0 ? -scale : scale);
    if (exact < kPowersOfTen.size()) {
        mantissa = scale < 0 ? mantissa / kPowersOfTen[exact] : mantissa * kPowersOfTen[exact];
    } else {
        mantissa *= std::pow(10.0, scale);
    }
    std::memset(&value->data, 0, sizeof(value->data));
    value->type = DBC_VALUE_DOUBLE;
    value->data.f = (c.data[0] & 0x40) != 0 ? -mantissa : mantissa;
}

void OutOfRange(DBCHANDLE queue) {
    DBCRegisterMsgS(queue, "22003", 1, DBC_ERROR, "Value out of range ");
}

// Whether the integer has at most `precision` digits.
bool FitsPrecision(const DSCOLUMN_S& column, const Decimal& integer) {
    return column.precision <= 0 || integer.count <= column.precision;
}

// Writes the integer (the number times 10^scale) into the field, or
// refuses it and leaves the field as it was.
void PutIntegerDigits(DBCHANDLE queue, const FIELDSETTINGS& settings, const COLUMNDATA& c,
                      const Decimal& integer) {
    const DSCOLUMN_S& column = *c.column;
    int native = column.nativetype;
    std::size_t length = static_cast<std::size_t>(column.length);
    std::span<KSBYTE_T> field(c.data, length);
    if (!FitsPrecision(column, integer)) {
        OutOfRange(queue);
        return;
    }
    std::array<KSBYTE_T, 64> staged{};
    if (length > staged.size()) {
        OutOfRange(queue);
        return;
    }
    std::span<KSBYTE_T> out(staged.data(), length);
    ConvertStatus status = ConvertStatus::kOk;
    if (native == DS_NATIVE_INFORMIX_DECIMAL) {
        status = cobol::WriteInformixDecimal(integer, column.scale, out);
    } else if (native == DS_NATIVE_MBP_COMP) {
        auto count = static_cast<std::size_t>(column.precision);
        if (count == 0 || count + 1 > length) {
            status = ConvertStatus::kOutOfRange;
        } else {
            Decimal magnitude = integer;
            magnitude.negative = false;
            status = cobol::WriteNumericField(cobol::kDisplay, magnitude, out.first(count));
            for (std::size_t i = 0; i < count; ++i) {
                out[i] &= 0x0F;
            }
            out[count] = integer.negative ? '-' : '+';
        }
    } else if (IsDisplay(native) && (native == DS_NATIVE_MBP_DISPLAY_TRAILING ||
                                     native == DS_NATIVE_MBP_DISPLAY_LEADING ||
                                     native == DS_NATIVE_CA_DISPLAY_TRAILING ||
                                     native == DS_NATIVE_CA_DISPLAY_LEADING)) {
        // The digits, then the zone of their own sign convention.
        Decimal magnitude = integer;
        magnitude.negative = false;
        status = cobol::WriteNumericField(cobol::kDisplay, magnitude, out);
        if (status == ConvertStatus::kOk && integer.negative) {
            bool last =
                native == DS_NATIVE_MBP_DISPLAY_TRAILING || native == DS_NATIVE_CA_DISPLAY_TRAILING;
            KSBYTE_T& sign = last ? out[length - 1] : out[0];
            KSBYTE_T zone =
                native == DS_NATIVE_MBP_DISPLAY_TRAILING || native == DS_NATIVE_MBP_DISPLAY_LEADING
                    ? 0x40
                : (settings.flags & DS_FLAG_ASCII_SIGN7) != 0 ? 0x70
                                                              : 0x20;
            sign = static_cast<KSBYTE_T>(zone | (sign & 0x0F));
        }
    } else {
        std::int32_t codec =
            IsDisplay(native) ? SignedDisplayCodec(native) : FormatOf(native).codec;
        status = cobol::WriteNumericField(codec, integer, out);
    }
    if (status != ConvertStatus::kOk) {
        OutOfRange(queue);
        return;
    }
    std::memcpy(c.data, staged.data(), length);
}

bool IsFloat(int native) {
    return native == DS_NATIVE_COMP1 || native == DS_NATIVE_COMP2;
}

void PutFloat(DBCHANDLE queue, const COLUMNDATA& c, double number) {
    std::int32_t codec = c.column->nativetype == DS_NATIVE_COMP1 ? cobol::kComp1 : cobol::kComp2;
    std::array<KSBYTE_T, 64> staged{};
    auto length = static_cast<std::size_t>(c.column->length);
    if (length > staged.size() ||
        cobol::WriteFloatField(codec, number, std::span<KSBYTE_T>(staged.data(), length)) !=
            ConvertStatus::kOk) {
        OutOfRange(queue);
        return;
    }
    std::memcpy(c.data, staged.data(), length);
}

// The number as an integer of the field: value × 10^scale, halves upward.
void PutDecimal(DBCHANDLE queue, const FIELDSETTINGS& settings, const COLUMNDATA& c,
                Decimal number) {
    int native = c.column->nativetype;
    if (native == DS_NATIVE_MBP_COMP2) {
        DBCRegisterMsgS(queue, "HY000", 1, DBC_ERROR, "Data type mismatch");
        return;
    }
    if (cobol::RoundToInteger(number, std::max(c.column->scale, 0)) != ConvertStatus::kOk) {
        OutOfRange(queue);
        return;
    }
    PutIntegerDigits(queue, settings, c, number);
}

// 10^0 to 10^18.
constexpr std::array<std::uint64_t, 19> kIntegerPowersOfTen = [] {
    std::array<std::uint64_t, 19> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& p : powers) {
        p = power;
        power *= 10;
    }
    return powers;
}();

// An integer into a binary field without scale, written from the integer
// itself as PutDecimal writes its decimal: refused (leaving the field as it
// was) with more digits than the column's precision or beyond the field's
// bytes. False, and nothing done, for the other fields.
bool PutBinaryInteger(DBCHANDLE queue, const COLUMNDATA& c, std::int64_t number) {
    const DSCOLUMN_S& column = *c.column;
    const std::int32_t codec = FormatOf(column.nativetype).codec;
    const auto length = static_cast<std::size_t>(column.length);
    std::array<KSBYTE_T, 8> staged{};
    if (column.scale > 0 || column.length <= 0 || length > staged.size() ||
        cobol::FormOf(codec, length) != cobol::FieldForm::kBinary) {
        return false;
    }
    const std::uint64_t magnitude =
        number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
    // No more digits than the precision: below its power of ten (a 64-bit
    // magnitude has at most 19 digits).
    const bool fits = column.precision <= 0 || column.precision >= 19 ||
                      magnitude < kIntegerPowersOfTen[static_cast<std::size_t>(column.precision)];
    const std::span<KSBYTE_T> out(staged.data(), length);
    if (!fits || cobol::WriteBinaryField(codec, number, out) != ConvertStatus::kOk) {
        OutOfRange(queue);
        return true;
    }
    std::memcpy(c.data, staged.data(), length);
    return true;
}

// The readers of the numeric formats, one per native type.

bool ReadNullNumber(const FIELDSETTINGS& /*s*/, const COLUMNDATA& /*c*/, DBCVALUE* value) {
    SetNull(value);
    return true;
}

std::span<const KSBYTE_T> FieldOf(const COLUMNDATA& c) {
    return {c.data, static_cast<std::size_t>(c.column->length)};
}

// The integer read, with its sign, as the value of a decimal format.
inline void SetSigned(const DSCOLUMN_S& column, FieldInteger& integer, bool negative,
                      DBCVALUE* value) {
    if (negative) {
        integer.Negate();
    }
    SetNumber(column, integer, value);
}

template <int kNative>
bool ReadFloatNumber(const FIELDSETTINGS& /*s*/, const COLUMNDATA& c, DBCVALUE* value) {
    SetDouble(value, cobol::ReadFloatField(
                         kNative == DS_NATIVE_COMP1 ? cobol::kComp1 : cobol::kComp2, FieldOf(c)));
    return true;
}

bool ReadMbpComp2Number(const FIELDSETTINGS& /*s*/, const COLUMNDATA& c, DBCVALUE* value) {
    DecodeMbpComp2(c, value);
    return true;
}

bool ReadInformixNumber(const FIELDSETTINGS& /*s*/, const COLUMNDATA& c, DBCVALUE* value) {
    double number = 0;
    if (cobol::ReadInformixDecimal(FieldOf(c), number)) {
        SetDouble(value, number);
    } else {
        SetNull(value);
        return false;
    }
    return true;
}

template <int kNative>
constexpr bool kBigEndianBinary =
    kNative == DS_NATIVE_COMP4_UNSIGNED || kNative == DS_NATIVE_COMP4 ||
    std::endian::native == std::endian::big;
template <int kNative>
constexpr bool kSignedBinary = kNative == DS_NATIVE_COMP4 || kNative == DS_NATIVE_COMP5;

template <int kNative>
bool ReadBinaryNumber(const FIELDSETTINGS& /*s*/, const COLUMNDATA& c, DBCVALUE* value) {
    constexpr bool kBigEndian = kBigEndianBinary<kNative>;
    constexpr bool kSigned = kSignedBinary<kNative>;
    std::span<const KSBYTE_T> field = FieldOf(c);
    FieldInteger integer;
    if (!cobol::BinaryValue(field, kBigEndian, kSigned, integer.value) &&
        cobol::ReadNumericField(FormatOf(kNative).codec, field, integer.Large()) !=
            ConvertStatus::kOk) {
        SetNull(value);
        return false;
    }
    SetBinary(*c.column, integer, value);
    return true;
}

// A binary field of 2, 4 or 8 bytes (its length known at open): one load.
template <int kNative, std::size_t kLength>
bool ReadFixedBinaryNumber(const FIELDSETTINGS& /*s*/, const COLUMNDATA& c, DBCVALUE* value) {
    FieldInteger integer;
    integer.value =
        cobol::FixedBinaryValue<kLength, kBigEndianBinary<kNative>, kSignedBinary<kNative>>(c.data);
    SetBinary(*c.column, integer, value);
    return true;
}

// The reader of a binary field: by one load where its length allows.
template <int kNative>
FieldReader BinaryReaderOf(const DSCOLUMN_S& column) {
    switch (column.length) {
        case 2:
            return ReadFixedBinaryNumber<kNative, 2>;
        case 4:
            return ReadFixedBinaryNumber<kNative, 4>;
        case 8:
            if constexpr (kSignedBinary<kNative>) {
                return ReadFixedBinaryNumber<kNative, 8>;
            }
            [[fallthrough]];
        default:
            return ReadBinaryNumber<kNative>;
    }
}

template <int kNative>
bool ReadPackedNumber(const FIELDSETTINGS& /*s*/, const COLUMNDATA& c, DBCVALUE* value) {
    constexpr bool kSignNibble = kNative != DS_NATIVE_COMP6;
    std::span<const KSBYTE_T> field = FieldOf(c);
    KSBYTE_T sign = field.back() & 0x0F;
    if (kSignNibble && sign != 0x0C && sign != 0x0F && sign != 0x0D && sign != 0x0B) {
        SetNull(value);
        return false;
    }
    std::size_t nibbles = field.size() * 2 - (kSignNibble ? 1 : 0);
    FieldInteger integer;
    bool read = nibbles <= cobol::kIntegerFieldDigits
                    ? cobol::NibblesValue(field, nibbles, integer.value)
                    : cobol::ReadNumericField(FormatOf(kNative).codec, field, integer.Large()) ==
                          ConvertStatus::kOk;
    if (!read) {
        SetNull(value);
        return false;
    }
    if (!integer.small) {
        integer.large->negative = false;
    }
    SetSigned(*c.column, integer, kSignNibble && (sign == 0x0D || sign == 0x0B), value);
    return true;
}

bool ReadMbpNumber(const FIELDSETTINGS& /*s*/, const COLUMNDATA& c, DBCVALUE* value) {
    FieldInteger integer;
    bool negative = false;
    if (!ReadMbpComp(c, integer, negative)) {
        SetNull(value);
        return false;
    }
    SetSigned(*c.column, integer, negative, value);
    return true;
}

bool AllSpaces(const COLUMNDATA& c) {
    const auto length = static_cast<std::size_t>(c.column->length);
    return length > 0 && std::all_of(c.data, c.data + length, [](KSBYTE_T b) { return b == ' '; });
}

template <int kNative>
bool ReadDisplayNumber(const FIELDSETTINGS& /*s*/, const COLUMNDATA& c, DBCVALUE* value) {
    FieldInteger integer;
    bool negative = false;
    if (!ReadDisplay<kNative>(c, integer, negative)) {
        // Content that is no number: NULL, or 0 for a column declared without
        // NULLs.
        if (DSDamagedReadsAsNull(*c.column)) {
            SetNull(value);
        } else {
            SetLong(value, 0);
        }
        // A field of spaces holds no value rather than a damaged one: COBOL
        // programs fill records with SPACES before they set any field.
        return AllSpaces(c);
    }
    SetSigned(*c.column, integer, negative, value);
    return true;
}

// The digits of an integer (exponent 0 or more), at most `precision` of
// them (no limit when 0 or less); empty when there are more.
std::string IntegerDigits(const Decimal& integer, int precision) {
    if (integer.is_zero()) {
        return "0";
    }
    int count = integer.count + std::max(integer.exponent, 0);
    if (integer.exponent < 0 || (precision > 0 && count > precision)) {
        return {};
    }
    std::string digits(integer.digits.data(), static_cast<std::size_t>(integer.count));
    digits.append(static_cast<std::size_t>(count - integer.count), '0');
    return digits;
}

}  // namespace

bool IsNumberFormat(int NativeType) {
    return (NativeType >= 10 && NativeType <= 30) || NativeType == DS_NATIVE_BTRIEVE_NUMERIC;
}

FieldReader NumberReaderOf(const DSCOLUMN_S& Column) {
    switch (Column.nativetype) {
        case DS_NATIVE_COMP1:
            return Column.length < 4 ? ReadNullNumber : ReadFloatNumber<DS_NATIVE_COMP1>;
        case DS_NATIVE_COMP2:
            return Column.length < 8 ? ReadNullNumber : ReadFloatNumber<DS_NATIVE_COMP2>;
        case DS_NATIVE_MBP_COMP2:
            return ReadMbpComp2Number;
        case DS_NATIVE_INFORMIX_DECIMAL:
            return ReadInformixNumber;
        default:
            break;
    }
    if (Column.length == 0) {
        return ReadNullNumber;
    }
    switch (Column.nativetype) {
        case DS_NATIVE_COMP4_UNSIGNED:
            return BinaryReaderOf<DS_NATIVE_COMP4_UNSIGNED>(Column);
        case DS_NATIVE_COMP4:
            return BinaryReaderOf<DS_NATIVE_COMP4>(Column);
        case DS_NATIVE_COMP5_UNSIGNED:
            return BinaryReaderOf<DS_NATIVE_COMP5_UNSIGNED>(Column);
        case DS_NATIVE_COMP5:
            return BinaryReaderOf<DS_NATIVE_COMP5>(Column);
        case DS_NATIVE_COMP3_UNSIGNED:
            return ReadPackedNumber<DS_NATIVE_COMP3_UNSIGNED>;
        case DS_NATIVE_COMP3:
            return ReadPackedNumber<DS_NATIVE_COMP3>;
        case DS_NATIVE_COMP6:
            return ReadPackedNumber<DS_NATIVE_COMP6>;
        case DS_NATIVE_MBP_COMP:
            return ReadMbpNumber;
        case DS_NATIVE_DISPLAY_TRAILING:
            return ReadDisplayNumber<DS_NATIVE_DISPLAY_TRAILING>;
        case DS_NATIVE_DISPLAY_LEADING:
            return ReadDisplayNumber<DS_NATIVE_DISPLAY_LEADING>;
        case DS_NATIVE_DISPLAY_TRAILING_SEPARATE:
            return ReadDisplayNumber<DS_NATIVE_DISPLAY_TRAILING_SEPARATE>;
        case DS_NATIVE_DISPLAY_LEADING_SEPARATE:
            return ReadDisplayNumber<DS_NATIVE_DISPLAY_LEADING_SEPARATE>;
        case DS_NATIVE_MBP_DISPLAY_TRAILING:
            return ReadDisplayNumber<DS_NATIVE_MBP_DISPLAY_TRAILING>;
        case DS_NATIVE_MBP_DISPLAY_LEADING:
            return ReadDisplayNumber<DS_NATIVE_MBP_DISPLAY_LEADING>;
        case DS_NATIVE_CA_DISPLAY_TRAILING:
            return ReadDisplayNumber<DS_NATIVE_CA_DISPLAY_TRAILING>;
        case DS_NATIVE_CA_DISPLAY_LEADING:
            return ReadDisplayNumber<DS_NATIVE_CA_DISPLAY_LEADING>;
        case DS_NATIVE_BTRIEVE_NUMERIC:
            return ReadDisplayNumber<DS_NATIVE_BTRIEVE_NUMERIC>;
        default:
            return ReadDisplayNumber<DS_NATIVE_DISPLAY>;
    }
}

void PutNumberLong(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                   std::int64_t Long) {
    if (IsFloat(Column.column->nativetype)) {
        PutFloat(hMsgQueue, Column, static_cast<double>(Long));
        return;
    }
    if (PutBinaryInteger(hMsgQueue, Column, Long)) {
        return;
    }
    PutDecimal(hMsgQueue, Settings, Column, cobol::DecimalOfInteger(Long));
}

void PutNumberDouble(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                     double Double) {
    if (IsFloat(Column.column->nativetype)) {
        PutFloat(hMsgQueue, Column, Double);
        return;
    }
    Decimal number;
    if (cobol::DecimalOfDouble(Double, number) != ConvertStatus::kOk) {
        OutOfRange(hMsgQueue);
        return;
    }
    PutDecimal(hMsgQueue, Settings, Column, number);
}

void PutNumberText(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                   const KSTCHAR_T* Text, DBCLEN cText) {
    std::string_view text(Text != nullptr ? Text : "",
                          Text == nullptr ? 0 : static_cast<std::size_t>(cText));
    Decimal number;
    if (cobol::ParseDecimal(text, number) != ConvertStatus::kOk) {
        // The text parser of the system says why.
        double ignored = 0;
        if (DBCCharToDoubleS(hMsgQueue, &ignored, Text, cText) >= 0) {
            DBCRegisterMsgS(hMsgQueue, "22018", 1, DBC_ERROR,
                            "Invalid character value for cast specification ");
        }
        return;
    }
    if (IsFloat(Column.column->nativetype)) {
        double value = 0;
        cobol::ScaledDouble(number, 0, value);
        PutFloat(hMsgQueue, Column, value);
        return;
    }
    PutDecimal(hMsgQueue, Settings, Column, number);
}

// The decoders by the names of their formats: the readers above, with the
// sign convention of the column's own native type where one name serves two.

bool GetComp3(const FIELDSETTINGS& Settings, const COLUMNDATA& Column, DBCVALUE* Value) {
    return ReadPackedNumber<DS_NATIVE_COMP3>(Settings, Column, Value);
}
bool GetComp4Unsigned(const FIELDSETTINGS& Settings, const COLUMNDATA& Column, DBCVALUE* Value) {
    return ReadBinaryNumber<DS_NATIVE_COMP4_UNSIGNED>(Settings, Column, Value);
}
bool GetComp4Signed(const FIELDSETTINGS& Settings, const COLUMNDATA& Column, DBCVALUE* Value) {
    return ReadBinaryNumber<DS_NATIVE_COMP4>(Settings, Column, Value);
}
bool GetDisplayUnsigned(const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                        DBCVALUE* Value) {
    return ReadDisplayNumber<DS_NATIVE_DISPLAY>(Settings, Column, Value);
}
bool GetDisplayTrailing(const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                        DBCVALUE* Value) {
    return Column.column->nativetype == DS_NATIVE_MBP_DISPLAY_TRAILING
               ? ReadDisplayNumber<DS_NATIVE_MBP_DISPLAY_TRAILING>(Settings, Column, Value)
               : ReadDisplayNumber<DS_NATIVE_DISPLAY_TRAILING>(Settings, Column, Value);
}
bool GetDisplayLeading(const FIELDSETTINGS& Settings, const COLUMNDATA& Column, DBCVALUE* Value) {
    return Column.column->nativetype == DS_NATIVE_MBP_DISPLAY_LEADING
               ? ReadDisplayNumber<DS_NATIVE_MBP_DISPLAY_LEADING>(Settings, Column, Value)
               : ReadDisplayNumber<DS_NATIVE_DISPLAY_LEADING>(Settings, Column, Value);
}
bool GetDisplayTrailingSeparate(const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                                DBCVALUE* Value) {
    return ReadDisplayNumber<DS_NATIVE_DISPLAY_TRAILING_SEPARATE>(Settings, Column, Value);
}
bool GetDisplayLeadingSeparate(const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                               DBCVALUE* Value) {
    return ReadDisplayNumber<DS_NATIVE_DISPLAY_LEADING_SEPARATE>(Settings, Column, Value);
}
bool GetComp5Unsigned(const FIELDSETTINGS& Settings, const COLUMNDATA& Column, DBCVALUE* Value) {
    return ReadBinaryNumber<DS_NATIVE_COMP5_UNSIGNED>(Settings, Column, Value);
}
bool GetComp5Signed(const FIELDSETTINGS& Settings, const COLUMNDATA& Column, DBCVALUE* Value) {
    return ReadBinaryNumber<DS_NATIVE_COMP5>(Settings, Column, Value);
}
bool GetComp6(const FIELDSETTINGS& Settings, const COLUMNDATA& Column, DBCVALUE* Value) {
    return ReadPackedNumber<DS_NATIVE_COMP6>(Settings, Column, Value);
}
bool GetMbpComp(const FIELDSETTINGS& Settings, const COLUMNDATA& Column, DBCVALUE* Value) {
    return ReadMbpNumber(Settings, Column, Value);
}
bool GetMbpComp2(const FIELDSETTINGS& Settings, const COLUMNDATA& Column, DBCVALUE* Value) {
    return ReadMbpComp2Number(Settings, Column, Value);
}
bool GetCaDisplayTrailing(const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                          DBCVALUE* Value) {
    return ReadDisplayNumber<DS_NATIVE_CA_DISPLAY_TRAILING>(Settings, Column, Value);
}
bool GetCaDisplayLeading(const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                         DBCVALUE* Value) {
    return ReadDisplayNumber<DS_NATIVE_CA_DISPLAY_LEADING>(Settings, Column, Value);
}
bool GetInformixDecimal(const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                        DBCVALUE* Value) {
    return ReadInformixNumber(Settings, Column, Value);
}
bool GetBtrieveNumeric(const FIELDSETTINGS& Settings, const COLUMNDATA& Column, DBCVALUE* Value) {
    return ReadDisplayNumber<DS_NATIVE_BTRIEVE_NUMERIC>(Settings, Column, Value);
}
bool GetBtrieveCurrency(const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                        DBCVALUE* Value) {
    return ReadNullNumber(Settings, Column, Value);
}

std::string LongToDigits(std::int64_t Long) {
    return IntegerDigits(cobol::DecimalOfInteger(Long), 0);
}

std::string DoubleToDigits(double Double, int Precision) {
    Decimal number;
    if (cobol::DecimalOfDouble(Double, number) != ConvertStatus::kOk) {
        return {};
    }
    number.negative = false;
    if (cobol::RoundToInteger(number, 0) != ConvertStatus::kOk) {
        return {};
    }
    return IntegerDigits(number, Precision);
}

std::optional<NegativeZeroSign> ApartNegativeZeroSign(int NativeType) {
    switch (FormatOf(NativeType).sign) {
        case SignAt::kLastZone:
            return NegativeZeroSign{false, true};
        case SignAt::kFirstZone:
            return NegativeZeroSign{true, true};
        case SignAt::kFirstByte:
            return NegativeZeroSign{true, false};
        default:
            return std::nullopt;
    }
}

bool PutNegativeZero(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column) {
    const auto sign = ApartNegativeZeroSign(Column.column->nativetype);
    if (!sign || Column.data == nullptr || Column.column->length < 1) {
        return false;
    }
    const auto length = static_cast<std::size_t>(Column.column->length);
    const std::vector<KSBYTE_T> before(Column.data, Column.data + length);
    // The least negative number the field holds gives the negative sign,
    // the zero every other byte.
    const int scale = Column.column->scale;
    const std::string least = scale > 0 ? "-0." + std::string(scale - 1, '0') + "1" : "-1";
    PutNumberText(hMsgQueue, Settings, Column, least.c_str(), static_cast<DBCLEN>(least.size()));
    const std::vector<KSBYTE_T> negative(Column.data, Column.data + length);
    PutNumberLong(hMsgQueue, Settings, Column, 0);
    if (DBCGetMsgCodeS(hMsgQueue) < 0) {
        std::copy(before.begin(), before.end(), Column.data);
        return false;
    }
    const std::size_t at = sign->first ? 0 : length - 1;
    Column.data[at] = sign->zone
                          ? static_cast<KSBYTE_T>((negative[at] & 0xF0) | (Column.data[at] & 0x0F))
                          : negative[at];
    return true;
}
