// Column attributes of a result: SQLColAttribute with its ODBC 3 and
// ODBC 2 identifiers, the label that falls back to the column's name.
#include <gtest/gtest.h>

#include <string>

#include "brisant/driver/handles/records.h"
#include "tests/driver/driver_fixture.h"

namespace {

namespace fake = ks::brisant::fake;
using ks::test::driver::States;
using ks::test::driver::Step;

// Names the fake's step and is the text prepared, so that the two agree.
constexpr const char* kDescribedQuery = "SELECT ID, NAME, PRICE, PIC FROM S.ITEMS";

// Prepares a query of four described columns for each test. No test here executes it: the
// attributes come from the description alone.
class ColAttributeTest : public ks::test::driver::StatementTest {
  protected:
    void SetUp() override {
        StatementTest::SetUp();
        fake::PrepareStep step = Step(kDescribedQuery, {});
        // Calls count these columns from 1. Only ID is described as not nullable, only NAME has a
        // label, and only PRICE has a scale.
        step.columns = {
            {.name = "ID",
             .sqltype = DBC_SQL_INTEGER,
             .precision = 10,
             .nullable = 0,
             .table = "ITEMS",
             .schema = "S"},
            {.name = "NAME",
             .sqltype = DBC_SQL_VARCHAR,
             .length = 30,
             .precision = 30,
             .label = "ITEM NAME",
             .table = "ITEMS",
             .schema = "S"},
            {.name = "PRICE",
             .sqltype = DBC_SQL_DECIMAL,
             .precision = 7,
             .scale = 2,
             .table = "ITEMS",
             .schema = "S"},
            {.name = "PIC",
             .sqltype = DBC_SQL_VARBINARY,
             .length = 16,
             .precision = 16,
             .table = "ITEMS",
             .schema = "S"},
        };
        Start({step});
        // A failed ASSERT in SetUp keeps the test body from running on a statement without a
        // description.
        ASSERT_EQ(SQLPrepare(stmt_, ks::test::driver::Text(kDescribedQuery), SQL_NTS), SQL_SUCCESS)
            << States(SQL_HANDLE_STMT, stmt_);
    }

    // The filled pattern shows a short write: if only four bytes of an eight-byte SQLLEN were set,
    // the others would stay 5A and the comparison would fail.
    SQLLEN Number(SQLUSMALLINT column, SQLUSMALLINT field) {
        // Every byte of the answer is written.
        SQLLEN number = static_cast<SQLLEN>(0x5A5A5A5A5A5A5A5A);
        EXPECT_EQ(SQLColAttribute(stmt_, column, field, nullptr, 0, nullptr, &number), SQL_SUCCESS)
            << column << " " << field << " " << States(SQL_HANDLE_STMT, stmt_);
        return number;
    }

