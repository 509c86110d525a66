// Parameter values as the data source receives them: each pair of C type
// and parameter type through SQLBindParameter and SQLExecute, and arrays of
// parameters bound by row.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/driver/driver_fixture.h"

namespace {

namespace fake = ks::brisant::fake;
using fake::Cell;
using ks::test::driver::BytesOf;
using ks::test::driver::Param;
using ks::test::driver::States;
using ks::test::driver::Step;

// Binds C values as statement parameters, executes, and lets a scripted fake data source say what
// should arrive. Parameters() holds the conversion cases: the accepted ones become, in order, the
// executions the fake expects, and the refused ones must fail with their SQLSTATE. Two more tests
// cover null data pointers and arrays of parameters bound by row. Each test writes its script
// before Start, and ends by asking the fake whether it has finished.
constexpr const char* kUpdate = "UPDATE T SET A = ?";

// One case and its outcome. `sent` and `state` together choose the expected return code: no cell
// means SQL_ERROR, a cell with a state SQL_SUCCESS_WITH_INFO, and a cell with an empty state
// SQL_SUCCESS.
struct Parameter {
    const char* name;
    SQLSMALLINT c_type;
    SQLSMALLINT sql_type;
    // The raw bytes of the C value, zero bytes included, so that numbers, structures and text fit
    // in one table.
    std::string data;
    // What the length pointer will point to: SQL_NTS for narrow text, a count of bytes for wide
    // text, and 0 for types whose size follows from the C type.
    SQLLEN length;
    std::optional<Cell> sent;  // none: refused with `state`
    const char* state;
    // Zero leaves the scale as SQLBindParameter set it.
    SQLSMALLINT apd_scale = 0;
};

// Holds the digits 12345 at scale 0. The value bytes run from the lowest up, so 0x39 + 0x30 * 256
// = 57 + 12288 = 12345; the case that uses it sets a scale of 2 and so expects 123.45.
SQL_NUMERIC_STRUCT TwelveThousand() {
    SQL_NUMERIC_STRUCT numeric{};
    numeric.precision = 5;
    numeric.sign = 1;
    numeric.val[0] = 0x39;
    numeric.val[1] = 0x30;
    return numeric;
}

// Fields without an argument stay zero. In the cases below, 1 to 1 is an interval of seconds and 4
// to 3 one of days to hours. A negative interval has its sign in each field, so minus two days and
// three hours is day -2, hour -3.
Cell IntervalCell(std::int16_t start, std::int16_t end, std::int32_t day, std::int32_t hour,
                  std::int32_t second) {
    DBCINTERVAL interval{};
    interval.start = start;
    interval.end = end;
    interval.day = day;
    interval.hour = hour;
    interval.second = second;
    return Cell::Interval(interval);
}

// The order counts: the test scripts the accepted cases and runs them in this same sequence.
std::vector<Parameter> Parameters() {
    const SQL_DATE_STRUCT date{1999, 1, 5};
    // Four UTF-16 units make 8 bytes, and the length given is in bytes. The last letter must
    // arrive as the single byte 0xE9.
    const std::u16string wide = u"caf\u00E9";
    // Several cases sit on a boundary. 32768 is one more than a smallint holds and is refused,
    // while -4294967296 does not fit 32 bits and travels as a decimal, where a bigint of 5 travels
    // as an integer. Losing the fraction of 12.5 is only a warning, but one number for an interval
    // of several fields is an error.
    return {
        {"long as text", SQL_C_SLONG, SQL_VARCHAR, BytesOf(SQLINTEGER{-5}), 0, Cell::Char("-5"),
         ""},
        {"double as text", SQL_C_DOUBLE, SQL_VARCHAR, BytesOf(0.1), 0, Cell::Char("0.1"), ""},
        {"date as text", SQL_C_TYPE_DATE, SQL_VARCHAR, BytesOf(date), 0, Cell::Char("1999- 1- 5"),
         ""},
        {"wide text", SQL_C_WCHAR, SQL_VARCHAR,
         std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2),
         static_cast<SQLLEN>(wide.size() * 2), Cell::Char("caf\xE9"), ""},
        {"numeric structure", SQL_C_NUMERIC, SQL_DECIMAL, BytesOf(TwelveThousand()), 0,
         Cell::Double(123.45), "", 2},
        {"date escape", SQL_C_CHAR, SQL_TYPE_DATE, "{d '1999-01-05'}", SQL_NTS,
         Cell::Date(1999, 1, 5), ""},
        {"date escape after blanks", SQL_C_CHAR, SQL_TYPE_DATE, "   {d '1999-01-05'}", SQL_NTS,
         Cell::Date(1999, 1, 5), ""},
        {"hexadecimal text", SQL_C_CHAR, SQL_BINARY, "0A0B", SQL_NTS, Cell::Binary("\x0A\x0B"), ""},
        {"bad hexadecimal text", SQL_C_CHAR, SQL_BINARY, "0G", SQL_NTS, std::nullopt, "22018"},
        {"seconds", SQL_C_LONG, SQL_INTERVAL_SECOND, BytesOf(SQLINTEGER{30}), 0,
         IntervalCell(1, 1, 0, 0, 30), ""},
        {"a number for several fields", SQL_C_LONG, SQL_INTERVAL_DAY_TO_SECOND,
         BytesOf(SQLINTEGER{30}), 0, std::nullopt, "07006"},
        {"negative interval structure", SQL_C_INTERVAL_DAY_TO_HOUR, SQL_INTERVAL_DAY_TO_HOUR,
         BytesOf(ks::test::DaysAndHours(SQL_IS_DAY_TO_HOUR, SQL_TRUE, 2, 3)), 0,
         IntervalCell(4, 3, -2, -3, 0), ""},
        {"bigint", SQL_C_SBIGINT, SQL_BIGINT, BytesOf(SQLBIGINT{-4294967296}), 0,
         Cell::Decimal(-4294967296, 0), ""},
        {"bigint that fits an integer", SQL_C_SBIGINT, SQL_BIGINT, BytesOf(SQLBIGINT{5}), 0,
         Cell::Integer(5), ""},
        {"text with a fraction for an integer", SQL_C_CHAR, SQL_INTEGER, "12.5", SQL_NTS,
         Cell::Integer(12), "01S07"},
        {"smallint beyond its range", SQL_C_SLONG, SQL_SMALLINT, BytesOf(SQLINTEGER{32768}), 0,
         std::nullopt, "22003"},
        {"long for a date", SQL_C_SLONG, SQL_TYPE_DATE, BytesOf(SQLINTEGER{1}), 0, std::nullopt,
         "07006"},
    };
}

