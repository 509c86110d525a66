// Column data conversion: one engine value of a result row into the C type
// the application asked for, with its length or null indicator. Bound
// columns and SQLGetData both come here; the caller finds the buffers (the
// row's addresses in a rowset) and resolves SQL_ARD_TYPE to the ARD's type.
#pragma once

#include "brisant/driver/convert/pieces.h"
#include "lib/dbc/datatypes/value_types.h"
#include "lib/odbc/odbcapi.h"

namespace ks::driver::convert {

// Where the value goes.
struct ColumnTarget {
    SQLSMALLINT c_type = SQL_C_DEFAULT;  // concise C type
    SQLPOINTER data = nullptr;           // null: only the length is reported
    SQLLEN buffer_length = 0;            // octets of `data` (character and binary types)
    SQLLEN* indicator = nullptr;         // SQL_NULL_DATA for NULL, else 0 when apart from `length`
    SQLLEN* length = nullptr;            // octets of the value (before a cut)
    SQLSMALLINT precision = 0;           // SQL_C_NUMERIC: 0 takes the column's
    SQLSMALLINT scale = 0;
};

// The column as the result describes it (IRD record).
struct ColumnShape {
    SQLSMALLINT sql_type = SQL_CHAR;  // concise SQL type
    SQLULEN precision = 0;
    SQLSMALLINT scale = 0;
};

// The C type SQL_C_DEFAULT stands for with a column of `sql_type`; 0 for a
// type without one.
SQLSMALLINT DefaultCType(SQLSMALLINT sql_type);

// Converts `value` (null: a NULL) into `target`. `pieces` is the state of
// SQLGetData on this column (null for bound columns). Returns 0, 1 with
// "01004" (cut, the length reports what remained) or "01S07" (fraction
// cut), 100 when SQLGetData has delivered the whole value before, or -1
// with "22002" (NULL without an indicator), "07006" (a pair ODBC does not
// convert), "22003" (out of the C type's range), "22018" (text that does
// not read as the C type) or "HY003" (an unknown C type); nothing is written
// on an error.
DBCRETURN ConvertColumnValue(DBCHANDLE queue, const DBCVALUE* value, const ColumnShape& column,
                             const ColumnTarget& target, Pieces* pieces = nullptr);

}  // namespace ks::driver::convert
