// Descriptors: fields and records of the four a statement owns and of
// explicit ones, binding, and the type tables behind them.
#include <gtest/gtest.h>

#include <string>

#include "tests/driver/driver_fixture.h"

namespace {

using ks::test::driver::DriverTest;
using ks::test::driver::States;
using ks::test::driver::Text;

// Exercises the four descriptors of a statement through the ODBC descriptor calls: direct field
// writes, the types derived from a written type, names, and the records that column and parameter
// binding fill in. SetUp allocates one statement on the base fixture's connection and fetches its
// four descriptor handles, so each test starts on fresh ones. Field reads a fixed-size field and
// expects success, while SetField passes the result back so that a test can expect a refusal. No
// test here connects to a data source; an allocated connection is enough. The statement is not
// freed here: the base TearDown frees the environment alone and expects that to succeed.
class DescriptorTest : public DriverTest {
  protected:
    void SetUp() override {
        DriverTest::SetUp();
        ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt_), SQL_SUCCESS);
        ASSERT_EQ(SQLGetStmtAttr(stmt_, SQL_ATTR_APP_ROW_DESC, &ard_, 0, nullptr), SQL_SUCCESS);
        ASSERT_EQ(SQLGetStmtAttr(stmt_, SQL_ATTR_APP_PARAM_DESC, &apd_, 0, nullptr), SQL_SUCCESS);
        ASSERT_EQ(SQLGetStmtAttr(stmt_, SQL_ATTR_IMP_PARAM_DESC, &ipd_, 0, nullptr), SQL_SUCCESS);
        ASSERT_EQ(SQLGetStmtAttr(stmt_, SQL_ATTR_IMP_ROW_DESC, &ird_, 0, nullptr), SQL_SUCCESS);
    }
    template <typename T>
    T Field(SQLHDESC desc, SQLSMALLINT record, SQLSMALLINT identifier) {
        // Starts from zero, so a call that fails or writes nothing gives a defined value to
        // compare.
        T value{};
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_EQ(SQLGetDescField(desc, record, identifier, &value, 0, nullptr), SQL_SUCCESS)
            << identifier;
        return value;
    }
    SQLRETURN SetField(SQLHDESC desc, SQLSMALLINT record, SQLSMALLINT identifier, SQLLEN value) {
        // ODBC passes integer fields by value inside the pointer argument. SQLLEN is as wide as a
        // pointer, so negative and 64-bit values survive the cast.
        return SQLSetDescField(desc, record, identifier, reinterpret_cast<SQLPOINTER>(value), 0);
    }
    SQLHSTMT stmt_ = nullptr;
    SQLHDESC ard_ = nullptr, apd_ = nullptr, ipd_ = nullptr, ird_ = nullptr;
};

TEST_F(DescriptorTest, ImplicitDescriptorsAreDistinctAndAnswerTheirHeader) {
    EXPECT_NE(ard_, apd_);
    EXPECT_NE(ipd_, ird_);
    for (SQLHDESC desc : {ard_, apd_, ipd_, ird_}) {
        EXPECT_EQ(Field<SQLSMALLINT>(desc, 0, SQL_DESC_ALLOC_TYPE), SQL_DESC_ALLOC_AUTO);
        // The records 5 and 9 do not exist, as the count is 0. Header fields answer all the same,
        // so the record number does not matter for them.
        EXPECT_EQ(Field<SQLULEN>(desc, 5, SQL_DESC_ARRAY_SIZE), 1u);
        EXPECT_EQ(Field<SQLSMALLINT>(desc, 9, SQL_DESC_COUNT), 0);
    }
}