class ParameterTest : public ks::test::driver::StatementTest {};

TEST_F(ParameterTest, EachCTypeForEachParameterType) {
    const std::vector<Parameter> parameters = Parameters();
    std::vector<fake::ExecuteStep> executions;
    for (const Parameter& p : parameters) {
        // A refused case gets no step, because it must fail before anything is sent.
        if (p.sent) {
            executions.push_back({.params = std::vector<Cell>{*p.sent}});
        }
    }
    fake::PrepareStep step = Step(kUpdate, executions);
    // The marker is described as VARCHAR(40) for every case; the type to convert to comes from
    // SQLBindParameter.
    step.params = {Param(DBC_SQL_VARCHAR, 40)};
    Start({step});
    ASSERT_EQ(SQLPrepare(stmt_, ks::test::driver::Text(kUpdate), SQL_NTS), SQL_SUCCESS);
    SQLHDESC apd = nullptr;
    ASSERT_EQ(SQLGetStmtAttr(stmt_, SQL_ATTR_APP_PARAM_DESC, &apd, 0, nullptr), SQL_SUCCESS);
    for (const Parameter& p : parameters) {
        SCOPED_TRACE(p.name);
        // The binding keeps addresses and the values are read at SQLExecute, so this copy and
        // `length` must live until then. The added zero ends the text for SQL_NTS.
        std::string data = p.data + std::string(1, '\0');
        SQLLEN length = p.length;
        ASSERT_EQ(SQLBindParameter(stmt_, 1, SQL_PARAM_INPUT, p.c_type, p.sql_type, 40, 0,
                                   data.data(), static_cast<SQLLEN>(data.size()), &length),
                  SQL_SUCCESS)
            << States(SQL_HANDLE_STMT, stmt_);
        if (p.apd_scale != 0) {
            ASSERT_EQ(SQLSetDescField(apd, 1, SQL_DESC_SCALE,
                                      reinterpret_cast<SQLPOINTER>(SQLLEN{p.apd_scale}), 0),
                      SQL_SUCCESS);
            // In ODBC, setting a field such as the scale unbinds the record, so the data pointer
            // has to be set again, and after the scale.
            ASSERT_EQ(SQLSetDescField(apd, 1, SQL_DESC_DATA_PTR, data.data(), 0), SQL_SUCCESS);
        }
        const SQLRETURN expected = !p.sent            ? SQL_ERROR
                                   : *p.state != '\0' ? SQL_SUCCESS_WITH_INFO
                                                      : SQL_SUCCESS;
        EXPECT_EQ(SQLExecute(stmt_), expected);
        EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), p.state);
    }
    EXPECT_TRUE(fake_->Finished());
}