    // Asks for a text attribute, with no place for a number. It expects plain SQL_SUCCESS, so an
    // answer longer than 63 characters, which would be cut, fails here.
    std::string String(SQLUSMALLINT column, SQLUSMALLINT field, SQLSMALLINT* length = nullptr) {
        char text[64] = {};
        EXPECT_EQ(SQLColAttribute(stmt_, column, field, text, sizeof text, length, nullptr),
                  SQL_SUCCESS)
            << column << " " << field << " " << States(SQL_HANDLE_STMT, stmt_);
        return text;
    }
};

TEST_F(ColAttributeTest, NumbersAtTheirFullWidth) {
    struct Case {
        SQLUSMALLINT column;
        SQLUSMALLINT field;
        SQLLEN answer;
    };
    // The count is the same for column 0 and for 9, which does not exist. The sizes follow from
    // the description: an INTEGER shows as 10 digits and a sign, 11; DECIMAL(7,2) as 7 digits, a
    // sign and a point, 9; 16 binary bytes as 32 hexadecimal digits.
    const Case cases[] = {
        {0, SQL_DESC_COUNT, 4},
        {9, SQL_DESC_COUNT, 4},
        {1, SQL_DESC_CONCISE_TYPE, SQL_INTEGER},
        {1, SQL_COLUMN_LENGTH, 4},
        {3, SQL_COLUMN_LENGTH, 9},
        {2, SQL_COLUMN_LENGTH, 30},
        {4, SQL_COLUMN_LENGTH, 16},
        {3, SQL_COLUMN_PRECISION, 7},
        {3, SQL_DESC_PRECISION, 7},
        {3, SQL_COLUMN_SCALE, 2},
        {3, SQL_DESC_SCALE, 2},
        {1, SQL_DESC_DISPLAY_SIZE, 11},
        {3, SQL_DESC_DISPLAY_SIZE, 9},
        {4, SQL_DESC_DISPLAY_SIZE, 32},
        {1, SQL_DESC_UNSIGNED, SQL_FALSE},
        {2, SQL_DESC_CASE_SENSITIVE, SQL_TRUE},
        {1, SQL_DESC_SEARCHABLE, SQL_SEARCHABLE},
        {1, SQL_DESC_NUM_PREC_RADIX, 10},
        {1, SQL_DESC_NULLABLE, SQL_NO_NULLS},
        {1, SQL_COLUMN_NULLABLE, SQL_NO_NULLS},
        {2, SQL_DESC_NULLABLE, SQL_NULLABLE},
        {2, SQL_DESC_LENGTH, 30},
        {2, SQL_DESC_OCTET_LENGTH, 30},
        {2, SQL_DESC_TYPE, SQL_VARCHAR},
        {2, SQL_DESC_UNNAMED, SQL_NAMED},
        {1, SQL_COLUMN_COUNT, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Number(c.column, c.field), c.answer) << c.column << " " << c.field;
    }
}

TEST_F(ColAttributeTest, NamesLabelsAndTables) {
    EXPECT_EQ(String(2, SQL_DESC_LABEL), "ITEM NAME");
    // SQL_DESC_NAME and SQL_COLUMN_NAME give the label as well; only the base column name tells
    // the name in the table.
    EXPECT_EQ(String(2, SQL_DESC_NAME), "ITEM NAME");
    EXPECT_EQ(String(2, SQL_DESC_BASE_COLUMN_NAME), "NAME");
    EXPECT_EQ(String(2, SQL_COLUMN_NAME), "ITEM NAME");
    EXPECT_EQ(String(2, SQL_DESC_TYPE_NAME), "VARCHAR");
    EXPECT_EQ(String(2, SQL_DESC_LITERAL_PREFIX), "'");
    // PIC is binary, so its literals open with x' where those of a character column open with a
    // plain quote.
    EXPECT_EQ(String(4, SQL_DESC_LITERAL_PREFIX), "x'");
    EXPECT_EQ(String(1, SQL_DESC_SCHEMA_NAME), "S");
    EXPECT_EQ(String(1, SQL_DESC_BASE_TABLE_NAME), "ITEMS");
    // Starts at -1 so that the 0 below can only come from the driver. The table name is empty even
    // though the base table name is known.
    SQLSMALLINT length = -1;
    EXPECT_EQ(String(1, SQL_DESC_TABLE_NAME, &length), "");
    EXPECT_EQ(length, 0);
    EXPECT_EQ(String(1, SQL_DESC_CATALOG_NAME), "");
    // A column described without a label is labelled with its name.
    auto* statement = static_cast<ks::driver::DRVSTMTDATA*>(stmt_);
    // Reaches through the handle into the driver's own record; records count from 0, so this is
    // column 1. The change shows without another prepare because the label is looked up at the
    // call.
    statement->ird->records[0]->label.clear();
    EXPECT_EQ(String(1, SQL_DESC_LABEL), "ID");
    EXPECT_EQ(String(1, SQL_DESC_NAME), "ID");
}

TEST_F(ColAttributeTest, CutStringsUnknownFieldsAndColumnsBeyondTheCount) {
    // Room for four characters and the NUL: "ITEM NAME" is cut to "ITEM", while the length tells
    // the full 9.
    char text[5] = {};
    SQLSMALLINT length = 0;
    EXPECT_EQ(SQLColAttribute(stmt_, 2, SQL_DESC_LABEL, text, sizeof text, &length, nullptr),
              SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "01004");
    EXPECT_STREQ(text, "ITEM");
    EXPECT_EQ(length, 9);
    SQLLEN number = 0;
    // One past the last column. Unlike the count, which any column number gets, a column's type
    // needs a column that exists.
    EXPECT_EQ(SQLColAttribute(stmt_, 5, SQL_DESC_TYPE, nullptr, 0, nullptr, &number), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "07009");
    // The column is good here, so the state tells of the field identifier alone.
    EXPECT_EQ(SQLColAttribute(stmt_, 1, 9999, text, sizeof text, &length, &number), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "HY091");
    // Each output only where asked for.
    EXPECT_EQ(SQLColAttribute(stmt_, 1, SQL_DESC_LABEL, nullptr, 0, nullptr, nullptr), SQL_SUCCESS);
    SQLSMALLINT columns = 0;
    // The errors before leave the statement usable and its description whole.
    ASSERT_EQ(SQLNumResultCols(stmt_, &columns), SQL_SUCCESS);
    EXPECT_EQ(columns, 4);
}

}  // namespace
