// The type tables, searched from the first row.
#include "brisant/driver/descriptor/typetables.h"

#include <algorithm>
#include <array>

namespace ks::driver {

namespace {

// Maps concise type codes to their verbose type and interval code, and works out default C types,
// type names and column sizes from such codes. The C and SQL tables are built at compile time from
// a fixed head followed by thirteen interval rows, and both lookups scan them through Find.
// SetTypes writes a row into a descriptor record, and ColumnSize reads the concise type from such
// a record to decide which other field, if any, holds the size. Nothing here keeps state between
// calls.
constexpr SQLSMALLINT kDatetime = SQL_DATETIME;
constexpr SQLSMALLINT kInterval = SQL_INTERVAL;

// Outside the datetime and interval families the verbose type equals the concise one, and interval
// code 0 means there is no subcode.
constexpr TypeRow Plain(SQLSMALLINT code) {
    return {code, code, 0};
}

// The interval code is the concise code less 100, so 103 gives 3 and 113 gives 13. The range is
// not checked here; callers pass only 101 to 113.
constexpr TypeRow IntervalRow(SQLSMALLINT code) {
    return {code, kInterval, static_cast<SQLSMALLINT>(code - 100)};
}

// Intervals by concise code 101 to 113, in the order the table lists them.
template <std::size_t N>
constexpr auto WithIntervals(std::array<TypeRow, N> head, std::array<SQLSMALLINT, 13> order) {
    // The order must name all thirteen codes. A shorter initializer would be filled up with zeros,
    // and each zero would become a row for concise code 0 with interval code -100.
    std::array<TypeRow, N + 13> rows{};
    std::copy(head.begin(), head.end(), rows.begin());
    for (std::size_t i = 0; i < order.size(); ++i) {
        rows[N + i] = IntervalRow(order[i]);
    }
    return rows;
}

constexpr std::array<SQLSMALLINT, 13> kIntervalsInOrder = {101, 102, 103, 104, 105, 106, 107,
                                                           108, 109, 110, 111, 112, 113};

// Date, time and timestamp share one verbose type and are told apart by interval codes 1, 2 and 3.
// DefaultCType dereferences its lookup of these three without a test, so their rows must stay.
constexpr auto kCTypes =
    WithIntervals(std::to_array<TypeRow>({Plain(SQL_C_DEFAULT),
                                          Plain(SQL_C_CHAR),
                                          Plain(SQL_C_WCHAR),
                                          Plain(SQL_C_SSHORT),
                                          Plain(SQL_C_SHORT),
                                          Plain(SQL_C_USHORT),
                                          Plain(SQL_C_SLONG),
                                          Plain(SQL_C_LONG),
                                          Plain(SQL_C_ULONG),
                                          Plain(SQL_C_FLOAT),
                                          Plain(SQL_C_DOUBLE),
                                          Plain(SQL_C_BIT),
                                          Plain(SQL_C_STINYINT),
                                          Plain(SQL_C_TINYINT),
                                          Plain(SQL_C_UTINYINT),
                                          Plain(SQL_C_SBIGINT),
                                          Plain(SQL_C_UBIGINT),
                                          Plain(SQL_C_BINARY),
                                          Plain(SQL_C_NUMERIC),
                                          TypeRow{SQL_C_TYPE_DATE, kDatetime, 1},
                                          TypeRow{SQL_C_TYPE_TIME, kDatetime, 2},
                                          TypeRow{SQL_C_TYPE_TIMESTAMP, kDatetime, 3}}),
                  kIntervalsInOrder);

// The older codes such as SQL_DATE and the newer ones such as SQL_TYPE_DATE lead to the same
// verbose type and interval code, but each row keeps its own concise code, so a record still shows
// which one was asked for. The intervals stand in a different order from the C table; as each code
// occurs once, this does not change what a lookup finds.
constexpr auto kSqlTypes =
    WithIntervals(std::to_array<TypeRow>({Plain(SQL_CHAR),
                                          Plain(SQL_VARCHAR),
                                          Plain(SQL_LONGVARCHAR),
                                          Plain(SQL_DECIMAL),
                                          Plain(SQL_NUMERIC),
                                          Plain(SQL_SMALLINT),
                                          Plain(SQL_INTEGER),
                                          Plain(SQL_REAL),
                                          Plain(SQL_FLOAT),
                                          Plain(SQL_DOUBLE),
                                          Plain(SQL_BIT),
                                          Plain(SQL_TINYINT),
                                          Plain(SQL_BIGINT),
                                          Plain(SQL_BINARY),
                                          Plain(SQL_VARBINARY),
                                          Plain(SQL_LONGVARBINARY),
                                          TypeRow{SQL_DATE, kDatetime, 1},
                                          TypeRow{SQL_TYPE_DATE, kDatetime, 1},
                                          TypeRow{SQL_TIME, kDatetime, 2},
                                          TypeRow{SQL_TYPE_TIME, kDatetime, 2},
                                          TypeRow{SQL_TIMESTAMP, kDatetime, 3},
                                          TypeRow{SQL_TYPE_TIMESTAMP, kDatetime, 3}}),
                  {102, 101, 107, 103, 104, 105, 106, 108, 109, 110, 111, 112, 113});

// A linear search that returns a copy of the first matching row, or an empty optional for a code
// the table lacks. Callers must test the result unless the code is known to be listed.
template <typename Rows>
std::optional<TypeRow> Find(const Rows& rows, SQLSMALLINT concise) {
    auto it = std::find_if(rows.begin(), rows.end(),
                           [&](const TypeRow& row) { return row.concise == concise; });
    return it == rows.end() ? std::nullopt : std::optional<TypeRow>(*it);
}

}  // namespace

std::optional<TypeRow> FindCType(SQLSMALLINT concise) {
    return Find(kCTypes, concise);
}

std::optional<TypeRow> FindSqlType(SQLSMALLINT concise) {
    return Find(kSqlTypes, concise);
}

TypeRow DefaultCType(SQLSMALLINT sql_type) {
    switch (sql_type) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
        case SQL_DECIMAL:
        case SQL_NUMERIC:
        // Exact decimals and BIGINT travel as text by default, like the character types.
        case SQL_BIGINT:
            return Plain(SQL_C_CHAR);
        case SQL_WCHAR:
            return Plain(SQL_C_WCHAR);
        case SQL_BIT:
            return Plain(SQL_C_BIT);
        case SQL_TINYINT:
            return Plain(SQL_C_STINYINT);
        case SQL_SMALLINT:
            return Plain(SQL_C_SSHORT);
        case SQL_INTEGER:
            return Plain(SQL_C_SLONG);
        case SQL_REAL:
            return Plain(SQL_C_FLOAT);
        case SQL_FLOAT:
            return Plain(SQL_C_DOUBLE);
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return Plain(SQL_C_BINARY);
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_TYPE_TIMESTAMP:
            // The ODBC codes of these three SQL types are the same numbers as their C types, so
            // the SQL code can be looked up in the C table and the row is there.
            return *FindCType(sql_type);
        default:
            if (sql_type >= 101 && sql_type <= 113) {
                // Interval codes are also shared between SQL and C, so the row is computed without
                // a search: 110 gives concise 110 with interval code 10.
                return IntervalRow(sql_type);
            }
            return Plain(SQL_C_DEFAULT);
    }
}