// A null data pointer is accepted only along with SQL_NULL_DATA. One execution is scripted, so the
// second, refused one must not reach the data source.
TEST_F(ParameterTest, NullNeedsNoDataAndNoDataNeedsNull) {
    fake::PrepareStep step = Step(kUpdate, {{.params = std::vector<Cell>{Cell::Null()}}});
    step.params = {Param(DBC_SQL_VARCHAR, 40)};
    Start({step});
    ASSERT_EQ(SQLPrepare(stmt_, ks::test::driver::Text(kUpdate), SQL_NTS), SQL_SUCCESS);
    SQLLEN null = SQL_NULL_DATA;
    ASSERT_EQ(SQLBindParameter(stmt_, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 40, 0, nullptr,
                               0, &null),
              SQL_SUCCESS);
    EXPECT_EQ(SQLExecute(stmt_), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
    SQLLEN length = SQL_NTS;
    ASSERT_EQ(SQLBindParameter(stmt_, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 40, 0, nullptr,
                               0, &length),
              SQL_SUCCESS);
    EXPECT_EQ(SQLExecute(stmt_), SQL_ERROR);
    const auto records = ks::test::driver::Diagnostics(SQL_HANDLE_STMT, stmt_);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, "07002");
    EXPECT_NE(records[0].text.find("The pointer for parameter data is NULL"), std::string::npos);
    EXPECT_TRUE(fake_->Finished());
}

// Set n of an array bound by row lies n rows on from the bind offset, its
// length too.
TEST_F(ParameterTest, ArraysBoundByRowSendEachSet) {
    fake::PrepareStep step =
        Step("INSERT INTO T VALUES (?, ?)",
             {{.params = std::vector<Cell>{Cell::Integer(1), Cell::Char("one")}},
              {.params = std::vector<Cell>{Cell::Integer(2), Cell::Null()}},
              {.params = std::vector<Cell>{Cell::Integer(-3), Cell::Char("three")}}});
    step.params = {Param(DBC_SQL_INTEGER), Param(DBC_SQL_VARCHAR, 8)};
    Start({step});
    ASSERT_EQ(SQLPrepare(stmt_, ks::test::driver::Text("INSERT INTO T VALUES (?, ?)"), SQL_NTS),
              SQL_SUCCESS);
    // Number, text and length sit in one structure so that a single stride, sizeof(Row), leads
    // from each to its counterpart in the next set.
    struct Row {
        SQLINTEGER number;
        char text[8];
        SQLLEN length;
    };
    // The three rows sent show the three kinds of length: ended by a zero, null in spite of the
    // text "two", and an explicit count of 5 bytes.
    Row rows[4] = {{0, "", 0}, {1, "one", SQL_NTS}, {2, "two", SQL_NULL_DATA}, {-3, "three", 5}};
    // Added to every bound address, so although the bindings name rows[0], set 0 is read from
    // rows[1] and set 2 from rows[3]. The attribute takes the variable's address, so it must still
    // exist at SQLExecute.
    SQLLEN offset = sizeof(Row);  // the first row is not sent
    // 9 differs from SQL_PARAM_SUCCESS, so a status that is not written shows.
    SQLUSMALLINT statuses[3] = {9, 9, 9};
    SQLULEN processed = 0;
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(3), 0),
              SQL_SUCCESS);
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_PARAM_BIND_TYPE,
                             reinterpret_cast<SQLPOINTER>(sizeof(Row)), 0),
              SQL_SUCCESS);
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_PARAM_BIND_OFFSET_PTR, &offset, 0), SQL_SUCCESS);
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_PARAM_STATUS_PTR, statuses, 0), SQL_SUCCESS);
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0), SQL_SUCCESS);
    ASSERT_EQ(SQLBindParameter(stmt_, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                               &rows[0].number, 0, nullptr),
              SQL_SUCCESS);
    ASSERT_EQ(SQLBindParameter(stmt_, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 8, 0,
                               rows[0].text, sizeof rows[0].text, &rows[0].length),
              SQL_SUCCESS);
    ASSERT_EQ(SQLExecute(stmt_), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
    EXPECT_EQ(processed, 3u);
    for (SQLUSMALLINT status : statuses) {
        EXPECT_EQ(status, SQL_PARAM_SUCCESS);
    }
    EXPECT_TRUE(fake_->Finished());
}

}  // namespace
