// The bytes a column of an SQL type takes in a record.
#include "lib/sqlparser/columnlength.h"

#include "lib/dbc/datatypes/value_types.h"

namespace ks::sql {

// Maps an SQL type code to the bytes its column takes in a record; precision matters just for the
// character, binary, DECIMAL and NUMERIC types.
std::int64_t ColumnStorageLength(int sqltype, std::int64_t precision) {
    switch (sqltype) {
        case DBC_SQL_BIT:
        case DBC_SQL_TINYINT:
            return 1;
        case DBC_SQL_LONGVARBINARY:
        case DBC_SQL_VARBINARY:
        case DBC_SQL_BINARY:
        case DBC_SQL_LONGVARCHAR:
        case DBC_SQL_CHAR:
        case DBC_SQL_VARCHAR:
        case DBC_SQL_DECIMAL:
            return precision;
        case DBC_SQL_NUMERIC:
            // Integer division: precision 5 gives 7 / 2 = 3 bytes, precision 6 gives 8 / 2 = 4.
            return (precision + 2) / 2;
        case DBC_SQL_INTEGER:
            return 4;
        case DBC_SQL_SMALLINT:
            return 2;
        case DBC_SQL_FLOAT:
        case DBC_SQL_DOUBLE:
            return 8;
        case DBC_SQL_REAL:
            return 4;
        case DBC_SQL_DATE:
        case DBC_SQL_TYPE_DATE:
        case DBC_SQL_TIME:
        case DBC_SQL_TYPE_TIME:
            return 6;
        case DBC_SQL_TIMESTAMP:
        case DBC_SQL_TYPE_TIMESTAMP:
            return 16;
        default:
            // Callers can tell an unlisted type by the 0, though a precision of 0 gives the same
            // for the types that return it.
            return 0;
    }
}

}  // namespace ks::sql
