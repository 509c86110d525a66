// Reading the application's parameter data, and the converters by the
// parameter's SQL type. Each converter returns the code of its own outcome
// and leaves `value` null after an error.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "brisant/driver/convert/parameter/paramconvert.h"
#include "lib/dbc/datatypes/value_decimal.h"

namespace ks::driver::convert {

template <typename T>
T LoadDatum(const void* data) {
    T datum;
    std::memcpy(&datum, data, sizeof datum);
    return datum;
}

// A number the application bound: its integers exactly, everything else
// as a double.
struct ParamNumber {
    bool integral = false;
    std::int64_t integer = 0;
    // A decimal text (or SQL_C_NUMERIC) of up to 18 digits, exactly.
    bool exact = false;
    ks::dbc::Exact decimal;
    double real = 0;
};

// SQL_C_CHAR, SQL_C_WCHAR.
bool IsTextCType(SQLSMALLINT c_type);

// The characters of a text or binary C type (SQL_C_DEFAULT as character):
// wide text in the code page ("22018" for a character it lacks); "HY090"
// for a negative length other than SQL_NTS.
bool ReadParamChars(DBCHANDLE queue, const ParameterSource& source, std::string& text);

// The number of a numeric C type, or of text parsed ("22018"); "07006" for
// another C type.
bool ReadParamNumber(DBCHANDLE queue, const ParameterSource& source, ParamNumber& number);

// The number of a numeric C type as text ("%.15g" for floating types, the
// exact digits of SQL_C_NUMERIC); false for another C type.
bool NumberCTypeText(const ParameterSource& source, std::string& text);

DBCRETURN ParamToText(DBCHANDLE queue, const ParameterSource& source, DBCVALUE& value,
                      std::string& bytes);
DBCRETURN ParamToBinary(DBCHANDLE queue, const ParameterSource& source, DBCVALUE& value,
                        std::string& bytes);
DBCRETURN ParamToInteger(DBCHANDLE queue, SQLSMALLINT sql_type, const ParameterSource& source,
                         DBCVALUE& value);
DBCRETURN ParamToDouble(DBCHANDLE queue, SQLSMALLINT sql_type, const ParameterSource& source,
                        DBCVALUE& value);
DBCRETURN ParamToDatetime(DBCHANDLE queue, SQLSMALLINT sql_type, const ParameterSource& source,
                          DBCVALUE& value);
DBCRETURN ParamToInterval(DBCHANDLE queue, SQLSMALLINT sql_type, const ParameterSource& source,
                          DBCVALUE& value);

// Text of a date, time or timestamp C type, in the layout the engine reads
// ("%4d-%2u-%2u", blank-padded); false for another C type.
bool DatetimeCTypeText(const ParameterSource& source, std::string& text);

}  // namespace ks::driver::convert
