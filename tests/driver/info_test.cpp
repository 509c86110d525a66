// Driver information: the shape of every answer of SQLGetInfo, the answers
// that come from the connection or promise what the driver does, and
// SQLGetFunctions against the functions the driver exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/driver/driver_fixture.h"

namespace {

using ks::test::driver::DriverTest;
using ks::test::driver::States;

// ODBC's fixed widths: what an application reads these answers as.
struct Width {
    SQLUSMALLINT type;
    SQLSMALLINT bytes;  // 0: a string
};

const Width kWidths[] = {
    {SQL_DBMS_NAME, 0},
    {SQL_DRIVER_ODBC_VER, 0},
    {SQL_IDENTIFIER_QUOTE_CHAR, 0},
    {SQL_SEARCH_PATTERN_ESCAPE, 0},
    {SQL_KEYWORDS, 0},
    {SQL_MAX_COLUMN_NAME_LEN, 2},
    {SQL_MAX_TABLE_NAME_LEN, 2},
    {SQL_TXN_CAPABLE, 2},
    {SQL_IDENTIFIER_CASE, 2},
    {SQL_CURSOR_COMMIT_BEHAVIOR, 2},
    {SQL_CONCAT_NULL_BEHAVIOR, 2},
    {SQL_NON_NULLABLE_COLUMNS, 2},
    {SQL_GETDATA_EXTENSIONS, 4},
    {SQL_SCROLL_OPTIONS, 4},
    {SQL_OJ_CAPABILITIES, 4},
    {SQL_DEFAULT_TXN_ISOLATION, 4},
    {SQL_TXN_ISOLATION_OPTION, 4},
    {SQL_CONVERT_CHAR, 4},
    {SQL_STRING_FUNCTIONS, 4},
    {SQL_SQL_CONFORMANCE, 4},
    {SQL_MAX_ROW_SIZE, 4},
};

constexpr unsigned char kUntouched = 0xAB;

// An answer as the driver wrote it into a buffer of untouched bytes.
struct Answer {
    SQLRETURN code;
    SQLSMALLINT length;
    std::array<unsigned char, 128> bytes;
};

Answer Ask(SQLHDBC dbc, SQLUSMALLINT type) {
    Answer answer{};
    answer.bytes.fill(kUntouched);
    answer.length = -1;
    answer.code = SQLGetInfo(dbc, type, answer.bytes.data(),
                             static_cast<SQLSMALLINT>(answer.bytes.size()), &answer.length);
    return answer;
}

bool UntouchedFrom(const Answer& answer, std::size_t from) {
    return std::all_of(answer.bytes.begin() + static_cast<std::ptrdiff_t>(from),
                       answer.bytes.end(), [](unsigned char b) { return b == kUntouched; });
}

bool IsString(const Answer& answer) {
    const auto length = static_cast<std::size_t>(answer.length);
    return length < answer.bytes.size() && answer.bytes[length] == '\0' &&
           std::strlen(reinterpret_cast<const char*>(answer.bytes.data())) == length;
}

// Every information type the driver answers comes back as a number of two
// or four bytes with nothing written past it, or as a string whose length
// is its own; every other type fails with HY096 and leaves the buffer alone.
TEST_F(DriverTest, EveryAnswerIsANumberOfItsWidthOrAString) {
    int numbers = 0;
    int strings = 0;
    std::vector<SQLUSMALLINT> types;
    for (SQLUSMALLINT type = 0; type <= 200; ++type) {
        types.push_back(type);
    }
    for (SQLUSMALLINT type = 10000; type <= 10030; ++type) {
        types.push_back(type);
    }
    for (SQLUSMALLINT type : types) {
        SCOPED_TRACE(type);
        const Answer answer = Ask(dbc_, type);
        if (answer.code == SQL_ERROR) {
            EXPECT_EQ(States(SQL_HANDLE_DBC, dbc_), "HY096");
            EXPECT_TRUE(UntouchedFrom(answer, 0));
            continue;
        }
        ASSERT_EQ(answer.code, SQL_SUCCESS);
        if ((answer.length == 2 || answer.length == 4) && UntouchedFrom(answer, answer.length)) {
            ++numbers;
        } else {
            EXPECT_TRUE(IsString(answer)) << "length " << answer.length;
            ++strings;
        }
    }
    EXPECT_GT(numbers, 100);
    EXPECT_GT(strings, 20);
}

TEST_F(DriverTest, AnswersHaveTheWidthsOdbcGivesThem) {
    for (const Width& width : kWidths) {
        SCOPED_TRACE(width.type);
        const Answer answer = Ask(dbc_, width.type);
        ASSERT_EQ(answer.code, SQL_SUCCESS);
        if (width.bytes == 0) {
            EXPECT_TRUE(IsString(answer));
        } else {
            EXPECT_EQ(answer.length, width.bytes);
            EXPECT_TRUE(UntouchedFrom(answer, static_cast<std::size_t>(width.bytes)));
        }
    }
}

// The answers of a null buffer: only the length.
TEST_F(DriverTest, ANullBufferGetsTheLengthAlone) {
    for (const Width& width : kWidths) {
        SQLSMALLINT length = -1;
        ASSERT_EQ(SQLGetInfo(dbc_, width.type, nullptr, 0, &length), SQL_SUCCESS) << width.type;
        EXPECT_EQ(length, width.bytes != 0 ? width.bytes : Ask(dbc_, width.type).length)
            << width.type;
    }
}

std::string StringAnswer(SQLHDBC dbc, SQLUSMALLINT type) {
    const Answer answer = Ask(dbc, type);
    EXPECT_EQ(answer.code, SQL_SUCCESS) << type;
    return reinterpret_cast<const char*>(answer.bytes.data());
}

// The names of the connection come from what it was connected with, and go
// with the disconnect.
TEST_F(DriverTest, TheConnectionsNamesComeFromItsConnect) {
    EXPECT_EQ(StringAnswer(dbc_, SQL_DATA_SOURCE_NAME), "");
    EXPECT_EQ(StringAnswer(dbc_, SQL_USER_NAME), "");
    UseFake();
    ASSERT_EQ(SQLConnect(dbc_, reinterpret_cast<SQLCHAR*>(const_cast<char*>("NoSuchSource")),
                         SQL_NTS, reinterpret_cast<SQLCHAR*>(const_cast<char*>("ann")), SQL_NTS,
                         reinterpret_cast<SQLCHAR*>(const_cast<char*>("pw")), SQL_NTS),
              SQL_SUCCESS)
        << States(SQL_HANDLE_DBC, dbc_);
    EXPECT_EQ(StringAnswer(dbc_, SQL_DATA_SOURCE_NAME), "NoSuchSource");
    EXPECT_EQ(StringAnswer(dbc_, SQL_USER_NAME), "ann");
    EXPECT_EQ(StringAnswer(dbc_, SQL_DATABASE_NAME), "");
    ASSERT_EQ(SQLDisconnect(dbc_), SQL_SUCCESS);
}

// What the engine does not do is not claimed: outer joins are left ones
// (RIGHT and FULL are refused), and SQLSetPos positions but changes no rows.
TEST_F(DriverTest, TheCapabilitiesClaimNoMoreThanTheEngineDoes) {
    SQLUINTEGER joins = 0;
    ASSERT_EQ(SQLGetInfo(dbc_, SQL_OJ_CAPABILITIES, &joins, sizeof joins, nullptr), SQL_SUCCESS);
    EXPECT_NE(joins & SQL_OJ_LEFT, 0u);
    EXPECT_EQ(joins & (SQL_OJ_RIGHT | SQL_OJ_FULL), 0u);
    SQLUINTEGER positioned = 0xFFFFFFFF;
    ASSERT_EQ(SQLGetInfo(dbc_, SQL_POS_OPERATIONS, &positioned, sizeof positioned, nullptr),
              SQL_SUCCESS);
    EXPECT_EQ(positioned & (SQL_POS_UPDATE | SQL_POS_DELETE | SQL_POS_ADD), 0u);
    // No rollback takes a change back.
    SQLUSMALLINT transactions = 0xFFFF;
    ASSERT_EQ(SQLGetInfo(dbc_, SQL_TXN_CAPABLE, &transactions, sizeof transactions, nullptr),
              SQL_SUCCESS);
    EXPECT_EQ(transactions, SQL_TC_NONE);
    // The keywords the dialect adds are words of its CREATE TABLE.
    const std::string keywords = StringAnswer(dbc_, SQL_KEYWORDS);
    for (const char* word : {"FILENAME", "FILETYPE", "DUPLICATE"}) {
        EXPECT_NE(keywords.find(word), std::string::npos) << word;
    }
}

// The driver names itself by the file its code was loaded from: linked
// into this test program here, the program's file.
TEST_F(DriverTest, TheDriversNameIsItsOwnFilesName) {
    const std::string name = StringAnswer(dbc_, SQL_DRIVER_NAME);
    EXPECT_TRUE(name == "test_driver" || name == "test_driver.exe") << name;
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
