// Diagnostics: records of the last call on a handle, their fields, cutting
// of texts, and clearing on the next call.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/driver/driver_fixture.h"

namespace {

using ks::test::driver::Diagnostics;
using ks::test::driver::DriverTest;
using ks::test::driver::States;
using ks::test::driver::Text;

// An unknown information type fails with one record.
SQLRETURN FailOnce(SQLHDBC dbc) {
    // Needs no connect, so the tests can produce a known record, HY096, on a connection that is
    // merely allocated. The output pointers may be null because the call is refused.
    return SQLGetInfo(dbc, 9999, nullptr, 0, nullptr);
}

TEST_F(DriverTest, AFailedCallLeavesOneRecordWithItsFields) {
    ASSERT_EQ(FailOnce(dbc_), SQL_ERROR);
    auto records = Diagnostics(SQL_HANDLE_DBC, dbc_);
    // Fatal, because the lines below index the first record.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, "HY096");
    EXPECT_EQ(records[0].native, 0);
    EXPECT_EQ(records[0].text, "[KESTRUM][Brisant]Information type out of range");

    SQLINTEGER number = -1;
    // Record number 0 addresses the header, which holds the number of records.
    EXPECT_EQ(SQLGetDiagField(SQL_HANDLE_DBC, dbc_, 0, SQL_DIAG_NUMBER, &number, 0, nullptr),
              SQL_SUCCESS);
    EXPECT_EQ(number, 1);
    struct TextField {
        SQLSMALLINT identifier;
        const char* value;
    };
    for (const TextField& field :
         {TextField{SQL_DIAG_CLASS_ORIGIN, "ODBC 3.0"},
          TextField{SQL_DIAG_SUBCLASS_ORIGIN, "ODBC 3.0"}, TextField{SQL_DIAG_SQLSTATE, "HY096"},
          TextField{SQL_DIAG_CONNECTION_NAME, ""}, TextField{SQL_DIAG_SERVER_NAME, ""}}) {
        // The buffer starts with a text and the length with -1, so a field that is expected to be
        // empty has to be written as empty, not just left alone.
        char buffer[64] = "untouched";
        SQLSMALLINT length = -1;
        EXPECT_EQ(SQLGetDiagField(SQL_HANDLE_DBC, dbc_, 1, field.identifier, buffer, sizeof buffer,
                                  &length),
                  SQL_SUCCESS);
        EXPECT_STREQ(buffer, field.value) << field.identifier;
        EXPECT_EQ(length, static_cast<SQLSMALLINT>(std::strlen(field.value)));
    }
    SQLINTEGER column = 0;
    // The row number is a SQLLEN while the column number is a SQLINTEGER; a 32-bit variable here
    // would be overrun on a 64-bit platform.
    SQLLEN row = 0;
    SQLINTEGER native = -1;
    EXPECT_EQ(SQLGetDiagField(SQL_HANDLE_DBC, dbc_, 1, SQL_DIAG_COLUMN_NUMBER, &column, 0, nullptr),
              SQL_SUCCESS);
    EXPECT_EQ(SQLGetDiagField(SQL_HANDLE_DBC, dbc_, 1, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr),
              SQL_SUCCESS);
    EXPECT_EQ(SQLGetDiagField(SQL_HANDLE_DBC, dbc_, 1, SQL_DIAG_NATIVE, &native, 0, nullptr),
              SQL_SUCCESS);
    // Both unknown values are -2, so the 0 the variables start with cannot pass for an answer.
    EXPECT_EQ(column, SQL_COLUMN_NUMBER_UNKNOWN);
    EXPECT_EQ(row, SQL_ROW_NUMBER_UNKNOWN);
    EXPECT_EQ(native, 0);
}

TEST_F(DriverTest, TheNextCallClearsTheRecordsEvenWhenItRegistersNothing) {
    ASSERT_EQ(FailOnce(dbc_), SQL_ERROR);
    SQLUINTEGER autocommit = 0;
    // This call succeeds and adds no record of its own, yet the HY096 before it must be gone
    // afterwards.
    ASSERT_EQ(SQLGetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr), SQL_SUCCESS);
    SQLINTEGER number = -1;
    EXPECT_EQ(SQLGetDiagField(SQL_HANDLE_DBC, dbc_, 0, SQL_DIAG_NUMBER, &number, 0, nullptr),
              SQL_SUCCESS);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(SQLGetDiagRec(SQL_HANDLE_DBC, dbc_, 1, nullptr, nullptr, nullptr, 0, nullptr),
              SQL_NO_DATA);
}

TEST_F(DriverTest, ReadingTheRecordsDoesNotClearThem) {
    ASSERT_EQ(FailOnce(dbc_), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_DBC, dbc_), "HY096");
    // States walks the records with SQLGetDiagRec until it stops succeeding. The same answer twice
    // shows that neither the reads nor the final SQL_NO_DATA clear the area.
    EXPECT_EQ(States(SQL_HANDLE_DBC, dbc_), "HY096");
}

TEST_F(DriverTest, RecordsBelongToTheirHandle) {
    ASSERT_EQ(FailOnce(dbc_), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_ENV, env_), "");
    SQLHANDLE other = nullptr;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_DBC, env_, &other), SQL_SUCCESS);
    EXPECT_EQ(States(SQL_HANDLE_DBC, other), "");
    // Allocating a second connection and reading the other handles were calls on those handles, so
    // the record here is still in place.
    EXPECT_EQ(States(SQL_HANDLE_DBC, dbc_), "HY096");
}

