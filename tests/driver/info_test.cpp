// Driver information: every answer of SQLGetInfo, and SQLGetFunctions
// against the functions the driver exports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "tests/driver/driver_fixture.h"

namespace {

using ks::test::driver::DriverTest;
using ks::test::driver::States;

struct StringInfo {
    SQLUSMALLINT type;
    std::string value;
};

const StringInfo kStringInfo[] = {
    {SQL_DBMS_NAME, "Brisant"},
    {SQL_DBMS_VER, "3.01.0222"},
    {SQL_DRIVER_VER, "3.01.0222"},
    {SQL_DRIVER_ODBC_VER, "03.50"},
    {SQL_COLLATION_SEQ, "ANSI"},
    {SQL_KEYWORDS, "COMPRESSED,DUPLICATE,RELATIVE,FILENAME,FILETYPE"},
    {SQL_TABLE_TERM, "TABLE"},
    {SQL_OUTER_JOINS, "F"},
    {SQL_IDENTIFIER_QUOTE_CHAR, "\""},
    {SQL_SEARCH_PATTERN_ESCAPE, "\\"},
    {SQL_SPECIAL_CHARACTERS, "!\"\xA7$%&/()=?`\xB4{[]}*+~'#-:.,;\xB0^ \\"},
    {SQL_COLUMN_ALIAS, "Y"},
    {SQL_DESCRIBE_PARAMETER, "Y"},
    {SQL_LIKE_ESCAPE_CLAUSE, "Y"},
    {SQL_MULT_RESULT_SETS, "Y"},
    {SQL_ACCESSIBLE_PROCEDURES, "N"},
    {SQL_ACCESSIBLE_TABLES, "N"},
    {SQL_CATALOG_NAME, "N"},
    {SQL_DATA_SOURCE_READ_ONLY, "N"},
    {SQL_EXPRESSIONS_IN_ORDERBY, "N"},
    {SQL_INTEGRITY, "N"},
    {SQL_MAX_ROW_SIZE_INCLUDES_LONG, "N"},
    {SQL_MULTIPLE_ACTIVE_TXN, "N"},
    {SQL_NEED_LONG_DATA_LEN, "N"},
    {SQL_ORDER_BY_COLUMNS_IN_SELECT, "N"},
    {SQL_PROCEDURES, "N"},
    {SQL_ROW_UPDATES, "N"},
    {SQL_CATALOG_NAME_SEPARATOR, ""},
    {SQL_CATALOG_TERM, ""},
    {SQL_PROCEDURE_TERM, ""},
    {SQL_SCHEMA_TERM, ""},
    {SQL_XOPEN_CLI_YEAR, ""},
    // From the connection: nothing connected yet.
    {SQL_DATA_SOURCE_NAME, ""},
    {SQL_SERVER_NAME, ""},
    {SQL_DATABASE_NAME, ""},
    {SQL_USER_NAME, ""},
};

struct NumberInfo {
    SQLUSMALLINT type;
    SQLUINTEGER value;
};

// SQL_TXN_CAPABLE (46) is SQL_TC_NONE: no rollback takes a change back.
const NumberInfo kShortInfo[] = {
    {30, 254}, {31, 254}, {35, 254},  {88, 3}, {93, 3}, {74, 2},  {9, 2},   {23, 1},
    {24, 1},   {28, 1},   {75, 1},    {85, 1}, {46, 0}, {15, 1},  {116, 0}, {114, 0},
    {22, 0},   {84, 0},   {34, 0},    {97, 0}, {98, 0}, {99, 0},  {100, 0}, {101, 0},
    {1, 0},    {0, 0},    {10005, 0}, {33, 0}, {32, 0}, {106, 0}, {107, 0},
};

const NumberInfo kLongInfo[] = {
    {56, 0x7BFFF}, {62, 0x7BFFF}, {70, 0x7BFFF},  {55, 0x33FF},   {58, 0x33FF},  {59, 0x33FF},
    {60, 0x33FF},  {61, 0x33FF},  {63, 0x33FF},   {64, 0x33FF},   {65, 0x33FF},  {68, 0x33FF},
    {54, 0x40F01}, {71, 0x40F01}, {69, 0x40F01},  {57, 0x68F01},  {66, 0x70F01}, {67, 0x78F01},
    {48, 0x1},     {169, 0x3F},   {49, 0xFFFFFF}, {50, 0x7D7FFD}, {52, 0xFFFFF}, {109, 0x1FE},
    {110, 0x1FE},  {155, 0x7},    {159, 0x17},    {160, 0x3F07},  {161, 0x50},   {163, 0x7},
    {164, 0xCF},   {165, 0x1},    {115, 0x79},    {95, 0x1F},     {96, 0x3},     {72, 0x3},
    {121, 0x3},    {172, 0x3},    {43, 0x3},      {119, 0x7},     {80, 0x7},     {81, 0xF},
    {8, 0xF},      {44, 0x10},    {132, 0x1001},  {141, 1},       {78, 1},       {79, 1},
    {152, 1},      {153, 1},      {154, 1},       {118, 1},       {26, 2},       {146, 0xE001},
    {144, 0xE007}, {147, 0x40F3}, {145, 0x40F3},  {167, 0x7},     {168, 0x4081}, {112, 255},
    {108, 254},    {117, 0},      {86, 0},        {10021, 0},     {120, 0},      {82, 0},
    {92, 0},       {53, 0},       {124, 0},       {123, 0},       {127, 0},      {128, 0},
    {129, 0},      {130, 0},      {131, 0},       {133, 0},       {134, 0},      {10001, 0},
    {170, 0},      {136, 0},      {137, 0},       {138, 0},       {139, 0},      {140, 0},
    {142, 0},      {143, 0},      {148, 0},       {149, 0},       {150, 0},      {151, 0},
    {10022, 0},    {102, 0},      {104, 0},       {105, 0},       {91, 0},       {156, 0},
    {157, 0},      {158, 0},      {162, 0},       {166, 0},       {51, 0},       {83, 0},
};

TEST_F(DriverTest, EveryStringAnswer) {
    for (const StringInfo& info : kStringInfo) {
        char value[128];
        std::memset(value, 'X', sizeof value);
        SQLSMALLINT length = -1;
        ASSERT_EQ(SQLGetInfo(dbc_, info.type, value, sizeof value, &length), SQL_SUCCESS)
            << info.type;
        EXPECT_EQ(std::string(value), info.value) << info.type;
        EXPECT_EQ(length, static_cast<SQLSMALLINT>(info.value.size())) << info.type;
    }
}

// Each answer of `table` as a `Number`, written in its width and no wider.
template <typename Number, std::size_t N>
void ExpectNumbers(SQLHDBC dbc, const NumberInfo (&table)[N]) {
    constexpr auto kUntouched = static_cast<Number>(0xABCDABCD);
    for (const NumberInfo& info : table) {
        Number value[2] = {kUntouched, kUntouched};
        SQLSMALLINT length = -1;
        ASSERT_EQ(SQLGetInfo(dbc, info.type, value, sizeof value, &length), SQL_SUCCESS)
            << info.type;
        EXPECT_EQ(value[0], info.value) << info.type;
        EXPECT_EQ(value[1], kUntouched) << info.type;
        EXPECT_EQ(length, static_cast<SQLSMALLINT>(sizeof(Number))) << info.type;
    }
}

// The driver names itself by the file its code was loaded from: linked
// into this test program here, the program's file.
TEST_F(DriverTest, TheDriversNameIsItsOwnFilesName) {
    char value[128] = "";
    SQLSMALLINT length = -1;
    ASSERT_EQ(SQLGetInfo(dbc_, SQL_DRIVER_NAME, value, sizeof value, &length), SQL_SUCCESS);
    EXPECT_THAT(std::string(value), ::testing::AnyOf(::testing::Eq("test_driver"),
                                                     ::testing::Eq("test_driver.exe")));
    EXPECT_EQ(length, static_cast<SQLSMALLINT>(std::strlen(value)));
}

TEST_F(DriverTest, EveryNumberAnswerWithItsWidth) {
    ExpectNumbers<SQLUSMALLINT>(dbc_, kShortInfo);
    ExpectNumbers<SQLUINTEGER>(dbc_, kLongInfo);
}

TEST_F(DriverTest, ACutStringAnswerWarns) {
    char value[4] = {};
    SQLSMALLINT length = -1;
    EXPECT_EQ(SQLGetInfo(dbc_, SQL_DBMS_NAME, value, sizeof value, &length), SQL_SUCCESS_WITH_INFO);
    EXPECT_STREQ(value, "Bri");
    EXPECT_EQ(length, 7);
    EXPECT_EQ(States(SQL_HANDLE_DBC, dbc_), "01004");
}

TEST_F(DriverTest, AnUnknownInformationTypeFails) {
    SQLSMALLINT length = -1;
    char value[8] = "x";
    EXPECT_EQ(SQLGetInfo(dbc_, 9999, value, sizeof value, &length), SQL_ERROR);
    EXPECT_STREQ(value, "x");
    EXPECT_EQ(States(SQL_HANDLE_DBC, dbc_), "HY096");
}

// Every ODBC function by its identifier.
const std::map<std::string, SQLUSMALLINT> kOdbcFunctions = {
    {"SQLAllocConnect", 1},
    {"SQLAllocEnv", 2},
    {"SQLAllocStmt", 3},
    {"SQLBindCol", 4},
    {"SQLCancel", 5},
    {"SQLColAttribute", 6},
    {"SQLConnect", 7},
    {"SQLDescribeCol", 8},
    {"SQLDisconnect", 9},
    {"SQLError", 10},
    {"SQLExecDirect", 11},
    {"SQLExecute", 12},
    {"SQLFetch", 13},
    {"SQLFreeConnect", 14},
    {"SQLFreeEnv", 15},
    {"SQLFreeStmt", 16},
    {"SQLGetCursorName", 17},
    {"SQLNumResultCols", 18},
    {"SQLPrepare", 19},
    {"SQLRowCount", 20},
    {"SQLSetCursorName", 21},
    {"SQLSetParam", 22},
    {"SQLTransact", 23},
    {"SQLBulkOperations", 24},
    {"SQLColumns", 40},
    {"SQLDriverConnect", 41},
    {"SQLGetConnectOption", 42},
    {"SQLGetData", 43},
    {"SQLGetFunctions", 44},
    {"SQLGetInfo", 45},
    {"SQLGetStmtOption", 46},
    {"SQLGetTypeInfo", 47},
    {"SQLParamData", 48},
    {"SQLPutData", 49},
    {"SQLSetConnectOption", 50},
    {"SQLSetStmtOption", 51},
    {"SQLSpecialColumns", 52},
    {"SQLStatistics", 53},
    {"SQLTables", 54},
    {"SQLBrowseConnect", 55},
    {"SQLColumnPrivileges", 56},
    {"SQLDataSources", 57},
    {"SQLDescribeParam", 58},
    {"SQLExtendedFetch", 59},
    {"SQLForeignKeys", 60},
    {"SQLMoreResults", 61},
    {"SQLNativeSql", 62},
    {"SQLNumParams", 63},
    {"SQLParamOptions", 64},
    {"SQLPrimaryKeys", 65},
    {"SQLProcedureColumns", 66},
    {"SQLProcedures", 67},
    {"SQLSetPos", 68},
    {"SQLSetScrollOptions", 69},
    {"SQLTablePrivileges", 70},
    {"SQLDrivers", 71},
    {"SQLBindParameter", 72},
    {"SQLAllocHandleStd", 73},
    {"SQLAllocHandle", 1001},
    {"SQLBindParam", 1002},
    {"SQLCloseCursor", 1003},
    {"SQLCopyDesc", 1004},
    {"SQLEndTran", 1005},
    {"SQLFreeHandle", 1006},
    {"SQLGetConnectAttr", 1007},
    {"SQLGetDescField", 1008},
    {"SQLGetDescRec", 1009},
    {"SQLGetDiagField", 1010},
    {"SQLGetDiagRec", 1011},
    {"SQLGetEnvAttr", 1012},
    {"SQLGetStmtAttr", 1014},
    {"SQLSetConnectAttr", 1016},
    {"SQLSetDescField", 1017},
    {"SQLSetDescRec", 1018},
    {"SQLSetEnvAttr", 1019},
    {"SQLSetStmtAttr", 1020},
    {"SQLFetchScroll", 1021},
};

// The functions the driver's exports list names, less those that do no
// work (SQLBrowseConnect), plus those the driver manager answers through
// them (SQLError through SQLGetDiagRec, SQLTransact through SQLEndTran).
std::set<SQLUSMALLINT> SupportedByExports() {
    std::set<SQLUSMALLINT> supported;
    for (const auto& entry : ks::test::driver::ListedExports()) {
        if (kOdbcFunctions.contains(entry.name) && entry.name != "SQLBrowseConnect") {
            supported.insert(kOdbcFunctions.at(entry.name));
        }
    }
    if (supported.contains(SQL_API_SQLGETDIAGREC)) {
        supported.insert(SQL_API_SQLERROR);
    }
    if (supported.contains(SQL_API_SQLENDTRAN)) {
        supported.insert(SQL_API_SQLTRANSACT);
    }
    return supported;
}

TEST_F(DriverTest, FunctionsAreSupportedExactlyAsExported) {
    const std::set<SQLUSMALLINT> supported = SupportedByExports();
    ASSERT_EQ(supported.size(), 54u);
    SQLUSMALLINT bitmap[SQL_API_ODBC3_ALL_FUNCTIONS_SIZE + 1];
    std::fill(std::begin(bitmap), std::end(bitmap), 0xFFFF);
    ASSERT_EQ(SQLGetFunctions(dbc_, SQL_API_ODBC3_ALL_FUNCTIONS, bitmap), SQL_SUCCESS);
    EXPECT_EQ(bitmap[SQL_API_ODBC3_ALL_FUNCTIONS_SIZE], 0xFFFF) << "written past the bitmap";
    SQLUSMALLINT array[101];
    std::fill(std::begin(array), std::end(array), 0xFFFF);
    ASSERT_EQ(SQLGetFunctions(dbc_, SQL_API_ALL_FUNCTIONS, array), SQL_SUCCESS);
    EXPECT_EQ(array[100], 0xFFFF) << "written past the array";
    for (SQLUSMALLINT id = 0; id < SQL_API_ODBC3_ALL_FUNCTIONS_SIZE * 16; ++id) {
        bool expected = supported.contains(id);
        EXPECT_EQ(SQL_FUNC_EXISTS(bitmap, id), expected ? SQL_TRUE : SQL_FALSE) << id;
        if (id == SQL_API_ALL_FUNCTIONS || id == SQL_API_ODBC3_ALL_FUNCTIONS) {
            continue;
        }
        SQLUSMALLINT one = 0xFFFF;
        ASSERT_EQ(SQLGetFunctions(dbc_, id, &one), SQL_SUCCESS);
        EXPECT_EQ(one, expected ? SQL_TRUE : SQL_FALSE) << id;
        if (id < 100) {
            EXPECT_EQ(array[id], expected ? SQL_TRUE : SQL_FALSE) << id;
        }
    }
    EXPECT_EQ(SQLGetFunctions(dbc_, SQL_API_SQLCONNECT, nullptr), SQL_SUCCESS);
}

}  // namespace