TEST_F(DescriptorTest, RecordsAboveTheCountAreRefused) {
    // The count is still 0, so record 3 lies above it. A field write does not raise the count by
    // itself.
    EXPECT_EQ(SQLSetDescField(ard_, 3, SQL_DESC_SCALE, reinterpret_cast<SQLPOINTER>(2), 0),
              SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_DESC, ard_), "07009");
    EXPECT_EQ(SetField(ard_, -1, SQL_DESC_SCALE, 2), SQL_ERROR);
    // Raising the count is what makes records 1 to 3 exist; the new record 3 starts with scale 0.
    ASSERT_EQ(SetField(ard_, 0, SQL_DESC_COUNT, 3), SQL_SUCCESS);
    EXPECT_EQ(Field<SQLSMALLINT>(ard_, 3, SQL_DESC_SCALE), 0);
    EXPECT_EQ(SetField(ard_, 3, SQL_DESC_SCALE, 2), SQL_SUCCESS);
    EXPECT_EQ(Field<SQLSMALLINT>(ard_, 3, SQL_DESC_SCALE), 2);
    SQLCHAR name[8] = {};
    SQLSMALLINT length = -1;
    // Reading a whole record above the count is no error: it answers SQL_NO_DATA and leaves no
    // diagnostic record, unlike the field write above.
    EXPECT_EQ(SQLGetDescRec(ard_, 4, name, sizeof name, &length, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr),
              SQL_NO_DATA);
    EXPECT_EQ(States(SQL_HANDLE_DESC, ard_), "");
    SQLCHAR column[8] = {};
    // Nothing was prepared, so there is no column 1 to describe. The error lands on the statement,
    // not on a descriptor.
    EXPECT_EQ(SQLDescribeCol(stmt_, 1, column, sizeof column, &length, nullptr, nullptr, nullptr,
                             nullptr),
              SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "07009");
}