TEST_F(DriverTest, TextsAreCutToTheBufferWithTheirFullLength) {
    ASSERT_EQ(FailOnce(dbc_), SQL_ERROR);
    const std::string full = "[KESTRUM][Brisant]Information type out of range";
    struct Case {
        SQLSMALLINT buffer_length;
        SQLRETURN result;
        std::string text;
    };
    // The buffer length counts the closing NUL. The text has 47 characters: a buffer of 10 takes 9
    // of them, one of 47 still loses the last, and 48 is the first that fits.
    const Case cases[] = {
        {10, SQL_SUCCESS_WITH_INFO, full.substr(0, 9)},
        {1, SQL_SUCCESS_WITH_INFO, ""},
        {static_cast<SQLSMALLINT>(full.size()), SQL_SUCCESS_WITH_INFO,
         full.substr(0, full.size() - 1)},
        {static_cast<SQLSMALLINT>(full.size() + 1), SQL_SUCCESS, full},
    };
    for (const Case& c : cases) {
        char buffer[128];
        // Filled with X so that the byte just behind the stated length shows any write past it.
        // The largest index tested is 48, well inside the 128 bytes.
        std::memset(buffer, 'X', sizeof buffer);
        SQLCHAR state[6] = {};
        SQLSMALLINT length = -1;
        EXPECT_EQ(SQLGetDiagRec(SQL_HANDLE_DBC, dbc_, 1, state, nullptr,
                                reinterpret_cast<SQLCHAR*>(buffer), c.buffer_length, &length),
                  c.result)
            << c.buffer_length;
        EXPECT_EQ(std::string(buffer), c.text) << c.buffer_length;
        EXPECT_EQ(buffer[c.buffer_length], 'X') << "written past the buffer";
        // The length is that of the whole text even when it was cut, so a caller can size a second
        // buffer from it.
        EXPECT_EQ(length, static_cast<SQLSMALLINT>(full.size()));
        EXPECT_STREQ(reinterpret_cast<char*>(state), "HY096");
    }
}

TEST_F(DriverTest, RecordNumbersOutsideTheAreaGiveNoData) {
    ASSERT_EQ(FailOnce(dbc_), SQL_ERROR);
    // One record exists, so 2 is just above it, 0 is the header, which SQLGetDiagRec does not
    // read, and -1 is no record number.
    for (SQLSMALLINT number : std::initializer_list<SQLSMALLINT>{0, 2, -1}) {
        EXPECT_EQ(
            SQLGetDiagRec(SQL_HANDLE_DBC, dbc_, number, nullptr, nullptr, nullptr, 0, nullptr),
            SQL_NO_DATA)
            << number;
    }
    char buffer[16];
    // This header field belongs to statements: a connection has no data for it, while
    // AStatementAnswersTheHeaderFields gets an answer.
    EXPECT_EQ(SQLGetDiagField(SQL_HANDLE_DBC, dbc_, 0, SQL_DIAG_DYNAMIC_FUNCTION, buffer,
                              sizeof buffer, nullptr),
              SQL_NO_DATA);
    // A record field that is none of the record's answers with nothing.
    SQLINTEGER untouched = 5;
    EXPECT_EQ(
        SQLGetDiagField(SQL_HANDLE_DBC, dbc_, 1, SQL_DIAG_CURSOR_ROW_COUNT, &untouched, 0, nullptr),
        SQL_SUCCESS);
    // The call reports success, so only the value left in the variable tells that nothing was
    // written.
    EXPECT_EQ(untouched, 5);
}

TEST_F(DriverTest, UnknownHandleTypes) {
    // The handle itself is a live connection; the type 5 alone is wrong. The two calls answer it
    // differently: SQLGetDiagRec with SQL_NO_DATA, SQLGetDiagField with SQL_INVALID_HANDLE.
    EXPECT_EQ(SQLGetDiagRec(5, dbc_, 1, nullptr, nullptr, nullptr, 0, nullptr), SQL_NO_DATA);
    SQLINTEGER number = 0;
    EXPECT_EQ(SQLGetDiagField(5, dbc_, 0, SQL_DIAG_NUMBER, &number, 0, nullptr),
              SQL_INVALID_HANDLE);
}

TEST_F(DriverTest, AStatementAnswersTheHeaderFields) {
    SQLHANDLE stmt = nullptr;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt), SQL_SUCCESS);
    // The seeds here and below differ from the expected answers, so a field that was not written
    // would show.
    char function[16] = "untouched";
    SQLSMALLINT length = -1;
    EXPECT_EQ(SQLGetDiagField(SQL_HANDLE_STMT, stmt, 0, SQL_DIAG_DYNAMIC_FUNCTION, function,
                              sizeof function, &length),
              SQL_SUCCESS);
    EXPECT_STREQ(function, "");
    EXPECT_EQ(length, 0);
    SQLLEN count = -1;
    EXPECT_EQ(SQLGetDiagField(SQL_HANDLE_STMT, stmt, 0, SQL_DIAG_ROW_COUNT, &count, 0, nullptr),
              SQL_SUCCESS);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(SQLFreeHandle(SQL_HANDLE_STMT, stmt), SQL_SUCCESS);
}

TEST_F(DriverTest, ACutCompletedStringIsAWarningRecord) {
    UseFake();
    std::string out;
    SQLSMALLINT length = 0;
    // Ten bytes hold the nine characters of DBQ=/data and the NUL. The connect itself succeeds;
    // the cut string turns its result into a warning with state 01004.
    ASSERT_EQ(DriverConnect("DBQ=/data;FileType=Temp", &out, 10, &length), SQL_SUCCESS_WITH_INFO);
    auto records = Diagnostics(SQL_HANDLE_DBC, dbc_);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, "01004");
    EXPECT_EQ(out, "DBQ=/data");
}

}  // namespace
