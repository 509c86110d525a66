// The converters of column values, one per family of C types. Each returns
// the code of its own outcome and registers its diagnostics; the value is
// never null.
#pragma once

#include <cstddef>
#include <cstring>

#include "brisant/driver/convert/column/columnconvert.h"

namespace ks::driver::convert {

// Characters of a character value, trailing blanks included.
inline std::size_t CharValueLength(const DBCVALUE& value) {
    const DBCLEN length = value.data.string.length;
    if (value.data.string.data == nullptr) {
        return 0;
    }
    return length == DBC_NTS ? std::strlen(value.data.string.data)
                             : static_cast<std::size_t>(length > 0 ? length : 0);
}

// SQL_C_CHAR (`wide` false) and SQL_C_WCHAR.
DBCRETURN ColumnToText(DBCHANDLE queue, const DBCVALUE& value, const ColumnShape& column,
                       const ColumnTarget& target, bool wide, Pieces* pieces);
// SQL_C_BINARY.
DBCRETURN ColumnToBinary(DBCHANDLE queue, const DBCVALUE& value, const ColumnTarget& target,
                         Pieces* pieces);
// SQL_C_BIT and the integers of every width and sign, SQL_C_FLOAT,
// SQL_C_DOUBLE and SQL_C_NUMERIC; false for another C type.
bool IsNumberCType(SQLSMALLINT c_type);
DBCRETURN ColumnToNumber(DBCHANDLE queue, const DBCVALUE& value, const ColumnShape& column,
                         const ColumnTarget& target, SQLSMALLINT c_type, Pieces* pieces);
// Dates, times, timestamps and the interval structures; false for another
// C type.
bool IsDatetimeCType(SQLSMALLINT c_type);
DBCRETURN ColumnToDatetime(DBCHANDLE queue, const DBCVALUE& value, const ColumnTarget& target,
                           SQLSMALLINT c_type, Pieces* pieces);

}  // namespace ks::driver::convert
