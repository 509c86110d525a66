// The bytes a column of an SQL type takes in a record.
#include "lib/sqlparser/columnlength.h"

namespace ks::sql {

std::int64_t ColumnStorageLength(int sqltype, std::int64_t precision) {
    switch (sqltype) {
        case -7:  // BIT
        case -6:  // TINYINT
            return 1;
        case -4:  // LONGVARBINARY
        case -3:  // VARBINARY
        case -2:  // BINARY
        case -1:  // LONGVARCHAR
        case 1:   // CHAR
        case 12:  // VARCHAR
        case 3:   // DECIMAL
            return precision;
        case 2:  // NUMERIC
            return (precision + 2) / 2;
        case 4:  // INTEGER
            return 4;
        case 5:  // SMALLINT
            return 2;
        case 6:  // FLOAT
        case 8:  // DOUBLE
            return 8;
        case 7:  // REAL
            return 4;
        case 9:
        case 91:
        case 10:
        case 92:  // DATE, TIME
            return 6;
        case 11:
        case 93:  // TIMESTAMP
            return 16;
        default:
            return 0;
    }
}

}  // namespace ks::sql
