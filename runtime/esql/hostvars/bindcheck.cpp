// A host variable's description checked when it is bound: an SQL type, a
// host data format and a length the run time can carry out.
#include <string>

#include "lib/cobol/decimal.h"
#include "lib/odbc/defaultctype.h"
#include "runtime/esql/hostvars/hostvar.h"

namespace ks::esql {

namespace {

// Judges whether a host variable's description can be carried out and reports the first fault as
// an SQLSTATE with a message naming the variable. FaultOfBinding goes from SQL type to format,
// precision, scale and length, and the order matters: a decimal length is worked out from a
// precision already known to be in range. Descriptions that are not numbers pass as soon as their
// SQL type is known. Only the description is looked at, not the storage behind it.
bool IsOdbcSqlType(int sql_type) {
    auto type = static_cast<SQLSMALLINT>(sql_type);
    return type == sql_type && (odbc::DefaultCTypeOf(type) != 0 || odbc::IsIntervalSqlType(type));
}

// The bytes a number of `digits` digits takes in `format`; 0 where the
// format sets no single length.
int LengthOfDigits(int format, int digits) {
    switch (format) {
        case kPackedUnsigned:
        case kPackedSigned:
            // The sign takes half a byte beside the digits: 5 digits and a sign fill 3 bytes, and
            // 4 digits need 3 as well, with half a byte spare.
            return digits / 2 + 1;
        case kPackedDigits:
            // No sign is stored here, so 4 digits fit in 2 bytes and 5 take 3.
            return (digits + 1) / 2;
        case kZonedUnsigned:
        case kZonedSigned:
            return digits;
        case kTrailingSeparate:
        case kLeadingSeparate:
            return digits + 1;
        case kFloat4:
            return 4;
        case kFloat8:
            return 8;
        default:
            // Zero makes the caller skip the exact length comparison, as for the binary forms.
            return 0;
    }
}

// These forms store decimal digits, so they need a real precision; the binary forms may leave it
// at 0.
bool IsDecimalForm(int format) {
    return format == kPackedUnsigned || format == kPackedSigned || format == kPackedDigits ||
           format == kZonedUnsigned || format == kZonedSigned || format == kTrailingSeparate ||
           format == kLeadingSeparate;
}

bool IsBinaryForm(int format) {
    return format == kBinaryUnsignedBig || format == kBinaryUnsignedMachine ||
           format == kBinarySignedBig || format == kBinarySignedMachine;
}

}  // namespace

std::optional<BindingFault> FaultOfBinding(const HostVar& var) {
    const std::string name = "Host variable " + std::to_string(var.number) + ": ";
    if (!IsOdbcSqlType(var.sql_type)) {
        return BindingFault{"HY004",
                            name + "SQL type " + std::to_string(var.sql_type) + " is unknown"};
    }
    // The format is read for numbers only; texts and structures go as bytes.
    if (!IsExactDecimalType(var.sql_type) && !IsIntegerType(var.sql_type) &&
        !IsFloatingType(var.sql_type)) {
        return std::nullopt;
    }
    // Relies on the order of the format constants, with kPackedUnsigned lowest and kPackedDigits
    // highest. A format added outside that range would be refused here.
    if (var.format < kPackedUnsigned || var.format > kPackedDigits) {
        return BindingFault{
            "HY003", name + "host data format " + std::to_string(var.format) + " is unknown"};
    }
    const bool decimal = IsDecimalForm(var.format);
    if (decimal && (var.precision < 1 || var.precision > cobol::kMaxDigits)) {
        return BindingFault{"HY104", name + "precision " + std::to_string(var.precision) +
                                         " outside 1 to " + std::to_string(cobol::kMaxDigits)};
    }
    // The scale may not exceed the digits there are: precision 5 allows 0 to 5. Floating forms,
    // and binary ones without a precision, have no such bound and get the general maximum.
    const int most_scale = (decimal || IsBinaryForm(var.format)) && var.precision > 0
                               ? var.precision
                               : cobol::kMaxDigits;
    if (var.scale < 0 || var.scale > most_scale) {
        return BindingFault{"HY104", name + "scale " + std::to_string(var.scale) +
                                         " outside 0 to " + std::to_string(most_scale)};
    }
    int expected = LengthOfDigits(var.format, var.precision);
    // Seven packed digits with a sign take 7 / 2 + 1 = 4 bytes, so a length of 3 or 5 is refused
    // with HY090.
    if (expected != 0 && var.length != expected) {
        return BindingFault{"HY090", name + std::to_string(var.precision) + " digits take " +
                                         std::to_string(expected) + " bytes, not " +
                                         std::to_string(var.length)};
    }
    // Eight bytes are a 64-bit integer, the widest integer that BindNumber passes to the driver.
    if (IsBinaryForm(var.format) && var.length > 8) {
        return BindingFault{"HY090",
                            name + "binary length " + std::to_string(var.length) + " over 8"};
    }
    return std::nullopt;
}

}  // namespace ks::esql
