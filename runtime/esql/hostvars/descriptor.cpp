// The SQLDA: DESCRIBE into it, its input entries as host variables, a fetched row into it.
#include "runtime/esql/hostvars/descriptor.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "lib/base/text/ebcdic.h"
#include "runtime/esql/hostvars/binding.h"
#include "runtime/esql/layout/byteorder.h"

namespace ks::esql {

namespace {

// Exchanges descriptions and values with a program through its SQLDA. DescribeInto writes one
// entry for each parameter or result column, ParametersFromSqlda turns input entries into host
// variables for binding, and RowIntoSqlda moves a fetched row to the storage the entries point at.
// Input entries have a name starting with '?' and stand before the columns; both readers depend on
// that order. The two-byte fields are in the byte order given by kFlagBigEndian. Types are
// translated by two tables, one for each direction, because several ODBC types share one SQLTYPE
// code.
struct TypeCode {
    int odbc_type;
    int code;
};

// Codes are even, which leaves the odd number above each for the nullable form. Several types may
// share a code: SQL_BIT, SQL_TINYINT and SQL_SMALLINT all give 500.
constexpr TypeCode kTypeCodes[] = {
    {SQL_CHAR, 452},      {SQL_NUMERIC, 484},   {SQL_DECIMAL, 484},        {SQL_INTEGER, 496},
    {SQL_SMALLINT, 500},  {SQL_BIT, 500},       {SQL_TINYINT, 500},        {SQL_FLOAT, 480},
    {SQL_DOUBLE, 480},    {SQL_REAL, 482},      {SQL_DATE, 384},           {SQL_TYPE_DATE, 384},
    {SQL_TIME, 388},      {SQL_TYPE_TIME, 388}, {SQL_TIMESTAMP, 392},      {SQL_TYPE_TIMESTAMP, 392},
    {SQL_VARCHAR, 448},   {SQL_VARBINARY, 464}, {SQL_BINARY, 524},
};

// The way back is not an exact inverse: SQL_NUMERIC goes out as 484 and returns as SQL_DECIMAL.
// Codes 390, 456 and 528 are accepted from a program but not written by DescribeInto.
constexpr TypeCode kCodeTypes[] = {
    {SQL_TYPE_DATE, 384},      {SQL_TYPE_TIME, 388},  {SQL_TYPE_TIMESTAMP, 390},
    {SQL_TYPE_TIMESTAMP, 392}, {SQL_VARCHAR, 448},    {SQL_CHAR, 452},
    {SQL_LONGVARCHAR, 456},    {SQL_VARBINARY, 464},  {SQL_DOUBLE, 480},
    {SQL_REAL, 482},           {SQL_DECIMAL, 484},    {SQL_INTEGER, 496},
    {SQL_SMALLINT, 500},       {SQL_BINARY, 524},     {SQL_LONGVARBINARY, 528},
};

int SqlLen(int odbc_type, SQLULEN size, SQLSMALLINT digits) {
    switch (odbc_type) {
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            // Precision goes in the high byte and scale in the low one: DECIMAL(9,2) gives 9 * 256
            // + 2 = 2306, which EntryVar takes apart again.
            return static_cast<int>(size) * 256 + digits;
        case SQL_INTEGER:
        case SQL_REAL:
            return 4;
        case SQL_SMALLINT:
        case SQL_BIT:
        case SQL_TINYINT:
            return 2;
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return 8;
        case SQL_DATE:
        case SQL_TYPE_DATE:
            // Dates and times are exchanged as text, so these are character counts: 10 for a date,
            // 8 for a time, 26 for a timestamp with six fraction digits.
            return 10;
        case SQL_TIME:
        case SQL_TYPE_TIME:
            return 8;
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
            return 26;
        default:
            // SQLLEN is a two-byte field, and 32767 is its largest signed value. The limit is
            // applied before the cast, so a huge column size cannot turn negative.
            return static_cast<int>(std::min<SQLULEN>(size, 32767));
    }
}

void WriteEntry(SqlvarImage& entry, int odbc_type, SQLULEN size, SQLSMALLINT digits,
                SQLSMALLINT nullable, std::string_view name, unsigned flags) {
    bool big = flags & kFlagBigEndian;
    // Only a definite SQL_NULLABLE gives the odd code; unknown nullability is written as not
    // nullable. The data and indicator pointers are left to the program.
    PutBinary(entry.sqltype, 2, SqlTypeCode(odbc_type, nullable == SQL_NULLABLE), big);
    PutBinary(entry.sqllen, 2, SqlLen(odbc_type, size, digits), big);
    name = name.substr(0, sizeof entry.sqlname);
    PutBinary(entry.name_length, 2, static_cast<std::int64_t>(name.size()), big);
    // The whole field is blanked before the name goes in and translated afterwards, so the padding
    // becomes EBCDIC blanks too.
    std::memset(entry.sqlname, ' ', sizeof entry.sqlname);
    if (!name.empty()) {
        std::memcpy(entry.sqlname, name.data(), name.size());
    }
    if (flags & kFlagEbcdic) {
        ks_asc2ebc(entry.sqlname, sizeof entry.sqlname);
    }
}

bool IsInputEntry(const SqlvarImage& entry, unsigned flags) {
    unsigned char first = entry.sqlname[0];
    if (flags & kFlagEbcdic) {
        // Translates a copied byte; the program's entry stays unchanged.
        ks_ebc2asc(&first, 1);
    }
    return first == '?';
}

// An entry as a host variable: its type, lengths and storage by SQLTYPE.
HostVar EntryVar(const SqlvarImage& entry, int number, unsigned flags, bool with_indicator) {
    bool big = flags & kFlagBigEndian;
    HostVar var;
    var.number = number;
    // Clearing the lowest bit drops the nullable mark, so 497 and 496 are both handled as
    // SQL_INTEGER.
    int code = static_cast<int>(GetBinary(entry.sqltype, 2, big)) & ~1;
    int len = static_cast<int>(GetBinary(entry.sqllen, 2, big));
    var.sql_type = static_cast<SQLSMALLINT>(OdbcTypeOf(code));
    var.c_type = CTypeOf(var.sql_type);
    var.length = len;
    var.precision = len;
    var.format = big ? kBinarySignedBig : kBinarySignedMachine;
    if (code == 484) {
        // Undoes the packing of SqlLen: 2306 gives precision 9 and scale 2, stored in 9 / 2 + 1 =
        // 5 packed bytes.
        var.precision = (len >> 8) & 0xFF;
        var.scale = len & 0xFF;
        var.length = var.precision / 2 + 1;
        var.format = kPackedSigned;
    } else if (code == 480) {
        var.format = kFloat8;
    } else if (code == 482) {
        var.format = kFloat4;
    }
    if (IsIntegerType(var.sql_type)) {
        // For integers SQLLEN counts bytes, and the 4 of an SQL_INTEGER must not pass for four
        // digits.
        var.precision = 0;
    }
    var.address = static_cast<unsigned char*>(GetPointer(entry.sqldata));
    auto* indicator = static_cast<unsigned char*>(GetPointer(entry.sqlind));
    // An entry without an indicator pointer can never be bound as NULL.
    if (with_indicator && indicator != nullptr) {
        var.indicator = Indicator{indicator, 2, SQL_SMALLINT, var.format == kBinarySignedBig ? kBinarySignedBig : kBinarySignedMachine};
    }
    return var;
}

}  // namespace

int SqlTypeCode(int odbc_type, bool nullable) {
    for (const TypeCode& each : kTypeCodes) {
        if (each.odbc_type == odbc_type) {
            return each.code + (nullable ? 1 : 0);
        }
    }
    // A type missing from the table gets 0, or 1 when nullable, rather than an error.
    return nullable ? 1 : 0;
}

int OdbcTypeOf(int sqltype_code) {
    for (const TypeCode& each : kCodeTypes) {
        if (each.code == (sqltype_code & ~1)) {
            return each.odbc_type;
        }
    }
    // Zero stands for a code the table does not have; the nullable form of a known code is found
    // like the plain one.
    return 0;
}

SQLRETURN DescribeInto(SQLHSTMT statement, SqldaHeaderImage& sqlda, DescribeWhat what,
                       unsigned flags) {
    bool big = flags & kFlagBigEndian;
    int room = static_cast<int>(GetBinary(sqlda.sqln, 2, big));
    int described = 0;
    SQLRETURN result = SQL_SUCCESS;
    if (what != DescribeWhat::kOutput) {
        SQLSMALLINT count = 0;
        SQLRETURN rc = SQLNumParams(statement, &count);
        if (!SQL_SUCCEEDED(rc)) {
            return rc;
        }
        for (SQLSMALLINT i = 1; i <= count; ++i, ++described) {
            SQLSMALLINT type = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
            SQLULEN size = 0;
            rc = SQLDescribeParam(statement, i, &type, &size, &digits, &nullable);
            if (!SQL_SUCCEEDED(rc)) {
                return rc;
            }
            // Entries beyond the program's room are counted but not written. With room for 3, two
            // parameters and four columns fill entries for both parameters and the first column,
            // and SQLD becomes 6, which tells the program how large an area it needs.
            if (described < room) {
                WriteEntry(*SqlvarAt(&sqlda, described), type, size, digits, nullable, "?",
                           flags);
            }
        }
    }
    if (what != DescribeWhat::kInput) {
        SQLSMALLINT count = 0;
        SQLRETURN rc = SQLNumResultCols(statement, &count);
        if (!SQL_SUCCEEDED(rc)) {
            return rc;
        }
        for (SQLSMALLINT i = 1; i <= count; ++i, ++described) {
            SQLCHAR name[31] = {};
            SQLSMALLINT name_length = 0, type = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
            SQLULEN size = 0;
            rc = SQLDescribeCol(statement, static_cast<SQLUSMALLINT>(i), name, sizeof name,
                                &name_length, &type, &size, &digits, &nullable);
            if (!SQL_SUCCEEDED(rc)) {
                return rc;
            }
            if (described < room) {
                // The length is measured in the buffer because name_length gives that of the full
                // name, which can exceed the 30 characters kept here.
                std::string_view text(reinterpret_cast<const char*>(name),
                                      std::strlen(reinterpret_cast<const char*>(name)));
                WriteEntry(*SqlvarAt(&sqlda, described), type, size, digits, nullable, text,
                           flags);
            }
        }
    }
    // Reached only when everything could be described; after an error SQLD keeps its old value,
    // though some entries may already be rewritten.
    PutBinary(sqlda.sqld, 2, described, big);
    return result;
}

void ParametersFromSqlda(const SqldaHeaderImage& sqlda, unsigned flags, HostVars& parameters) {
    bool big = flags & kFlagBigEndian;
    // SQLD can exceed SQLN after a describe that ran out of room, so the smaller one limits the
    // entries read.
    int count = std::min(static_cast<int>(GetBinary(sqlda.sqld, 2, big)),
                         static_cast<int>(GetBinary(sqlda.sqln, 2, big)));
    // SqlvarAt is called with a modifiable header; the entries are only read here.
    auto& header = const_cast<SqldaHeaderImage&>(sqlda);
    for (int i = 0; i < count; ++i) {
        const SqlvarImage& entry = *SqlvarAt(&header, i);
        if (!IsInputEntry(entry, flags)) {
            break;
        }
        // Keys start at 1 without gaps, as BindInputs needs when it walks the map up to the first
        // missing number.
        parameters[i + 1] = EntryVar(entry, i + 1, flags, true);
    }
}

SQLRETURN RowIntoSqlda(DBCHANDLE queue, SQLHSTMT statement, SqldaHeaderImage& sqlda,
                       unsigned flags) {
    bool big = flags & kFlagBigEndian;
    int count = std::min(static_cast<int>(GetBinary(sqlda.sqld, 2, big)),
                         static_cast<int>(GetBinary(sqlda.sqln, 2, big)));
    int first = 0;
    // Input entries left by a describe of both kinds are passed over. With two of them, the third
    // entry receives column 1.
    while (first < count && IsInputEntry(*SqlvarAt(&sqlda, first), flags)) {
        ++first;
    }
    SQLRETURN result = SQL_SUCCESS;
    for (int i = first; i < count; ++i) {
        HostVar var = EntryVar(*SqlvarAt(&sqlda, i), i - first + 1, flags, true);
        // A null data pointer means the program does not want this column; the columns after it
        // keep their numbers.
        if (var.address == nullptr) {
            continue;
        }
        SQLRETURN rc =
            MoveColumn(queue, statement, static_cast<SQLUSMALLINT>(i - first + 1), var, flags);
        // A warning is remembered while the remaining columns are still moved. Any other result
        // ends the row at once, with the earlier columns already stored.
        if (rc == SQL_SUCCESS_WITH_INFO) {
            result = rc;
        } else if (rc != SQL_SUCCESS) {
            return rc;
        }
    }
    return result;
}

}  // namespace ks::esql
