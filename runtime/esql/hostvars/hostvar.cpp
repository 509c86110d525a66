// The ODBC C type of a host variable's SQL type code, and the kinds of those codes.
#include "runtime/esql/hostvars/hostvar.h"

namespace ks::esql {

// Older and newer ODBC datetime codes share a case, so SQL_DATE and SQL_TYPE_DATE both give
// SQL_C_TYPE_DATE. A type not listed gives 0, which MoveColumn replaces with SQL_C_DEFAULT.
SQLSMALLINT CTypeOf(int sql_type) {
    switch (sql_type) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
            return SQL_C_CHAR;
        // SQL_FLOAT is double precision in ODBC, so it belongs here and not with SQL_REAL.
        // NumberWidth reports 8 bytes for this whole group and must stay in step.
        case SQL_NUMERIC:
        case SQL_DECIMAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return SQL_C_DOUBLE;
        case SQL_INTEGER:
            return SQL_C_LONG;
        case SQL_SMALLINT:
            return SQL_C_SHORT;
        case SQL_REAL:
            return SQL_C_FLOAT;
        case SQL_DATE:
        case SQL_TYPE_DATE:
            return SQL_C_TYPE_DATE;
        case SQL_TIME:
        case SQL_TYPE_TIME:
            return SQL_C_TYPE_TIME;
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
            return SQL_C_TYPE_TIMESTAMP;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return SQL_C_BINARY;
        case SQL_TINYINT:
            return SQL_C_TINYINT;
        case SQL_BIGINT:
            return SQL_C_SBIGINT;
        default:
            return 0;
    }
}

bool IsCharacterType(int sql_type) {
    return sql_type == SQL_CHAR || sql_type == SQL_VARCHAR || sql_type == SQL_LONGVARCHAR;
}

bool IsExactDecimalType(int sql_type) {
    return sql_type == SQL_NUMERIC || sql_type == SQL_DECIMAL;
}

// Membership changes how numbers are stored: ReadHostNumber takes scale 0 for these types, and
// StoreHostNumber skips the precision check when the format is also binary.
bool IsIntegerType(int sql_type) {
    return sql_type == SQL_INTEGER || sql_type == SQL_SMALLINT || sql_type == SQL_TINYINT ||
           sql_type == SQL_BIGINT;
}

bool IsFloatingType(int sql_type) {
    return sql_type == SQL_FLOAT || sql_type == SQL_DOUBLE || sql_type == SQL_REAL;
}

}  // namespace ks::esql