// The three fields must change together. A plain row carries interval code 0, which clears the
// code left by an earlier datetime or interval type. Length and precision are left as they were.
void SetTypes(DRVDESCREC& record, const TypeRow& row) {
    record.concise_type = row.concise;
    record.type = row.verbose;
    record.datetime_interval_code = row.interval_code;
}

bool IsCharacterType(SQLSMALLINT sql_type) {
    return sql_type == SQL_CHAR || sql_type == SQL_VARCHAR || sql_type == SQL_LONGVARCHAR;
}

bool IsBinaryType(SQLSMALLINT sql_type) {
    return sql_type == SQL_BINARY || sql_type == SQL_VARBINARY || sql_type == SQL_LONGVARBINARY;
}

// The names are string literals, so the pointer stays valid and must not be freed. Callers have to
// handle null for an unlisted code.
const char* SqlTypeName(SQLSMALLINT sql_type) {
    switch (sql_type) {
        case SQL_BIT:
            return "BIT";
        case SQL_TINYINT:
            return "TINYINT";
        case SQL_LONGVARBINARY:
            return "LONGVARBINARY";
        case SQL_VARBINARY:
            return "VARBINARY";
        case SQL_BINARY:
            return "BINARY";
        case SQL_LONGVARCHAR:
            return "LONGVARCHAR";
        case SQL_CHAR:
            return "CHAR";
        case SQL_NUMERIC:
            return "NUMERIC";
        case SQL_DECIMAL:
            return "DECIMAL";
        case SQL_INTEGER:
            return "INTEGER";
        case SQL_SMALLINT:
            return "SMALLINT";
        case SQL_FLOAT:
            return "FLOAT";
        case SQL_REAL:
            return "REAL";
        case SQL_DOUBLE:
            return "DOUBLE";
        case SQL_DATE:
        case SQL_TYPE_DATE:
            return "DATE";
        case SQL_TIME:
        case SQL_TYPE_TIME:
            return "TIME";
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
            return "TIMESTAMP";
        case SQL_VARCHAR:
            return "VARCHAR";
        default:
            // All thirteen interval types share one name; the fields they span are not told apart
            // here.
            return sql_type >= 101 && sql_type <= 113 ? "INTERVAL" : nullptr;
    }
}