TEST_F(DescriptorTest, FieldsKeepTheirFullWidth) {
    ASSERT_EQ(SetField(apd_, 0, SQL_DESC_COUNT, 1), SQL_SUCCESS);
    // Needs 63 bits: a field cut to 32 bits would read back as 0xFFFFFFF0, which is -16.
    const SQLLEN wide = 0x7FFFFFFFFFFFFFF0;
    SQLLEN indicator = 0;
    ASSERT_EQ(SetField(apd_, 1, SQL_DESC_OCTET_LENGTH, wide), SQL_SUCCESS);
    ASSERT_EQ(SetField(apd_, 1, SQL_DESC_LENGTH, wide), SQL_SUCCESS);
    ASSERT_EQ(SQLSetDescField(apd_, 1, SQL_DESC_INDICATOR_PTR, &indicator, 0), SQL_SUCCESS);
    EXPECT_EQ(Field<SQLLEN>(apd_, 1, SQL_DESC_OCTET_LENGTH), wide);
    EXPECT_EQ(Field<SQLULEN>(apd_, 1, SQL_DESC_LENGTH), static_cast<SQLULEN>(wide));
    EXPECT_EQ(Field<SQLLEN*>(apd_, 1, SQL_DESC_INDICATOR_PTR), &indicator);
    ASSERT_EQ(SetField(apd_, 0, SQL_DESC_ARRAY_SIZE, wide), SQL_SUCCESS);
    SQLULEN paramset = 0;
    ASSERT_EQ(SQLGetStmtAttr(stmt_, SQL_ATTR_PARAMSET_SIZE, &paramset, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(paramset, 1u) << "the descriptor does not write back into the statement";
}

TEST_F(DescriptorTest, TypeFieldsFollowTheTypeTables) {
    ASSERT_EQ(SetField(ard_, 0, SQL_DESC_COUNT, 1), SQL_SUCCESS);
    // Each row gives the concise type to write and the verbose type and code to read back. All
    // rows go to the same record, so a plain type must also reset the code: SQL_VARCHAR has to
    // bring the 5 of the interval before it back to 0.
    const struct {
        SQLSMALLINT concise;
        SQLSMALLINT verbose;
        SQLSMALLINT code;
    } cases[] = {
        {SQL_C_SLONG, SQL_C_SLONG, 0},
        {SQL_C_TYPE_TIMESTAMP, SQL_DATETIME, SQL_CODE_TIMESTAMP},
        {SQL_C_INTERVAL_MINUTE, SQL_INTERVAL, 5},
        {SQL_VARCHAR, SQL_VARCHAR, 0},
        {SQL_TIMESTAMP, SQL_DATETIME, SQL_CODE_TIMESTAMP},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(SetField(ard_, 1, SQL_DESC_CONCISE_TYPE, c.concise), SQL_SUCCESS);
        EXPECT_EQ(Field<SQLSMALLINT>(ard_, 1, SQL_DESC_CONCISE_TYPE), c.concise);
        EXPECT_EQ(Field<SQLSMALLINT>(ard_, 1, SQL_DESC_TYPE), c.verbose) << c.concise;
        EXPECT_EQ(Field<SQLSMALLINT>(ard_, 1, SQL_DESC_DATETIME_INTERVAL_CODE), c.code);
    }
    // An unknown type is accepted but changes nothing, so the last row of the table,
    // SQL_TIMESTAMP, is still there. A new last row would change the value expected here.
    EXPECT_EQ(SetField(ard_, 1, SQL_DESC_CONCISE_TYPE, 12345), SQL_SUCCESS);
    EXPECT_EQ(Field<SQLSMALLINT>(ard_, 1, SQL_DESC_CONCISE_TYPE), SQL_TIMESTAMP);
    // A verbose interval type takes its precision by the interval code.
    ASSERT_EQ(SetField(ard_, 1, SQL_DESC_PRECISION, 4), SQL_SUCCESS);
    ASSERT_EQ(SetField(ard_, 1, SQL_DESC_DATETIME_INTERVAL_CODE, 4), SQL_SUCCESS);
    // The interval precision is a field of its own: it reads 9 while SQL_DESC_PRECISION holds the
    // 4 just written.
    EXPECT_EQ(Field<SQLINTEGER>(ard_, 1, SQL_DESC_DATETIME_INTERVAL_PRECISION), 9);
    ASSERT_EQ(SetField(ard_, 1, SQL_DESC_TYPE, SQL_INTERVAL), SQL_SUCCESS);
    EXPECT_EQ(Field<SQLSMALLINT>(ard_, 1, SQL_DESC_PRECISION), 4);
    // The same write of SQL_INTERVAL gave 4 under code 4 and gives 9 under code 5. The code must
    // therefore be set before the type.
    ASSERT_EQ(SetField(ard_, 1, SQL_DESC_DATETIME_INTERVAL_CODE, 5), SQL_SUCCESS);
    ASSERT_EQ(SetField(ard_, 1, SQL_DESC_TYPE, SQL_INTERVAL), SQL_SUCCESS);
    EXPECT_EQ(Field<SQLSMALLINT>(ard_, 1, SQL_DESC_PRECISION), 9);
}

TEST_F(DescriptorTest, NamesDropTrailingBlanksAndSetUnnamed) {
    ASSERT_EQ(SetField(ipd_, 0, SQL_DESC_COUNT, 1), SQL_SUCCESS);
    ASSERT_EQ(SQLSetDescField(ipd_, 1, SQL_DESC_NAME, Text("ABC  "), SQL_NTS), SQL_SUCCESS);
    SQLCHAR name[16] = {};
    SQLINTEGER length = 0;
    ASSERT_EQ(SQLGetDescField(ipd_, 1, SQL_DESC_NAME, name, sizeof name, &length), SQL_SUCCESS);
    EXPECT_STREQ(reinterpret_cast<char*>(name), "ABC");
    // Five characters went in; the two blanks at the end count neither in the text nor in the
    // length.
    EXPECT_EQ(length, 3);
    EXPECT_EQ(Field<SQLSMALLINT>(ipd_, 1, SQL_DESC_UNNAMED), SQL_NAMED);
    ASSERT_EQ(SQLSetDescField(ipd_, 1, SQL_DESC_NAME, Text(""), SQL_NTS), SQL_SUCCESS);
    // The flag follows each write of the name, so it is checked after both.
    EXPECT_EQ(Field<SQLSMALLINT>(ipd_, 1, SQL_DESC_UNNAMED), SQL_UNNAMED);
}

TEST_F(DescriptorTest, BindingFillsTheApplicationAndImplementationRecords) {
    SQLCHAR buffer[8] = {};
    SQLLEN indicator = 0;
    // The unknown C type does not make the bind fail. The type reads 0, yet the buffer length of 8
    // is stored.
    ASSERT_EQ(SQLBindCol(stmt_, 1, 12345, buffer, sizeof buffer, &indicator), SQL_SUCCESS);
    EXPECT_EQ(Field<SQLSMALLINT>(ard_, 1, SQL_DESC_CONCISE_TYPE), 0);
    EXPECT_EQ(Field<SQLLEN>(ard_, 1, SQL_DESC_OCTET_LENGTH), 8);
    ASSERT_EQ(SQLBindParameter(stmt_, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 40, 0, buffer,
                               -1, &indicator),
              SQL_SUCCESS);
    // Parameter 2 was bound first, and the count went straight to 2, the highest number bound.
    EXPECT_EQ(Field<SQLSMALLINT>(apd_, 0, SQL_DESC_COUNT), 2);
    // The buffer length given was -1, but the record holds SQL_NTS, which is -3.
    EXPECT_EQ(Field<SQLLEN>(apd_, 2, SQL_DESC_OCTET_LENGTH), SQL_NTS);
    EXPECT_EQ(Field<SQLULEN>(ipd_, 2, SQL_DESC_LENGTH), 40u);
    ASSERT_EQ(SQLBindParameter(stmt_, 1, SQL_PARAM_INPUT, SQL_C_DEFAULT, SQL_DOUBLE, 15, 0, buffer,
                               0, nullptr),
              SQL_SUCCESS);
    EXPECT_EQ(Field<SQLSMALLINT>(apd_, 1, SQL_DESC_CONCISE_TYPE), SQL_C_DEFAULT);
    // With SQL_INTEGER the default C type is resolved to SQL_C_SLONG at once, whereas with
    // SQL_DOUBLE above it stayed SQL_C_DEFAULT.
    ASSERT_EQ(SQLBindParameter(stmt_, 1, SQL_PARAM_INPUT, SQL_C_DEFAULT, SQL_INTEGER, 0, 0, buffer,
                               0, nullptr),
              SQL_SUCCESS);
    EXPECT_EQ(Field<SQLSMALLINT>(apd_, 1, SQL_DESC_CONCISE_TYPE), SQL_C_SLONG);
    ASSERT_EQ(SQLBindParameter(stmt_, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 12, 3, buffer, 0,
                               nullptr),
              SQL_SUCCESS);
    EXPECT_EQ(Field<SQLSMALLINT>(ipd_, 1, SQL_DESC_PRECISION), 12);
    EXPECT_EQ(Field<SQLSMALLINT>(ipd_, 1, SQL_DESC_SCALE), 3);
    // A precision the field cannot hold is refused, not cut.
    EXPECT_EQ(SQLBindParameter(stmt_, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 70000, 3, buffer,
                               0, nullptr),
              SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "HY104");
    // 70000 is more than the 32767 a SQLSMALLINT holds and would be cut to 4464. The refused bind
    // leaves the 12 of the bind before it.
    EXPECT_EQ(Field<SQLSMALLINT>(ipd_, 1, SQL_DESC_PRECISION), 12);
}

TEST_F(DescriptorTest, SetDescRecRaisesTheCountAndGetDescRecAnswersIt) {
    SQLLEN length = 0, indicator = 0;
    ASSERT_EQ(
        SQLSetDescRec(ard_, 2, SQL_DATETIME, SQL_CODE_DATE, 6, 0, 0, nullptr, &length, &indicator),
        SQL_SUCCESS);
    // SQLSetDescRec raised the count from 0 to 2 by itself, where SQLSetDescField on a record
    // above the count is refused.
    EXPECT_EQ(Field<SQLSMALLINT>(ard_, 0, SQL_DESC_COUNT), 2);
    SQLSMALLINT type = 0, subtype = 0, precision = -1, scale = -1, nullable = -1;
    SQLLEN octets = 0;
    // The name may be null when it is not wanted. The date comes back split into verbose type and
    // subtype, as it was set.
    ASSERT_EQ(SQLGetDescRec(ard_, 2, nullptr, 0, nullptr, &type, &subtype, &octets, &precision,
                            &scale, &nullable),
              SQL_SUCCESS);
    EXPECT_EQ(type, SQL_DATETIME);
    EXPECT_EQ(subtype, SQL_CODE_DATE);
    EXPECT_EQ(octets, 6);
    // SQLGetDescRec has no output for the bound pointers, so this one is read as a field.
    EXPECT_EQ(Field<SQLLEN*>(ard_, 2, SQL_DESC_INDICATOR_PTR), &indicator);
}

}  // namespace
