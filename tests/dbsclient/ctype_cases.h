// The table of C types that the round-trip tests send into a column of a
// fitting type on each database and read back.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "lib/odbc/odbcapi.h"

namespace ks::test {

using Bytes = std::vector<unsigned char>;

// Copies the object's memory as it stands, padding bytes included, so T must be trivially
// copyable. The result owns its bytes, which lets a table row be built from a temporary.
template <typename T>
inline Bytes BytesOf(const T& value) {
    Bytes bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// SQL_NUMERIC_STRUCT holds the magnitude in val with the lowest byte first: 12345 is 0x3039, so
// val[0] is 57 and val[1] is 48, and 48 * 256 + 57 gives 12345 again. A sign of 1 means positive.
// The empty braces zero the scale and the other fourteen bytes of val, which would otherwise add
// to the number.
inline Bytes Numeric12345() {
    SQL_NUMERIC_STRUCT n{};
    n.precision = 10;
    n.sign = 1;
    n.val[0] = 12345 & 0xff;
    n.val[1] = 12345 >> 8;
    return BytesOf(n);
}

// An aggregate filled by position, so a new member belongs at the end. The two masks default to 0,
// and a row that needs neither stops after variable.
struct CTypeCase {
    const char* name;
    std::int16_t ctype;
    const char* columns[3];  // column type on SQLite, PostgreSQL, MariaDB
    Bytes value;
    bool variable;              // the indicator gives the length (char and binary)
    unsigned refusedBy = 0;     // drivers that cannot store the C type
    unsigned readAsTextBy = 0;  // drivers that fetch it as text, cut with "01004"
};

// Bits for the two masks, joined with |. They equal 1 << 0 and 1 << 2, matching the places of
// SQLite and MariaDB in columns.
inline constexpr unsigned kSqlite = 1, kMariaDB = 4;

// Where a database lacks an unsigned type, the row names a wider signed one: 3000000000 exceeds
// the int4 maximum of 2147483647 and goes into int8, and 60000 exceeds 32767 and goes into int4.
// The unsigned 64-bit value stays below 9223372036854775807, so a signed bigint can hold it too.
inline const CTypeCase kCases[] = {
    {"char",
     1,
     {"varchar(40)", "varchar(40)", "varchar(40)"},
     Bytes{'K', 'e', 's', 't', 'r', 'u', 'm', ' ', 't', 'e', 'x', 't'},
     true},
    {"numeric",
     2,
     {"numeric(10,0)", "numeric(10,0)", "decimal(10,0)"},
     Numeric12345(),
     false,
     kSqlite | kMariaDB},
    {"long", 4, {"integer", "int4", "int"}, BytesOf<std::int32_t>(-123456), false},
    {"signed long", -16, {"integer", "int4", "int"}, BytesOf<std::int32_t>(-654321), false},
    {"unsigned long",
     -18,
     {"integer", "int8", "int unsigned"},
     BytesOf<std::uint32_t>(3000000000u),
     false},
    {"short", 5, {"smallint", "int2", "smallint"}, BytesOf<std::int16_t>(-1234), false},
    {"signed short", -15, {"smallint", "int2", "smallint"}, BytesOf<std::int16_t>(-4321), false},
    {"unsigned short",
     -17,
     {"integer", "int4", "smallint unsigned"},
     BytesOf<std::uint16_t>(60000),
     false},
    {"float", 7, {"real", "float4", "float"}, BytesOf<float>(1.5f), false},
    {"double", 8, {"double", "float8", "double"}, BytesOf<double>(-2.25e10), false},
    {"date", 9, {"date", "date", "date"}, BytesOf(DATE_STRUCT{2026, 12, 12}), false},
    {"type date", 91, {"date", "date", "date"}, BytesOf(DATE_STRUCT{1999, 1, 31}), false},
    {"time", 10, {"time", "time", "time"}, BytesOf(TIME_STRUCT{13, 45, 30}), false},
    {"type time", 92, {"time", "time", "time"}, BytesOf(TIME_STRUCT{0, 0, 1}), false},
    {"timestamp",
     11,
     {"timestamp", "timestamp", "datetime"},
     BytesOf(TIMESTAMP_STRUCT{2026, 12, 12, 13, 45, 30, 0}),
     false},
    {"type timestamp",
     93,
     {"timestamp", "timestamp", "datetime"},
     BytesOf(TIMESTAMP_STRUCT{2000, 2, 29, 23, 59, 59, 0}),
     false},
    {"binary", -2, {"blob", "bytea", "varbinary(16)"}, Bytes{0, 1, 2, 0xfe, 0xff}, true},
    {"tinyint", -6, {"tinyint", "int2", "tinyint"}, BytesOf<std::int8_t>(-12), false},
    {"signed tinyint", -26, {"tinyint", "int2", "tinyint"}, BytesOf<std::int8_t>(-100), false},
    {"unsigned tinyint",
     -28,
     {"integer", "int2", "tinyint unsigned"},
     BytesOf<std::uint8_t>(200),
     false},
    {"bit", -7, {"bit", "bool", "bit(1)"}, BytesOf<std::uint8_t>(1), false},
    {"GUID",
     -11,
     {"varchar(36)", "uuid", "uuid"},
     BytesOf(SQLGUID{0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}}),
     false,
     kSqlite,
     kMariaDB},
    {"signed big integer",
     -25,
     {"bigint", "int8", "bigint"},
     BytesOf<std::int64_t>(-9000000000123),
     false},
    {"unsigned big integer",
     -27,
     {"bigint", "int8", "bigint unsigned"},
     BytesOf<std::uint64_t>(9000000000000000123u),
     false},
};

}  // namespace ks::test
