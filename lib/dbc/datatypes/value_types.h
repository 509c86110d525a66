// Typed SQL values: the tagged record that carries every datum of the SQL
// engine, the table access layer, the catalog and the wire encoding, with its
// date, time, timestamp and interval records and the type codes around them.
//
// The records cross library boundaries by layout: the field order and widths
// below are fixed. The timestamp has the layout of ODBC's
// SQL_TIMESTAMP_STRUCT, and its fraction counts nanoseconds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/dbc/messages/types.h"

struct tagDBCDATE {
    std::int16_t year;
    std::uint16_t month;
    std::uint16_t day;
};
using DBCDATE = tagDBCDATE;
using PDBCDATE = tagDBCDATE*;

struct tagDBCTIME {
    std::uint16_t hour;
    std::uint16_t minute;
    std::uint16_t second;
};
using DBCTIME = tagDBCTIME;
using PDBCTIME = tagDBCTIME*;

struct tagDBCTIMESTAMP {
    std::int16_t year;
    std::uint16_t month;
    std::uint16_t day;
    std::uint16_t hour;
    std::uint16_t minute;
    std::uint16_t second;
    std::uint32_t fraction;  // nanoseconds
};
using DBCTIMESTAMP = tagDBCTIMESTAMP;
using PDBCTIMESTAMP = tagDBCTIMESTAMP*;

// `start` is the leading field code, `end` the trailing one (DBC_INTERVAL_*).
// Every field carries its own sign; a normalised interval has one sign.
struct tagDBCINTERVAL {
    std::int16_t start;
    std::int16_t end;
    std::int32_t year;
    std::int32_t month;
    std::int32_t day;
    std::int32_t hour;
    std::int32_t minute;
    std::int32_t second;
    std::int32_t fraction;
};
using DBCINTERVAL = tagDBCINTERVAL;
using PDBCINTERVAL = tagDBCINTERVAL*;

static_assert(sizeof(DBCDATE) == 6 && sizeof(DBCTIME) == 6);
static_assert(sizeof(DBCTIMESTAMP) == 16 && offsetof(DBCTIMESTAMP, fraction) == 12);
static_assert(sizeof(DBCINTERVAL) == 32);

// A typed value. Character and binary values keep their bytes elsewhere
// (normally in `buffer`); the value does not own them unless DBCCopyValueS
// made it.
struct tagDBCVALUE {
    int type;          // DBC_VALUE_*
    DBCLEN maxlength;  // capacity of `buffer` in bytes
    void* buffer;      // storage of a character or binary value's bytes
    union {
        std::int32_t i;
        double f;
        DBCDATE d;
        DBCTIME t;
        DBCTIMESTAMP ts;
        DBCBOOL b;  // DBC_BOOL_*
        DBCINTERVAL interval;
        struct {
            std::int64_t unscaled;  // the number is unscaled × 10^-scale
            std::int32_t scale;     // 0 to DBC_DECIMAL_MAX_SCALE
        } decimal;
        DBCHANDLE handle;
        struct {
            DBCLEN length;  // DBC_NTS: up to the first NUL
            KSBYTE_T* data;
        } binary;
        struct {
            DBCLEN length;
            KSCHAR_T* data;
        } string;
        struct {
            DBCLEN length;
            KSTCHAR_T* data;
        } tstring;
    } data;
};
using DBCVALUE = tagDBCVALUE;
using PDBCVALUE = tagDBCVALUE*;

// Value type codes.
constexpr int DBC_VALUE_NULL = 0;
constexpr int DBC_VALUE_INTEGER = 1;
constexpr int DBC_VALUE_DOUBLE = 2;
constexpr int DBC_VALUE_CHAR = 3;
constexpr int DBC_VALUE_BINARY = 4;
constexpr int DBC_VALUE_DATE = 5;
constexpr int DBC_VALUE_TIME = 6;
constexpr int DBC_VALUE_TIMESTAMP = 7;
constexpr int DBC_VALUE_BOOLEAN = 10;
constexpr int DBC_VALUE_INTERVAL = 11;
// An exact number of up to 18 digits with its scale: what fields of more
// digits than a double carries give, so that no digit is lost on the way.
constexpr int DBC_VALUE_DECIMAL = 12;
constexpr std::int32_t DBC_DECIMAL_MAX_SCALE = 18;
constexpr int DBC_VALUE_NO_DATA = 100;  // no current row, or no value produced

// Truth values of booleans and LIKE results.
constexpr DBCBOOL DBC_BOOL_TRUE = -1;
constexpr DBCBOOL DBC_BOOL_FALSE = 0;
constexpr DBCBOOL DBC_BOOL_UNKNOWN = 100;

// Interval field codes, least significant first.
constexpr std::int16_t DBC_INTERVAL_SECOND = 1;
constexpr std::int16_t DBC_INTERVAL_MINUTE = 2;
constexpr std::int16_t DBC_INTERVAL_HOUR = 3;
constexpr std::int16_t DBC_INTERVAL_DAY = 4;
constexpr std::int16_t DBC_INTERVAL_MONTH = 5;
constexpr std::int16_t DBC_INTERVAL_YEAR = 6;

// SQL type codes of column, result and parameter descriptions (ODBC
// numbering); 91 to 93 stand for the same types as 9 to 11.
constexpr int DBC_SQL_BIT = -7;
constexpr int DBC_SQL_TINYINT = -6;
constexpr int DBC_SQL_SMALLINT = 5;
constexpr int DBC_SQL_INTEGER = 4;
constexpr int DBC_SQL_DECIMAL = 3;
constexpr int DBC_SQL_NUMERIC = 2;
constexpr int DBC_SQL_REAL = 7;
constexpr int DBC_SQL_FLOAT = 6;
constexpr int DBC_SQL_DOUBLE = 8;
constexpr int DBC_SQL_BINARY = -2;
constexpr int DBC_SQL_VARBINARY = -3;
constexpr int DBC_SQL_LONGVARBINARY = -4;
constexpr int DBC_SQL_CHAR = 1;
constexpr int DBC_SQL_VARCHAR = 12;
constexpr int DBC_SQL_LONGVARCHAR = -1;
constexpr int DBC_SQL_DATE = 9;
constexpr int DBC_SQL_TIME = 10;
constexpr int DBC_SQL_TIMESTAMP = 11;
constexpr int DBC_SQL_TYPE_DATE = 91;
constexpr int DBC_SQL_TYPE_TIME = 92;
constexpr int DBC_SQL_TYPE_TIMESTAMP = 93;
constexpr int DBC_SQL_INTERVAL_YEAR = 101;
constexpr int DBC_SQL_INTERVAL_MONTH = 102;
constexpr int DBC_SQL_INTERVAL_DAY = 103;
constexpr int DBC_SQL_INTERVAL_HOUR = 104;
constexpr int DBC_SQL_INTERVAL_MINUTE = 105;
constexpr int DBC_SQL_INTERVAL_SECOND = 106;
constexpr int DBC_SQL_INTERVAL_YEAR_TO_MONTH = 107;
constexpr int DBC_SQL_INTERVAL_DAY_TO_HOUR = 108;
constexpr int DBC_SQL_INTERVAL_DAY_TO_MINUTE = 109;
constexpr int DBC_SQL_INTERVAL_DAY_TO_SECOND = 110;
constexpr int DBC_SQL_INTERVAL_HOUR_TO_MINUTE = 111;
constexpr int DBC_SQL_INTERVAL_HOUR_TO_SECOND = 112;
constexpr int DBC_SQL_INTERVAL_MINUTE_TO_SECOND = 113;
