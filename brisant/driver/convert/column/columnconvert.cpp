#include "brisant/driver/convert/column/columnconvert.h"

#include "brisant/driver/convert/column/columnconvert_families.h"
#include "brisant/driver/convert/outcome.h"

namespace ks::driver::convert {

SQLSMALLINT DefaultCType(SQLSMALLINT sql_type) {
    switch (sql_type) {
        case SQL_BIT:
            return SQL_C_BIT;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return SQL_C_BINARY;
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
        case SQL_DOUBLE:
        case SQL_FLOAT:
            return SQL_C_DOUBLE;
        case SQL_INTEGER:
            return SQL_C_SLONG;
        case SQL_REAL:
            return SQL_C_FLOAT;
        case SQL_SMALLINT:
            return SQL_C_SSHORT;
        case SQL_TINYINT:
            return SQL_C_STINYINT;
        case SQL_BIGINT:
            return SQL_C_SBIGINT;
        case SQL_DATE:
        case SQL_TYPE_DATE:
            return SQL_C_TYPE_DATE;
        case SQL_TIME:
        case SQL_TYPE_TIME:
            return SQL_C_TYPE_TIME;
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
            return SQL_C_TYPE_TIMESTAMP;
        default:
            // The interval SQL types share their codes with the C types.
            return sql_type >= SQL_INTERVAL_YEAR && sql_type <= SQL_INTERVAL_MINUTE_TO_SECOND
                       ? sql_type
                       : 0;
    }
}

DBCRETURN ConvertColumnValue(DBCHANDLE queue, const DBCVALUE* value, const ColumnShape& column,
                             const ColumnTarget& target, Pieces* pieces) {
    if (pieces != nullptr && pieces->finished) {
        return DBC_NO_DATA;
    }
    if (value == nullptr || value->type == DBC_VALUE_NULL) {
        if (target.indicator == nullptr) {
            DBCRegisterMsgS(queue, "22002", 0, DBC_ERROR,
                            "No indicator or length variable was specified when receiving data");
            return DBC_ERROR;
        }
        *target.indicator = SQL_NULL_DATA;
        if (pieces != nullptr) {
            pieces->finished = true;
        }
        return DBC_SUCCESS;
    }
    const SQLSMALLINT c_type =
        target.c_type == SQL_C_DEFAULT ? DefaultCType(column.sql_type) : target.c_type;
    DBCRETURN code;
    if (c_type == SQL_C_CHAR || c_type == SQL_C_WCHAR) {
        code = ColumnToText(queue, *value, column, target, c_type == SQL_C_WCHAR, pieces);
    } else if (c_type == SQL_C_BINARY) {
        code = ColumnToBinary(queue, *value, target, pieces);
    } else if (IsNumberCType(c_type)) {
        code = ColumnToNumber(queue, *value, column, target, c_type, pieces);
    } else if (IsDatetimeCType(c_type)) {
        code = ColumnToDatetime(queue, *value, target, c_type, pieces);
    } else if (c_type == 0) {
        // SQL_C_DEFAULT with a column type that has no C type.
        RegisterNotSupported(queue);
        return DBC_ERROR;
    } else {
        DBCRegisterMsgS(queue, "HY003", 0, DBC_ERROR, "Invalid application buffer type");
        return DBC_ERROR;
    }
    if (code >= 0 && target.indicator != nullptr && target.indicator != target.length) {
        *target.indicator = 0;
    }
    return code;
}

}  // namespace ks::driver::convert
