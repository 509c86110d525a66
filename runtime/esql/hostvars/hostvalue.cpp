// Numbers of host variables read into an exact decimal and stored back by the data format code.
#include "runtime/esql/hostvars/hostvalue.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lib/base/text/ebcdic.h"
#include "lib/cobol/fieldcodec.h"
#include "lib/cobol/fieldtypes.h"
#include "runtime/esql/layout/areas.h"

namespace ks::esql {

namespace {

using cobol::ConvertStatus;
using cobol::Decimal;

// The field type code of the COBOL codecs that stores like `format`.
std::int32_t FieldTypeOf(int format) {
    switch (format) {
        case kPackedUnsigned:
            return cobol::kComp3;
        case kBinaryUnsignedBig:
            return cobol::kComp;
        case kZonedUnsigned:
            return cobol::kDisplay;
        case kBinaryUnsignedMachine:
            return cobol::kComp5;
        case kPackedSigned:
            return cobol::kComp3Signed;
        case kBinarySignedBig:
            return cobol::kCompSigned;
        case kBinarySignedMachine:
            return cobol::kComp5Signed;
        case kZonedSigned:
            return cobol::kDisplayTrailing;
        case kTrailingSeparate:
            return cobol::kDisplayTrailingSeparate;
        case kLeadingSeparate:
            return cobol::kDisplayLeadingSeparate;
        case kFloat4:
            return cobol::kComp1;
        case kFloat8:
            return cobol::kComp2;
        case kPackedDigits:
            return cobol::kComp6;
        default:
            return 0;
    }
}

bool IsZoned(int format) {
    return format == kZonedUnsigned || format == kZonedSigned || format == kTrailingSeparate ||
           format == kLeadingSeparate;
}

bool IsBinary(int format) {
    return format == kBinaryUnsignedBig || format == kBinaryUnsignedMachine ||
           format == kBinarySignedBig || format == kBinarySignedMachine;
}

bool IsUnsigned(int format) {
    return format == kPackedUnsigned || format == kBinaryUnsignedBig || format == kZonedUnsigned ||
           format == kBinaryUnsignedMachine || format == kPackedDigits;
}

// EBCDIC zoned digits as ASCII ones: the low nibble of every byte a digit,
// a B or D zone of the last byte the sign.
void ZonedFromEbcdic(int format, std::vector<unsigned char>& bytes) {
    if (format == kTrailingSeparate || format == kLeadingSeparate) {
        ks_ebc2asc(bytes.data(), static_cast<int32_t>(bytes.size()));
        return;
    }
    unsigned char zone = bytes.back() & 0xF0;
    for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>((byte & 0x0F) | 0x30);
    }
    if (zone == 0xB0 || zone == 0xD0) {
        bytes.back() |= 0x40;
    }
}

bool IsDigit(unsigned char byte) {
    return byte >= '0' && byte <= '9';
}

// EBCDIC zoned digits hold the zone F, the last one of a signed form a
// sign zone (A to F; B and D negative).
bool HoldsEbcdicZoned(int format, const std::vector<unsigned char>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char zone = bytes[i] & 0xF0;
        bool last_signed = format == kZonedSigned && i + 1 == bytes.size();
        if ((bytes[i] & 0x0F) > 9 || (zone != 0xF0 && !(last_signed && zone >= 0xA0))) {
            return false;
        }
    }
    return true;
}

// ASCII zoned digits are "0" to "9" in every place (spaces are not zeros);
// the last one of a signed form may carry the negative zone, a separate
// sign is "+" or "-".
bool HoldsAsciiZoned(int format, const std::vector<unsigned char>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char byte = bytes[i];
        bool sign_place = (format == kTrailingSeparate && i + 1 == bytes.size()) ||
                          (format == kLeadingSeparate && i == 0);
        if (sign_place) {
            if (byte != '+' && byte != '-') {
                return false;
            }
        } else if (!IsDigit(byte) && !(format == kZonedSigned && i + 1 == bytes.size() &&
                                       IsDigit(byte & 0xBF) && (byte & 0x40))) {
            return false;
        }
    }
    return true;
}

// A packed form's last nibble is its sign: A to F (B and D negative). A
// digit there (spaces and LOW-VALUES leave 0) is no packed number.
bool HoldsPackedSign(int format, const std::vector<unsigned char>& bytes) {
    return (format != kPackedSigned && format != kPackedUnsigned) || (bytes.back() & 0x0F) >= 0x0A;
}

void ZonedToEbcdic(int format, std::vector<unsigned char>& bytes) {
    bool negative = format == kZonedSigned && (bytes.back() & 0xF0) == 0x70;
    if (negative) {
        bytes.back() &= static_cast<unsigned char>(~0x40);
    }
    ks_asc2ebc(bytes.data(), static_cast<int32_t>(bytes.size()));
    if (negative) {
        bytes.back() = static_cast<unsigned char>(0xD0 | (bytes.back() & 0x0F));
    }
}

// Moves trailing zero digits into the exponent.
void Normalise(Decimal& value) {
    while (value.count > 0 && value.digits[static_cast<size_t>(value.count - 1)] == '0') {
        --value.count;
        ++value.exponent;
    }
    if (value.count == 0) {
        value = Decimal{};
    }
}

// Keeps `keep` leading digits, rounding the rest half away from zero.
void RoundDigits(Decimal& value, int keep, bool round) {
    if (value.count <= keep) {
        return;
    }
    bool up = round && keep >= 0 && value.digits[static_cast<size_t>(keep)] >= '5';
    value.exponent += value.count - keep;
    value.count = std::max(keep, 0);
    for (int i = value.count - 1; up && i >= 0; --i) {
        char& digit = value.digits[static_cast<size_t>(i)];
        if (digit == '9') {
            digit = '0';
        } else {
            ++digit;
            up = false;
        }
    }
    if (up) {  // every kept digit was a 9 (or none was kept)
        value.digits[0] = '1';
        value.count = 1;
        value.exponent += std::max(keep, 0);
    }
    Normalise(value);
}