namespace {

// Interval sizes: the leading precision plus what the fields after it take,
// and the fraction with its point when there is one.
SQLULEN IntervalSize(SQLSMALLINT concise, SQLULEN leading, SQLULEN fraction) {
    // The point is counted only when there are fraction digits: a fraction of 6 takes 7
    // characters, a fraction of 0 takes none.
    const SQLULEN with_fraction = fraction == 0 ? 0 : fraction + 1;
    switch (concise) {
        case SQL_INTERVAL_SECOND:
            return leading + with_fraction;
        case SQL_INTERVAL_YEAR_TO_MONTH:
        case SQL_INTERVAL_DAY_TO_HOUR:
        case SQL_INTERVAL_HOUR_TO_MINUTE:
            // Each field after the leading one takes three characters, a separator and two digits.
            return leading + 3;
        case SQL_INTERVAL_DAY_TO_MINUTE:
            return leading + 6;
        case SQL_INTERVAL_DAY_TO_SECOND:
            // With a leading precision of 2 and a fraction of 6 this is 2 + 9 + 7 = 18, the length
            // of "dd hh:mm:ss.ffffff".
            return leading + 9 + with_fraction;
        case SQL_INTERVAL_HOUR_TO_SECOND:
            return leading + 6 + with_fraction;
        case SQL_INTERVAL_MINUTE_TO_SECOND:
            return leading + 3 + with_fraction;
        default:
            // Intervals of a single field without seconds, such as year or day, have only their
            // leading digits.
            return leading;
    }
}

}  // namespace

// Needs the concise type to be set first, along with the field that type depends on: length for
// character and binary types, precision for decimals, and both precisions for intervals. Other
// types have fixed sizes.
SQLULEN ColumnSize(const DRVDESCREC& record) {
    const SQLSMALLINT type = record.concise_type;
    if (IsCharacterType(type) || IsBinaryType(type)) {
        return record.length;
    }
    switch (type) {
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            // The cast is to an unsigned type, so the precision must not be negative.
            return static_cast<SQLULEN>(record.precision);
        case SQL_BIT:
            return 1;
        case SQL_TINYINT:
            return 3;
        case SQL_SMALLINT:
            return 5;
        case SQL_INTEGER:
            return 10;
        case SQL_REAL:
            return 7;
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return 15;
        case SQL_DATE:
        case SQL_TYPE_DATE:
            // Datetime sizes count the characters of the text form: 10 for "yyyy-mm-dd", 8 for
            // "hh:mm:ss", and 19 for both with a blank between them.
            return 10;
        case SQL_TIME:
        case SQL_TYPE_TIME:
            return 8;
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
            return 19;
        default:
            if (type >= 101 && type <= 113) {
                // For an interval, datetime_interval_precision holds the leading digits and
                // precision holds the fraction digits of the seconds.
                return IntervalSize(type, static_cast<SQLULEN>(record.datetime_interval_precision),
                                    static_cast<SQLULEN>(record.precision));
            }
            return 0;
    }
}

}  // namespace ks::driver
