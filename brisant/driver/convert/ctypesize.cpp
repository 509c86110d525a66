// The size of one datum of each fixed-size C type.
#include "brisant/driver/convert/ctypesize.h"

namespace ks::driver::convert {

// Maps a C type code to the octets one datum of it takes, so that code walking an array of bound
// values knows how far to step. The older date and time codes share a case with their SQL_C_TYPE_
// forms because both name the same structure. A result of 0 says that the type alone fixes no
// size, and an unresolved SQL_C_DEFAULT ends there too.
std::size_t FixedCTypeSize(SQLSMALLINT c_type) {
    switch (c_type) {
        case SQL_C_BIT:
        case SQL_C_TINYINT:
        case SQL_C_STINYINT:
        case SQL_C_UTINYINT:
            return 1;
        case SQL_C_SHORT:
        case SQL_C_SSHORT:
        case SQL_C_USHORT:
            return sizeof(SQLSMALLINT);
        case SQL_C_LONG:
        case SQL_C_SLONG:
        case SQL_C_ULONG:
            return sizeof(SQLINTEGER);
        case SQL_C_SBIGINT:
        case SQL_C_UBIGINT:
            return sizeof(SQLBIGINT);
        case SQL_C_FLOAT:
            return sizeof(SQLREAL);
        case SQL_C_DOUBLE:
            return sizeof(SQLDOUBLE);
        case SQL_C_NUMERIC:
            return sizeof(SQL_NUMERIC_STRUCT);
        case SQL_C_DATE:
        case SQL_C_TYPE_DATE:
            return sizeof(SQL_DATE_STRUCT);
        case SQL_C_TIME:
        case SQL_C_TYPE_TIME:
            return sizeof(SQL_TIME_STRUCT);
        case SQL_C_TIMESTAMP:
        case SQL_C_TYPE_TIMESTAMP:
            return sizeof(SQL_TIMESTAMP_STRUCT);
        default:
            // One range test is enough because ODBC numbers the interval codes consecutively and
            // gives them all the same structure.
            return c_type >= SQL_C_INTERVAL_YEAR && c_type <= SQL_C_INTERVAL_MINUTE_TO_SECOND
                       ? sizeof(SQL_INTERVAL_STRUCT)
                       : 0;
    }
}

}  // namespace ks::driver::convert