ConvertStatus StoreFloat(HostVar& var, const Decimal& value) {
    double d = DoubleOf(HostNumber{value, 0});
    std::vector<unsigned char> bytes(static_cast<size_t>(var.length));
    ConvertStatus status = cobol::WriteFloatField(FieldTypeOf(var.format), d, bytes);
    if (status == ConvertStatus::kOk) {
        std::memcpy(var.address, bytes.data(), bytes.size());
    }
    return status;
}

}  // namespace

ConvertStatus ReadHostNumber(const HostVar& var, unsigned flags, HostNumber& out) {
    out = HostNumber{};
    if (var.format == kNoConversion || var.length <= 0) {
        return ConvertStatus::kOk;
    }
    std::vector<unsigned char> bytes(var.address, var.address + var.length);
    if (var.format == kFloat4 || var.format == kFloat8) {
        return cobol::DecimalOfDouble(cobol::ReadFloatField(FieldTypeOf(var.format), bytes),
                                      out.integer);
    }
    std::int32_t type = FieldTypeOf(var.format);
    if (type == 0) {
        return ConvertStatus::kInvalidCharacter;
    }
    const bool ebcdic_zoned = (flags & kFlagEbcdic) && IsZoned(var.format);
    if (ebcdic_zoned && (var.format == kZonedUnsigned || var.format == kZonedSigned) &&
        !HoldsEbcdicZoned(var.format, bytes)) {
        return ConvertStatus::kInvalidCharacter;
    }
    if (ebcdic_zoned) {
        ZonedFromEbcdic(var.format, bytes);
    }
    if ((IsZoned(var.format) && !HoldsAsciiZoned(var.format, bytes)) ||
        !HoldsPackedSign(var.format, bytes)) {
        return ConvertStatus::kInvalidCharacter;
    }
    if (var.format == kPackedSigned && (bytes.back() & 0x0F) == 0x0B) {
        bytes.back() = static_cast<unsigned char>((bytes.back() & 0xF0) | 0x0D);
    }
    out.scale = IsIntegerType(var.sql_type) ? 0 : var.scale;
    return cobol::ReadNumericField(type, bytes, out.integer);
}

ConvertStatus StoreHostNumber(HostVar& var, unsigned flags, const Decimal& given) {
    if (var.format == kNoConversion) {
        return ConvertStatus::kOk;
    }
    Decimal value = given;
    Normalise(value);
    if (var.format == kFloat4 || var.format == kFloat8) {
        if (var.precision > 0) {
            RoundDigits(value, var.precision, true);
            if (value.count > 0 && value.count + value.exponent > var.precision - var.scale) {
                return ConvertStatus::kOutOfRange;
            }
        }
        return StoreFloat(var, value);
    }
    // Every fixed-point form takes the digits of value × 10^scale, rounded
    // half away from zero at the last place it keeps.
    value.exponent += var.scale;
    if (value.exponent < 0) {
        RoundDigits(value, value.count + value.exponent, true);
    }
    if (value.negative && IsUnsigned(var.format)) {
        return ConvertStatus::kOutOfRange;
    }
    // An integer-typed binary item holds the range of its width, whatever
    // digits its picture names (PIC S9(9) COMP-5 holds 2147483647); the
    // other forms hold their precision.
    const bool width_bound = IsIntegerType(var.sql_type) && IsBinary(var.format);
    if (var.precision > 0 && !width_bound && value.count > 0 &&
        value.count + value.exponent > var.precision) {
        return ConvertStatus::kOutOfRange;
    }
    Decimal integer = value;
    if (integer.count + integer.exponent > cobol::kMaxDigits) {
        return ConvertStatus::kOutOfRange;
    }
    for (; integer.exponent > 0; --integer.exponent) {
        integer.digits[static_cast<size_t>(integer.count++)] = '0';
    }
    integer.exponent = 0;
    std::vector<unsigned char> bytes(static_cast<size_t>(var.length));
    ConvertStatus status = cobol::WriteNumericField(FieldTypeOf(var.format), integer, bytes);
    if (status != ConvertStatus::kOk) {
        return status;
    }
    if ((flags & kFlagEbcdic) && IsZoned(var.format)) {
        ZonedToEbcdic(var.format, bytes);
    }
    std::memcpy(var.address, bytes.data(), bytes.size());
    return ConvertStatus::kOk;
}

std::string DecimalText(const HostNumber& number) {
    Decimal integer = number.integer;
    int scale = number.scale;
    if (integer.exponent < 0) {
        scale -= integer.exponent;
    }
    for (; integer.exponent > 0 && integer.count < cobol::kMaxDigits; --integer.exponent) {
        integer.digits[static_cast<size_t>(integer.count++)] = '0';
    }
    integer.exponent = 0;
    char text[cobol::kDecimalTextCapacity];
    int length = cobol::FormatScaled(integer, scale, text);
    return std::string(text, static_cast<size_t>(std::max(length, 0)));
}

double DoubleOf(const HostNumber& number) {
    std::string text = number.integer.negative ? "-" : "";
    text.append(number.integer.digits.data(), static_cast<size_t>(number.integer.count));
    if (number.integer.count == 0) {
        text += '0';
    }
    text += "e" + std::to_string(number.integer.exponent - number.scale);
    return std::strtod(text.c_str(), nullptr);
}

}  // namespace ks::esql
