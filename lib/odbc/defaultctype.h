// ODBC's default C type of an SQL type: what SQL_C_DEFAULT stands for with a
// column of that type. One table for the driver and the file handler; each
// narrows it to the C types it exchanges. Header only, so that the driver,
// which never links the driver manager, shares it.
#pragma once

#include "lib/odbc/odbcapi.h"

namespace ks::odbc {

// The thirteen interval SQL types, whose codes the C types share.
constexpr bool IsIntervalSqlType(SQLSMALLINT sql_type) {
    return sql_type >= SQL_INTERVAL_YEAR && sql_type <= SQL_INTERVAL_MINUTE_TO_SECOND;
}

// The default C type of `sql_type` (ODBC 2 and ODBC 3 date codes alike, the
// interval types as the C type of the same code); 0 for a type that has none.
constexpr SQLSMALLINT DefaultCTypeOf(SQLSMALLINT sql_type) {
    switch (sql_type) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            return SQL_C_CHAR;
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_WLONGVARCHAR:
            return SQL_C_WCHAR;
        case SQL_BIT:
            return SQL_C_BIT;
        case SQL_TINYINT:
            return SQL_C_STINYINT;
        case SQL_SMALLINT:
            return SQL_C_SSHORT;
        case SQL_INTEGER:
            return SQL_C_SLONG;
        case SQL_BIGINT:
            return SQL_C_SBIGINT;
        case SQL_REAL:
            return SQL_C_FLOAT;
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return SQL_C_DOUBLE;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return SQL_C_BINARY;
        case SQL_DATE:
        case SQL_TYPE_DATE:
            return SQL_C_TYPE_DATE;
        case SQL_TIME:
        case SQL_TYPE_TIME:
            return SQL_C_TYPE_TIME;
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
            return SQL_C_TYPE_TIMESTAMP;
        case SQL_GUID:
            return SQL_C_GUID;
        default:
            return IsIntervalSqlType(sql_type) ? sql_type : 0;
    }
}

}  // namespace ks::odbc
