// The information table: one row per information type the driver answers
// with a fixed value.
#include "brisant/driver/info/infotable.h"

#include <array>

namespace ks::driver {

namespace {

// The row keeps a view, not a copy, so the text must outlive the table; string literals and the
// static character array below do. A view made from a plain literal ends at its first zero byte,
// while text passed with an explicit size must leave out the terminator, as the special characters
// row does. The number is 0 and is not read for this kind.
constexpr InfoRow Text(SQLUSMALLINT type, std::string_view text) {
    return {type, InfoKind::kString, 0, text};
}
// The choice between this builder and Long decides how many bytes GetInfo writes to the
// application's buffer, here 2, so it must follow the width ODBC gives the information type. The
// parameter is 16 bits wide although the row stores 32, which lets GetInfo narrow the number again
// without loss. For example, 254 is stored as a 32-bit 254 and written back as a 16-bit 254 with
// length 2.
constexpr InfoRow Short(SQLUSMALLINT type, SQLUSMALLINT number) {
    return {type, InfoKind::kUnsigned16, number, {}};
}
// Makes GetInfo write 4 bytes. Bit masks belong here: 0x7BFFF, for instance, needs 19 bits and
// would not fit a Short row. Using it for a type that ODBC defines as 16 bits would overwrite the
// 2 bytes after the application's variable.
constexpr InfoRow Long(SQLUSMALLINT type, SQLUINTEGER number) {
    return {type, InfoKind::kUnsigned32, number, {}};
}

// The special characters, bytes of the Windows Latin-1 code page.
constexpr char kSpecialCharacters[] =
    "\x21\x22\xA7\x24\x25\x26\x2F\x28\x29\x3D\x3F\x60\xB4\x7B\x5B\x5D\x7D\x2A\x2B\x7E\x27\x23\x2D"
    "\x3A\x2E\x2C\x3B\xB0\x5E\x20\x5C";

// The order of the rows has no effect on the answers as long as each type appears once; of two
// rows with the same type, only the first would be found. A row holding 0 or an empty string is
// still an answer, whereas a type with no row gets HY096, so removing such a row changes what the
// application sees. GetInfo looks at some types before it comes here: the driver name row is a
// fallback, and the column, schema and table name lengths are replaced by 0 when the host is
// Microsoft Query. The data source, server, database and user names have no row, as GetInfo
// answers them itself.
constexpr auto kInfoRows = std::to_array<InfoRow>({
    Text(SQL_DBMS_NAME, "Brisant"),
    Text(SQL_DBMS_VER, "3.01.0222"),
#if defined(_WIN32)
    Text(SQL_DRIVER_NAME, "isamdrv32.dll"),
#else
    Text(SQL_DRIVER_NAME, "isamdrv32.so"),
#endif
    Text(SQL_DRIVER_VER, "3.01.0222"),
    Text(SQL_DRIVER_ODBC_VER, "03.50"),
    Text(SQL_COLLATION_SEQ, "ANSI"),
    Text(SQL_KEYWORDS, "COMPRESSED,DUPLICATE,RELATIVE,FILENAME,FILETYPE"),
    Text(SQL_TABLE_TERM, "TABLE"),
    Text(SQL_OUTER_JOINS, "F"),
    Text(SQL_IDENTIFIER_QUOTE_CHAR, "\""),
    Text(SQL_SEARCH_PATTERN_ESCAPE, "\\"),
    Text(SQL_SPECIAL_CHARACTERS,
         std::string_view(kSpecialCharacters, sizeof kSpecialCharacters - 1)),
    Text(SQL_COLUMN_ALIAS, "Y"),
    Text(SQL_DESCRIBE_PARAMETER, "Y"),
    Text(SQL_LIKE_ESCAPE_CLAUSE, "Y"),
    Text(SQL_MULT_RESULT_SETS, "Y"),
    Text(SQL_ACCESSIBLE_PROCEDURES, "N"),
    Text(SQL_ACCESSIBLE_TABLES, "N"),
    Text(SQL_CATALOG_NAME, "N"),
    Text(SQL_DATA_SOURCE_READ_ONLY, "N"),
    Text(SQL_EXPRESSIONS_IN_ORDERBY, "N"),
    Text(SQL_INTEGRITY, "N"),
    Text(SQL_MAX_ROW_SIZE_INCLUDES_LONG, "N"),
    Text(SQL_MULTIPLE_ACTIVE_TXN, "N"),
    Text(SQL_NEED_LONG_DATA_LEN, "N"),
    Text(SQL_ORDER_BY_COLUMNS_IN_SELECT, "N"),
    Text(SQL_PROCEDURES, "N"),
    Text(SQL_ROW_UPDATES, "N"),
    Text(SQL_CATALOG_NAME_SEPARATOR, ""),
    Text(SQL_CATALOG_TERM, ""),
    Text(SQL_PROCEDURE_TERM, ""),
    Text(SQL_SCHEMA_TERM, ""),
    Text(SQL_XOPEN_CLI_YEAR, ""),

    Short(SQL_MAX_COLUMN_NAME_LEN, 254),
    Short(SQL_MAX_CURSOR_NAME_LEN, 254),
    Short(SQL_MAX_TABLE_NAME_LEN, 254),
    Short(SQL_GROUP_BY, SQL_GB_NO_RELATION),
    Short(SQL_QUOTED_IDENTIFIER_CASE, SQL_IC_SENSITIVE),
    Short(SQL_CORRELATION_NAME, SQL_CN_ANY),
    Short(SQL_ODBC_API_CONFORMANCE, SQL_OAC_LEVEL2),
    Short(SQL_CURSOR_COMMIT_BEHAVIOR, SQL_CB_CLOSE),
    Short(SQL_CURSOR_ROLLBACK_BEHAVIOR, SQL_CB_CLOSE),
    Short(SQL_IDENTIFIER_CASE, SQL_IC_UPPER),
    Short(SQL_NON_NULLABLE_COLUMNS, SQL_NNC_NON_NULL),
    Short(SQL_NULL_COLLATION, SQL_NC_LOW),
    // Every change is made when its statement runs and no rollback takes it
    // back (see connect/transaction.cpp): no transactions to offer.
    Short(SQL_TXN_CAPABLE, SQL_TC_NONE),
    Short(SQL_ODBC_SQL_CONFORMANCE, SQL_OSC_CORE),
    Short(SQL_ACTIVE_ENVIRONMENTS, 0),
    Short(SQL_CATALOG_LOCATION, 0),
    Short(SQL_CONCAT_NULL_BEHAVIOR, 0),
    Short(SQL_FILE_USAGE, 0),
    Short(SQL_MAX_CATALOG_NAME_LEN, 0),
    Short(SQL_MAX_COLUMNS_IN_GROUP_BY, 0),
    Short(SQL_MAX_COLUMNS_IN_INDEX, 0),
    Short(SQL_MAX_COLUMNS_IN_ORDER_BY, 0),
    Short(SQL_MAX_COLUMNS_IN_SELECT, 0),
    Short(SQL_MAX_COLUMNS_IN_TABLE, 0),
    Short(SQL_MAX_CONCURRENT_ACTIVITIES, 0),
    Short(SQL_MAX_DRIVER_CONNECTIONS, 0),
    Short(SQL_MAX_IDENTIFIER_LEN, 0),
    Short(SQL_MAX_PROCEDURE_NAME_LEN, 0),
    Short(SQL_MAX_SCHEMA_NAME_LEN, 0),
    Short(SQL_MAX_TABLES_IN_SELECT, 0),
    Short(SQL_MAX_USER_NAME_LEN, 0),

    Long(SQL_CONVERT_CHAR, 0x7BFFF),
    Long(SQL_CONVERT_LONGVARCHAR, 0x7BFFF),
    Long(SQL_CONVERT_VARCHAR, 0x7BFFF),
    Long(SQL_CONVERT_BIT, 0x33FF),
    Long(SQL_CONVERT_DECIMAL, 0x33FF),
    Long(SQL_CONVERT_DOUBLE, 0x33FF),
    Long(SQL_CONVERT_FLOAT, 0x33FF),
    Long(SQL_CONVERT_INTEGER, 0x33FF),
    Long(SQL_CONVERT_NUMERIC, 0x33FF),
    Long(SQL_CONVERT_REAL, 0x33FF),
    Long(SQL_CONVERT_SMALLINT, 0x33FF),
    Long(SQL_CONVERT_TINYINT, 0x33FF),
    Long(SQL_CONVERT_BINARY, 0x40F01),
    Long(SQL_CONVERT_LONGVARBINARY, 0x40F01),
    Long(SQL_CONVERT_VARBINARY, 0x40F01),
    Long(SQL_CONVERT_DATE, 0x68F01),
    Long(SQL_CONVERT_TIME, 0x70F01),
    Long(SQL_CONVERT_TIMESTAMP, 0x78F01),
    Long(SQL_CONVERT_FUNCTIONS, 0x1),
    Long(SQL_AGGREGATE_FUNCTIONS, 0x3F),
    Long(SQL_NUMERIC_FUNCTIONS, 0xFFFFFF),
    Long(SQL_STRING_FUNCTIONS, 0x7D7FFD),
    Long(SQL_TIMEDATE_FUNCTIONS, 0xFFFFF),
    Long(SQL_TIMEDATE_ADD_INTERVALS, 0x1FE),
    Long(SQL_TIMEDATE_DIFF_INTERVALS, 0x1FE),
    Long(SQL_SQL92_DATETIME_FUNCTIONS, 0x7),
    Long(SQL_SQL92_NUMERIC_VALUE_FUNCTIONS, 0x17),
    Long(SQL_SQL92_PREDICATES, 0x3F07),
    Long(SQL_SQL92_RELATIONAL_JOIN_OPERATORS, 0x50),
    Long(SQL_SQL92_ROW_VALUE_CONSTRUCTOR, 0x7),
    Long(SQL_SQL92_STRING_FUNCTIONS, 0xCF),
    Long(SQL_SQL92_VALUE_EXPRESSIONS, 0x1),
    Long(SQL_OJ_CAPABILITIES, 0x79),
    Long(SQL_SUBQUERIES, 0x1F),
    Long(SQL_UNION, 0x3),
    Long(SQL_TXN_ISOLATION_OPTION, 0x3),
    Long(SQL_BATCH_SUPPORT, 0x3),
    Long(SQL_INSERT_STATEMENT, 0x3),
    Long(SQL_SCROLL_CONCURRENCY, 0x3),
    Long(SQL_DATETIME_LITERALS, 0x7),
    Long(SQL_POSITIONED_STATEMENTS, 0x7),
    Long(SQL_GETDATA_EXTENSIONS, 0xF),
    Long(SQL_FETCH_DIRECTION, 0xF),
    Long(SQL_SCROLL_OPTIONS, 0x10),
    Long(SQL_CREATE_TABLE, 0x1001),
    Long(SQL_DROP_TABLE, 1),
    Long(SQL_LOCK_TYPES, 1),
    Long(SQL_POS_OPERATIONS, 1),
    Long(SQL_ODBC_INTERFACE_CONFORMANCE, 1),
    Long(SQL_PARAM_ARRAY_ROW_COUNTS, 1),
    Long(SQL_PARAM_ARRAY_SELECTS, 1),
    Long(SQL_SQL_CONFORMANCE, 1),
    Long(SQL_DEFAULT_TXN_ISOLATION, 2),
    Long(SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1, 0xE001),
    Long(SQL_DYNAMIC_CURSOR_ATTRIBUTES1, 0xE007),
    Long(SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2, 0x40F3),
    Long(SQL_DYNAMIC_CURSOR_ATTRIBUTES2, 0x40F3),
    Long(SQL_STATIC_CURSOR_ATTRIBUTES1, 0x7),
    Long(SQL_STATIC_CURSOR_ATTRIBUTES2, 0x4081),
    Long(SQL_MAX_BINARY_LITERAL_LEN, 255),
    Long(SQL_MAX_CHAR_LITERAL_LEN, 254),
    Long(SQL_ALTER_DOMAIN, 0),
    Long(SQL_ALTER_TABLE, 0),
    Long(SQL_ASYNC_MODE, 0),
    Long(SQL_BATCH_ROW_COUNT, 0),
    Long(SQL_BOOKMARK_PERSISTENCE, 0),
    Long(SQL_CATALOG_USAGE, 0),
    Long(SQL_CONVERT_BIGINT, 0),
    Long(SQL_CONVERT_INTERVAL_YEAR_MONTH, 0),
    Long(SQL_CONVERT_INTERVAL_DAY_TIME, 0),
    Long(SQL_CREATE_ASSERTION, 0),
    Long(SQL_CREATE_CHARACTER_SET, 0),
    Long(SQL_CREATE_COLLATION, 0),
    Long(SQL_CREATE_DOMAIN, 0),
    Long(SQL_CREATE_SCHEMA, 0),
    Long(SQL_CREATE_TRANSLATION, 0),
    Long(SQL_CREATE_VIEW, 0),
    Long(SQL_CURSOR_SENSITIVITY, 0),
    Long(SQL_DDL_INDEX, 0),
    Long(SQL_DROP_ASSERTION, 0),
    Long(SQL_DROP_CHARACTER_SET, 0),
    Long(SQL_DROP_COLLATION, 0),
    Long(SQL_DROP_DOMAIN, 0),
    Long(SQL_DROP_SCHEMA, 0),
    Long(SQL_DROP_TRANSLATION, 0),
    Long(SQL_DROP_VIEW, 0),
    Long(SQL_INDEX_KEYWORDS, 0),
    Long(SQL_INFO_SCHEMA_VIEWS, 0),
    Long(SQL_KEYSET_CURSOR_ATTRIBUTES1, 0),
    Long(SQL_KEYSET_CURSOR_ATTRIBUTES2, 0),
    Long(SQL_MAX_ASYNC_CONCURRENT_STATEMENTS, 0),
    Long(SQL_MAX_INDEX_SIZE, 0),
    Long(SQL_MAX_ROW_SIZE, 0),
    Long(SQL_MAX_STATEMENT_LEN, 0),
    Long(SQL_SCHEMA_USAGE, 0),
    Long(SQL_SQL92_FOREIGN_KEY_DELETE_RULE, 0),
    Long(SQL_SQL92_FOREIGN_KEY_UPDATE_RULE, 0),
    Long(SQL_SQL92_GRANT, 0),
    Long(SQL_SQL92_REVOKE, 0),
    Long(SQL_STANDARD_CLI_CONFORMANCE, 0),
    Long(SQL_SYSTEM_FUNCTIONS, 0),
    Long(SQL_STATIC_SENSITIVITY, 0),
});

}  // namespace

// The pointer leads into a constant array that lasts as long as the program, so the caller neither
// frees nor copies the row and may keep it. Nothing is changed by the search, so calls from
// several threads need no lock. Asked for SQL_MAX_TABLE_NAME_LEN, it returns the row with kind
// kUnsigned16 and number 254.
const InfoRow* FindInfoRow(SQLUSMALLINT type) {
    // The rows are grouped by kind, not sorted by type, so the search has to be linear. The loop
    // variable must stay a reference: the address returned below would otherwise be that of a
    // local copy.
    for (const InfoRow& row : kInfoRows) {
        if (row.type == type) {
            return &row;
        }
    }
    // Null is the normal result for a type without a row, and GetInfo tests for it before reading
    // the kind.
    return nullptr;
}

}  // namespace ks::driver
