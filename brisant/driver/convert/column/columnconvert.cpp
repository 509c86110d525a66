// Column values into the application's C types: a column's default C type, the dispatch by family.
#include "brisant/driver/convert/column/columnconvert.h"

#include "brisant/driver/convert/column/columnconvert_families.h"
#include "brisant/driver/convert/outcome.h"
#include "lib/odbc/defaultctype.h"

namespace ks::driver::convert {

// Decides how a column value reaches the application. ConvertColumnValue settles finished and NULL
// values first, resolves SQL_C_DEFAULT through DefaultCType, then hands the value to the converter
// of the C type's family. The indicator is completed last, once the converter has succeeded.
SQLSMALLINT DefaultCType(SQLSMALLINT sql_type) {
    const SQLSMALLINT c_type = odbc::DefaultCTypeOf(sql_type);
    return c_type == SQL_C_GUID ? 0 : c_type;  // no GUID conversion here
}

DBCRETURN ConvertColumnValue(DBCHANDLE queue, const DBCVALUE* value, const ColumnShape& column,
                             const ColumnTarget& target, Pieces* pieces) {
    // Comes before the NULL test, so a NULL already reported through SQLGetData gives 100 on the
    // next call.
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
        // A NULL has no bytes to deliver, so its one report finishes the column.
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
    // When both pointers are the same variable, the length the converter put there must survive; a
    // separate indicator gets 0 to say "not NULL".
    if (code >= 0 && target.indicator != nullptr && target.indicator != target.length) {
        *target.indicator = 0;
    }
    return code;
}

}  // namespace ks::driver::convert
