// Reading what the application bound: characters, numbers and their text.
#include <charconv>
#include <cstdio>
#include <cstring>

#include "brisant/driver/convert/numericstruct.h"
#include "brisant/driver/convert/outcome.h"
#include "brisant/driver/convert/parameter/paramconvert_families.h"
#include "brisant/driver/convert/widetext.h"
#include "lib/dbc/datatypes/convert_double.h"

namespace ks::driver::convert {

namespace {

// An integer C type's datum, or false for another C type.
bool LoadInteger(const ParameterSource& source, std::int64_t& integer) {
    // LoadDatum copies the octets instead of dereferencing, so the application's buffer need not
    // be aligned. The types handled below all widen to 64 signed bits without loss.
    const void* data = source.data;
    switch (source.c_type) {
        // Signedness matters for a single byte: 0xFF read here is 255, while as SQL_C_STINYINT it
        // is -1.
        case SQL_C_BIT:
        case SQL_C_UTINYINT:
            integer = LoadDatum<unsigned char>(data);
            return true;
        case SQL_C_TINYINT:
        case SQL_C_STINYINT:
            integer = LoadDatum<signed char>(data);
            return true;
        case SQL_C_SHORT:
        case SQL_C_SSHORT:
            integer = LoadDatum<std::int16_t>(data);
            return true;
        case SQL_C_USHORT:
            integer = LoadDatum<std::uint16_t>(data);
            return true;
        case SQL_C_LONG:
        case SQL_C_SLONG:
            integer = LoadDatum<std::int32_t>(data);
            return true;
        case SQL_C_ULONG:
            integer = LoadDatum<std::uint32_t>(data);
            return true;
        case SQL_C_SBIGINT:
            integer = LoadDatum<std::int64_t>(data);
            return true;
        // SQL_C_UBIGINT ends here too, because its upper half does not fit `integer`;
        // NumberCTypeText and ReadParamNumber handle it themselves. `integer` is left untouched.
        default:
            return false;
    }
}

}  // namespace

bool IsTextCType(SQLSMALLINT c_type) {
    return c_type == SQL_C_CHAR || c_type == SQL_C_WCHAR;
}

bool ReadParamChars(DBCHANDLE queue, const ParameterSource& source, std::string& text) {
    // This has to come before the casts to std::size_t below, which would turn a negative length
    // into an enormous count.
    if (source.length < 0 && source.length != SQL_NTS) {
        RegisterBadLength(queue);
        return false;
    }
    if (source.c_type == SQL_C_WCHAR) {
        // The length counts octets and NarrowText counts units, so a length of 10 reads 5 units.
        const std::size_t units = source.length == SQL_NTS
                                      ? WideLength(source.data)
                                      : static_cast<std::size_t>(source.length) / 2;
        // On failure `text` is left partly filled, with NULs after the last good character, so
        // callers must not use it after false.
        if (!NarrowText(source.data, units, text)) {
            RegisterBadCharacter(queue);
            return false;
        }
        return true;
    }
    // SQL_C_CHAR, SQL_C_BINARY and SQL_C_DEFAULT share this path, and their octets are copied
    // unchanged. An explicit length keeps embedded NULs, while SQL_NTS stops at the first one.
    const auto* chars = static_cast<const char*>(source.data);
    const std::size_t size =
        source.length == SQL_NTS ? std::strlen(chars) : static_cast<std::size_t>(source.length);
    text.assign(chars, size);
    return true;
}

bool NumberCTypeText(const ParameterSource& source, std::string& text) {
    std::int64_t integer = 0;
    char printed[32];
    if (LoadInteger(source, integer)) {
        text = std::to_string(integer);
    } else if (source.c_type == SQL_C_UBIGINT) {
        text = std::to_string(LoadDatum<std::uint64_t>(source.data));
    } else if (source.c_type == SQL_C_FLOAT || source.c_type == SQL_C_DOUBLE) {
        // A float is widened first and so shows its binary rounding: 0.1f prints as
        // 0.100000001490116, while the double 0.1 prints as 0.1. The longest results, such as
        // -1.23456789012345e-308, take 22 characters and fit `printed`.
        const double real = source.c_type == SQL_C_FLOAT ? LoadDatum<float>(source.data)
                                                         : LoadDatum<double>(source.data);
        std::snprintf(printed, sizeof printed, "%.15g", real);
        text = printed;
    } else if (source.c_type == SQL_C_NUMERIC) {
        text = NumericText(LoadDatum<SQL_NUMERIC_STRUCT>(source.data), source.scale);
    } else {
        return false;
    }
    return true;
}

// Tries the integer C types first, then the other binary numbers, and last anything that has to be
// parsed from text. Callers must look at `integral` and `exact` before using `integer` or
// `decimal`, since a field may hold a leftover when its flag is false.
bool ReadParamNumber(DBCHANDLE queue, const ParameterSource& source, ParamNumber& number) {
    if (LoadInteger(source, number.integer)) {
        number.integral = true;
        number.real = static_cast<double>(number.integer);
        return true;
    }
    switch (source.c_type) {
        case SQL_C_UBIGINT: {
            const auto unsigned_integer = LoadDatum<std::uint64_t>(source.data);
            // Above INT64_MAX only `real` is meaningful: 2^63 gives `integral` false and a wrapped
            // `integer`. ParamToDouble recognises exactly this pairing of SQL_C_UBIGINT with a
            // false `integral` and refuses the number.
            number.integral = unsigned_integer <= static_cast<std::uint64_t>(INT64_MAX);
            number.integer = static_cast<std::int64_t>(unsigned_integer);
            number.real = static_cast<double>(unsigned_integer);
            return true;
        }
        case SQL_C_FLOAT:
            number.real = LoadDatum<float>(source.data);
            return true;
        case SQL_C_DOUBLE:
            number.real = LoadDatum<double>(source.data);
            return true;
        default:
            break;
    }
    std::string text;
    if (source.c_type == SQL_C_NUMERIC) {
        // Going through text lets the digits be parsed exactly below. The result needs no check,
        // as this C type has its own branch there.
        NumberCTypeText(source, text);
    } else if (IsTextCType(source.c_type) || source.c_type == SQL_C_BINARY ||
               source.c_type == SQL_C_DEFAULT) {
        // ParamToInteger and ParamToDouble replace SQL_C_DEFAULT through Resolved before calling,
        // so one that still arrives here is read as characters.
        if (!ReadParamChars(queue, source, text)) {
            return false;
        }
    } else {
        RegisterNotSupported(queue);
        return false;
    }
    // A whole number in the text is read exactly, beyond what a double holds.
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    // std::from_chars skips no blanks, hence the trimming. Text of blanks alone has no first
    // character and goes straight to the general parsing below.
    if (first != std::string::npos) {
        const char* end = text.data() + last + 1;
        const auto [stop, error] = std::from_chars(text.data() + first, end, number.integer);
        // The whole text must be consumed: "12.5" stops at the point, leaving 12 in `integer` but
        // `integral` false. "9007199254740993" (2^53 + 1) passes and stays exact, where a double
        // would give ...992.
        if (error == std::errc{} && stop == end) {
            number.integral = true;
            number.real = static_cast<double>(number.integer);
            return true;
        }
    }
    // A text that does not parse exactly is no error here; CharToDouble alone decides the result.
    // It runs in either case, so `real` is there for callers that do not need `decimal`.
    number.exact = ks::dbc::ParseExact(text, number.decimal);
    return ks::dbc::CharToDouble(queue, text.c_str(), static_cast<DBCLEN>(text.size()),
                                 &number.real);
}

}  // namespace ks::driver::convert
