// Column data of fetched rows: every pair of engine value and C type goes
// the same way into a bound column and through SQLGetData, and SQLGetData
// delivers long values piece by piece.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "tests/driver/driver_fixture.h"

namespace {

namespace fake = ks::brisant::fake;
using fake::Cell;
using ks::test::driver::BytesOf;
using ks::test::driver::States;
using ks::test::driver::Step;

// Reads scripted values through SQLFetch and SQLGetData and compares the exact bytes, lengths and
// diagnostics they leave. A table of conversions is run twice per entry, once into a bound column
// and once through SQLGetData, and both buffers must agree to the last byte. The other tests
// follow the state SQLGetData keeps between calls: how much of a column has been delivered, when
// that is reset, and which row is current. Buffers begin with marker bytes, so a value written too
// far, or written on failure, shows up.
constexpr const char* kValueQuery = "SELECT C FROM T";

// Gives the bytes a character buffer should hold, terminator included, so that comparing them also
// checks the NUL. Terminated("1") is two bytes long.
std::string Terminated(const char* text) {
    return std::string(text, std::strlen(text) + 1);  // with its NUL
}

// The same for UTF-16, as raw bytes in the machine's order: Wide(u"42") is 6 bytes, two units and
// a zero unit. The length the driver reports leaves the terminator out and is 4.
std::string Wide(const char16_t* text) {
    std::u16string units(text);
    return std::string(reinterpret_cast<const char*>(units.c_str()),
                       (units.size() + 1) * sizeof(char16_t));
}

// A result of one row and one column C. `length` serves text and binary, `precision` and `scale`
// numbers, and what a type does not need can be left at 0.
fake::ResultSet OneValue(std::int32_t sqltype, Cell cell, DBCLEN length = 0, DBCLEN precision = 0,
                         std::int32_t scale = 0) {
    fake::ResultSet result;
    result.columns = {{.name = "C",
                       .sqltype = sqltype,
                       .length = length,
                       .precision = precision,
                       .scale = scale}};
    result.rows = {{.cells = {std::move(cell)}}};
    return result;
}

class GetDataTest : public ks::test::driver::StatementTest {
  protected:
    // For tests that need a single statement. Those with several steps call Start themselves.
    void Open(fake::ResultSet result) {
        Start({Step(kValueQuery, {{.results = {std::move(result)}}})});
        ASSERT_EQ(ExecDirect(kValueQuery), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
    }
};

// One table entry: the scripted column and cell, the C type and buffer length asked for, and the
// outcome. Where the conversion fails, `data` is empty and the length is -7, the marker the test
// puts there, meaning that neither buffer nor length was touched.
struct Conversion {
    const char* name;
    std::int32_t sqltype;
    DBCLEN length;
    DBCLEN precision;
    std::int32_t scale;
    Cell cell;
    SQLSMALLINT c_type;
    SQLLEN buffer_length;
    SQLRETURN rc;
    const char* state;
    std::string data;  // the bytes written from the start of the buffer
    SQLLEN length_or_indicator;
};

// What a time alone becomes as a timestamp: the braces zero the date parts and the fraction, and
// the conversion is expected to leave them at zero.
SQL_TIMESTAMP_STRUCT TimeOnly() {
    SQL_TIMESTAMP_STRUCT stamp{};
    stamp.hour = 10;
    stamp.minute = 20;
    stamp.second = 30;
    return stamp;
}

// Here each part carries its own minus sign. The ODBC struct expected for it holds one sign,
// SQL_TRUE for negative, and the amounts 2 and 3 without signs.
DBCINTERVAL MinusTwoDaysThreeHours() {
    DBCINTERVAL interval{};
    interval.start = 4;
    interval.end = 1;
    interval.day = -2;
    interval.hour = -3;
    return interval;
}

// Entry names must be unique, because the test builds the text of each statement from them. The
// largest value must stay below the 64 bytes of the test's buffers, as the byte after it is
// checked too.
std::vector<Conversion> Conversions() {
    // Three 2-byte fields, hence the length of 6 in the entries that read a date as a date or by
    // default.
    const SQL_DATE_STRUCT date{1999, 1, 5};
    // Several entries sit on a limit: -128 still fits a signed byte, and 65536 is one more than an
    // unsigned short holds. Losing a fraction is only a warning, so -2.75 gives -2 with 01S07,
    // while 3e10 is out of range for a 4-byte integer and fails with 22003. Text cut to 4 bytes
    // keeps three characters and the NUL but reports the full 10. Binary read as characters takes
    // two hex digits a byte, so 2 bytes give a length of 4. A buffer length of 0 is given for
    // types of fixed size.
    return {
        {"integer as char", DBC_SQL_INTEGER, 0, 10, 0, Cell::Integer(-2147483647 - 1), SQL_C_CHAR,
         32, SQL_SUCCESS, "", Terminated("-2147483648"), 11},
        {"integer as wide", DBC_SQL_INTEGER, 0, 10, 0, Cell::Integer(42), SQL_C_WCHAR, 32,
         SQL_SUCCESS, "", Wide(u"42"), 4},
        {"integer as bigint", DBC_SQL_INTEGER, 0, 10, 0, Cell::Integer(-5), SQL_C_SBIGINT, 0,
         SQL_SUCCESS, "", BytesOf(SQLBIGINT{-5}), 8},
        {"integer beyond a byte", DBC_SQL_INTEGER, 0, 10, 0, Cell::Integer(300), SQL_C_STINYINT, 0,
         SQL_ERROR, "22003", "", -7},
        {"integer at the edge of a byte", DBC_SQL_INTEGER, 0, 10, 0, Cell::Integer(-128),
         SQL_C_STINYINT, 0, SQL_SUCCESS, "", BytesOf(static_cast<signed char>(-128)), 1},
        {"integer beyond an unsigned short", DBC_SQL_INTEGER, 0, 10, 0, Cell::Integer(65536),
         SQL_C_USHORT, 0, SQL_ERROR, "22003", "", -7},
        {"negative integer as unsigned", DBC_SQL_INTEGER, 0, 10, 0, Cell::Integer(-1), SQL_C_ULONG,
         0, SQL_ERROR, "22003", "", -7},
        {"double as char", DBC_SQL_DOUBLE, 0, 15, 0, Cell::Double(1.0), SQL_C_CHAR, 32, SQL_SUCCESS,
         "", Terminated("1"), 1},
        {"double 0.1 as char", DBC_SQL_DOUBLE, 0, 15, 0, Cell::Double(0.1), SQL_C_CHAR, 32,
         SQL_SUCCESS, "", Terminated("0.100000000000000006"), 20},
        {"decimal as char", DBC_SQL_DECIMAL, 0, 7, 2, Cell::Double(12.346), SQL_C_CHAR, 32,
         SQL_SUCCESS, "", Terminated("12.35"), 5},
        {"double beyond an integer", DBC_SQL_DOUBLE, 0, 15, 0, Cell::Double(3e10), SQL_C_SLONG, 0,
         SQL_ERROR, "22003", "", -7},
        {"double cut toward zero", DBC_SQL_DOUBLE, 0, 15, 0, Cell::Double(-2.75), SQL_C_SLONG, 0,
         SQL_SUCCESS_WITH_INFO, "01S07", BytesOf(SQLINTEGER{-2}), 4},
        {"text as integer", DBC_SQL_CHAR, 4, 4, 0, Cell::Char(" 12 "), SQL_C_SLONG, 0, SQL_SUCCESS,
         "", BytesOf(SQLINTEGER{12}), 4},
        {"bad text as integer", DBC_SQL_CHAR, 4, 4, 0, Cell::Char("x"), SQL_C_SLONG, 0, SQL_ERROR,
         "22018", "", -7},
        {"text with trailing blanks", DBC_SQL_CHAR, 10, 10, 0, Cell::Char("abcdef    "), SQL_C_CHAR,
         20, SQL_SUCCESS, "", Terminated("abcdef    "), 6},
        {"text cut to the buffer", DBC_SQL_CHAR, 10, 10, 0, Cell::Char("abcdefghij"), SQL_C_CHAR, 4,
         SQL_SUCCESS_WITH_INFO, "01004", Terminated("abc"), 10},
        {"text as wide", DBC_SQL_VARCHAR, 10, 10, 0, Cell::Char("caf\xE9"), SQL_C_WCHAR, 32,
         SQL_SUCCESS, "", Wide(u"caf\u00E9"), 8},
        {"binary as char", DBC_SQL_BINARY, 2, 2, 0, Cell::Binary("\x0A\xFF"), SQL_C_CHAR, 32,
         SQL_SUCCESS, "", Terminated("0AFF"), 4},
        {"binary as binary", DBC_SQL_BINARY, 2, 2, 0, Cell::Binary(std::string("\0\1", 2)),
         SQL_C_BINARY, 32, SQL_SUCCESS, "", std::string("\0\1", 2), 2},
        {"date as date", DBC_SQL_TYPE_DATE, 0, 10, 0, Cell::Date(1999, 1, 5), SQL_C_TYPE_DATE, 0,
         SQL_SUCCESS, "", BytesOf(date), 6},
        {"date as long", DBC_SQL_TYPE_DATE, 0, 10, 0, Cell::Date(1999, 1, 5), SQL_C_SLONG, 0,
         SQL_ERROR, "07006", "", -7},
        {"date as default", DBC_SQL_TYPE_DATE, 0, 10, 0, Cell::Date(1999, 1, 5), SQL_C_DEFAULT, 0,
         SQL_SUCCESS, "", BytesOf(date), 6},
        {"time as timestamp", DBC_SQL_TYPE_TIME, 0, 8, 0, Cell::Time(10, 20, 30),
         SQL_C_TYPE_TIMESTAMP, 0, SQL_SUCCESS, "", BytesOf(TimeOnly()), 16},
        {"interval as interval", DBC_SQL_INTERVAL_DAY_TO_SECOND, 0, 0, 0,
         Cell::Interval(MinusTwoDaysThreeHours()), SQL_C_INTERVAL_DAY_TO_SECOND, 0, SQL_SUCCESS, "",
         BytesOf(ks::test::DaysAndHours(SQL_IS_DAY_TO_SECOND, SQL_TRUE, 2, 3)),
         static_cast<SQLLEN>(sizeof(SQL_INTERVAL_STRUCT))},
        {"null", DBC_SQL_INTEGER, 0, 10, 0, Cell::Null(), SQL_C_SLONG, 0, SQL_SUCCESS, "", "",
         SQL_NULL_DATA},
    };
}

// The bound column and SQLGetData give the same: the buffer, the length or
// indicator, the outcome.
TEST_F(GetDataTest, EachValueAndCTypeConvertsTheSameBoundAndRead) {
    // All steps are scripted before the first query runs. The entry's name follows the query as an
    // SQL comment, which makes the texts differ so that each execution meets its own result.
    std::vector<fake::PrepareStep> steps;
    const std::vector<Conversion> conversions = Conversions();
    for (const Conversion& c : conversions) {
        steps.push_back(
            Step(std::string(kValueQuery) + " -- " + c.name,
                 {{.results = {OneValue(c.sqltype, c.cell, c.length, c.precision, c.scale)}}}));
    }
    Start(steps);
    for (const Conversion& c : conversions) {
        SCOPED_TRACE(c.name);
        const std::string sql = std::string(kValueQuery) + " -- " + c.name;
        ASSERT_EQ(ExecDirect(sql.c_str()), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
        std::array<unsigned char, 64> bound{};
        // The fill makes stray writes visible in all 64 bytes, and the -7 does the same for the
        // length.
        bound.fill(0xAB);
        SQLLEN bound_length = -7;
        ASSERT_EQ(SQLBindCol(stmt_, 1, c.c_type, bound.data(), c.buffer_length, &bound_length),
                  SQL_SUCCESS);
        // The rowset is a single row with a single bound column, so the outcome of that one
        // conversion is the outcome of the fetch.
        EXPECT_EQ(SQLFetch(stmt_), c.rc == SQL_ERROR ? SQL_ERROR : c.rc);
        EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), c.state);
        std::array<unsigned char, 64> read{};
        read.fill(0xAB);
        SQLLEN read_length = -7;
        // Runs after a failed fetch as well: the row is current although its bound column could
        // not be converted, and a bound column can still be read this way.
        EXPECT_EQ(SQLGetData(stmt_, 1, c.c_type, read.data(), c.buffer_length, &read_length), c.rc);
        EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), c.state);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(read.data()), c.data.size()), c.data);
        // For a failed conversion `data` is empty, so this looks at the very first byte and shows
        // that nothing was written.
        EXPECT_EQ(read[c.data.size()], 0xAB) << "written beyond the value";
        EXPECT_EQ(read_length, c.length_or_indicator);
        // Compares the whole arrays, so a difference beyond the expected value is found as well.
        EXPECT_EQ(bound, read);
        EXPECT_EQ(bound_length, read_length);
        // The statement holds the addresses of `bound` and `bound_length`, which end with this
        // iteration, so the binding must go first.
        ASSERT_EQ(SQLFreeStmt(stmt_, SQL_UNBIND), SQL_SUCCESS);
    }
}

// Reads the same 100000 bytes as characters, as UTF-16 and as binary, in pieces that are joined
// again and compared with the original.
TEST_F(GetDataTest, ALongValueComesInPiecesAndIntact) {
    std::string value(100000, ' ');
    for (std::size_t i = 0; i < value.size(); ++i) {
        // The product is taken first, then the remainder: A, H, O and so on through all 26 letters
        // before repeating. A piece of 4095 is no multiple of 26, so neighbouring pieces differ
        // and a misplaced one would be noticed. There is no NUL in the value, which the joining of
        // the text pieces below depends on.
        value[i] = static_cast<char>('A' + i * 7 % 26);
    }
    value[99999] = '\xE9';  // a character of the code page beyond ASCII
    const fake::ResultSet text = OneValue(DBC_SQL_LONGVARCHAR, Cell::Char(value), 100000);
    // Three steps with the same text are used up one per execution, in this order, so the third
    // execution gets the binary column.
    Start({Step(kValueQuery, {{.results = {text}}}), Step(kValueQuery, {{.results = {text}}}),
           Step(kValueQuery,
                {{.results = {OneValue(DBC_SQL_LONGVARBINARY, Cell::Binary(value), 100000)}}})});

    // As characters, 4095 and a NUL a piece.
    ASSERT_EQ(ExecDirect(kValueQuery), SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(stmt_), SQL_SUCCESS);
    std::string read;
    std::array<char, 4096> piece{};
    SQLLEN length = 0;
    SQLRETURN rc;
    int calls = 0;
    while ((rc = SQLGetData(stmt_, 1, SQL_C_CHAR, piece.data(), piece.size(), &length)) !=
           SQL_NO_DATA) {
        // 24 full pieces of 4095 make 98280 and the 25th brings the remaining 1720. The limit also
        // ends the loop, should SQL_NO_DATA not come.
        ASSERT_LE(++calls, 25);
        ASSERT_TRUE(rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) << rc;
        // What remains, before this piece.
        EXPECT_EQ(length, static_cast<SQLLEN>(value.size() - read.size()));
        // Appends up to the NUL, so each piece has to be terminated, also one that fills the
        // buffer.
        read += piece.data();
        // SQL_SUCCESS_WITH_INFO means that more is to come. The piece that completes the value
        // returns SQL_SUCCESS, and only the call after it SQL_NO_DATA.
        EXPECT_EQ(rc == SQL_SUCCESS_WITH_INFO, read.size() < value.size());
    }
    EXPECT_EQ(calls, 25);
    EXPECT_EQ(read, value);

    // As UTF-16 units, an odd buffer length never splits one.
    ASSERT_EQ(ExecDirect(kValueQuery), SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(stmt_), SQL_SUCCESS);
    std::u16string wide;
    std::array<char16_t, 2048> units{};
    // 4095 bytes have room for 2047 whole units, one of them the terminator. The odd byte has to
    // stay unused, or the next piece would start in the middle of a unit.
    while ((rc = SQLGetData(stmt_, 1, SQL_C_WCHAR, units.data(), sizeof units - 1, &length)) !=
           SQL_NO_DATA) {
        ASSERT_TRUE(rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) << rc;
        // Lengths are in bytes for wide characters too, hence twice the number of units left.
        EXPECT_EQ(length, static_cast<SQLLEN>((value.size() - wide.size()) * 2));
        wide += units.data();
    }
    // An ASSERT, because the lines below index up to 99999 and must not run on a shorter string.
    ASSERT_EQ(wide.size(), value.size());
    EXPECT_EQ(wide[0], u'A');
    EXPECT_EQ(wide[99999], u'\u00E9');

    // As bytes, which carry no terminator.
    ASSERT_EQ(ExecDirect(kValueQuery), SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(stmt_), SQL_SUCCESS);
    std::string bytes;
    while ((rc = SQLGetData(stmt_, 1, SQL_C_BINARY, piece.data(), piece.size(), &length)) !=
           SQL_NO_DATA) {
        ASSERT_TRUE(rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) << rc;
        // With no NUL to stop at, the size of a piece comes from the length. That is what remained
        // before the call and can exceed the buffer, so the smaller of the two is taken: 4096 for
        // 24 pieces, then 1696.
        bytes.append(piece.data(),
                     static_cast<std::size_t>(std::min<SQLLEN>(length, SQLLEN{piece.size()})));
    }
    EXPECT_EQ(bytes, value);
}

// Column 2 is read before column 1, so the columns need not be read in order.
TEST_F(GetDataTest, AValueIsDeliveredOnceAndAnotherColumnStartsAfresh) {
    fake::ResultSet result;
    result.columns = {{.name = "A", .sqltype = DBC_SQL_VARCHAR, .length = 10},
                      {.name = "B", .sqltype = DBC_SQL_INTEGER}};
    result.rows = {{.cells = {Cell::Char("abcdefghij"), Cell::Integer(7)}},
                   {.cells = {Cell::Char("klm"), Cell::Integer(8)}}};
    Start({Step(kValueQuery, {{.results = {result}}})});
    ASSERT_EQ(ExecDirect(kValueQuery), SQL_SUCCESS);
    SQLINTEGER number = 0;
    char text[8] = {};
    SQLLEN length = 0;
    EXPECT_EQ(SQLGetData(stmt_, 1, SQL_C_CHAR, text, sizeof text, &length), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "24000") << "no row yet";
    ASSERT_EQ(SQLFetch(stmt_), SQL_SUCCESS);
    ASSERT_EQ(SQLGetData(stmt_, 2, SQL_C_SLONG, &number, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(number, 7);
    // A number is delivered whole in one call, and asking again gives SQL_NO_DATA just as for text
    // that has been read to its end.
    EXPECT_EQ(SQLGetData(stmt_, 2, SQL_C_SLONG, &number, 0, nullptr), SQL_NO_DATA);
    // The buffer is given as 4 bytes, so three characters and a NUL come and the length tells the
    // full 10. The next call goes on at "d": the 7 characters left and their NUL just fill the 8
    // bytes, so nothing is cut.
    ASSERT_EQ(SQLGetData(stmt_, 1, SQL_C_CHAR, text, 4, &length), SQL_SUCCESS_WITH_INFO);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(length, 10);
    ASSERT_EQ(SQLGetData(stmt_, 1, SQL_C_CHAR, text, sizeof text, &length), SQL_SUCCESS);
    EXPECT_STREQ(text, "defghij");
    EXPECT_EQ(length, 7);
    EXPECT_EQ(SQLGetData(stmt_, 1, SQL_C_CHAR, text, sizeof text, &length), SQL_NO_DATA);
    // Column 2 was already delivered, yet the unknown C type is what gets reported: HY003 comes
    // before SQL_NO_DATA.
    EXPECT_EQ(SQLGetData(stmt_, 2, 1234, &number, 0, &length), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "HY003");
    // The columns are numbered from 1 and there are two, so 0 and 3 are the nearest numbers
    // outside.
    for (SQLUSMALLINT column : {SQLUSMALLINT{0}, SQLUSMALLINT{3}}) {
        EXPECT_EQ(SQLGetData(stmt_, column, SQL_C_CHAR, text, sizeof text, &length), SQL_ERROR);
        EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "07009") << column;
    }
    // The next row starts every column afresh.
    ASSERT_EQ(SQLFetch(stmt_), SQL_SUCCESS);
    ASSERT_EQ(SQLGetData(stmt_, 1, SQL_C_CHAR, text, sizeof text, &length), SQL_SUCCESS);
    EXPECT_STREQ(text, "klm");
    EXPECT_EQ(SQLFetch(stmt_), SQL_NO_DATA);
    // The fetch that found no row also took the current one away, so "klm" cannot be read any
    // more.
    EXPECT_EQ(SQLGetData(stmt_, 1, SQL_C_CHAR, text, sizeof text, &length), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "24000") << "past the end";
}

// SQL_ARD_TYPE makes SQLGetData take its C type, precision and scale from the descriptor of the
// bound columns instead of from the call.
TEST_F(GetDataTest, TheArdTypeIsTheBoundTypeAndANullNeedsAnIndicator) {
    fake::ResultSet result;
    result.columns = {{.name = "A", .sqltype = DBC_SQL_DECIMAL, .precision = 7, .scale = 2},
                      {.name = "B", .sqltype = DBC_SQL_INTEGER}};
    result.rows = {{.cells = {Cell::Double(123.45), Cell::Null()}}};
    Open(result);
    SQL_NUMERIC_STRUCT bound{};
    ASSERT_EQ(SQLBindCol(stmt_, 1, SQL_C_NUMERIC, &bound, sizeof bound, nullptr), SQL_SUCCESS);
    SQLHDESC ard = nullptr;
    ASSERT_EQ(SQLGetStmtAttr(stmt_, SQL_ATTR_APP_ROW_DESC, &ard, 0, nullptr), SQL_SUCCESS);
    ASSERT_EQ(SQLSetDescField(ard, 1, SQL_DESC_PRECISION, reinterpret_cast<SQLPOINTER>(7), 0),
              SQL_SUCCESS);
    ASSERT_EQ(SQLSetDescField(ard, 1, SQL_DESC_SCALE, reinterpret_cast<SQLPOINTER>(1), 0),
              SQL_SUCCESS);
    // Set last on purpose: under ODBC, changing a field such as precision or scale unbinds the
    // column, and setting the data pointer binds it again.
    ASSERT_EQ(SQLSetDescField(ard, 1, SQL_DESC_DATA_PTR, &bound, 0), SQL_SUCCESS);
    // Column 2 is NULL but not bound, so the fetch has no need of an indicator and succeeds.
    ASSERT_EQ(SQLFetch(stmt_), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
    SQL_NUMERIC_STRUCT read{};
    ASSERT_EQ(SQLGetData(stmt_, 1, SQL_ARD_TYPE, &read, sizeof read, nullptr), SQL_SUCCESS)
        << States(SQL_HANDLE_STMT, stmt_);
    EXPECT_EQ(read.scale, 1);
    EXPECT_EQ(read.sign, 1);
    // The digits are stored as an integer, low-order byte first. The scale of 1 set in the
    // descriptor replaces the column's 2, and 123.45 is rounded to 123.5, stored as 1235 = 211 +
    // 256 * 4.
    EXPECT_EQ(read.val[0] + 256 * read.val[1], 1235) << "123.45 at scale 1";
    SQLINTEGER number = 5;
    // A NULL can only be told through the indicator, and none is given here, so the call fails
    // with 22002 and the number keeps its 5.
    EXPECT_EQ(SQLGetData(stmt_, 2, SQL_C_SLONG, &number, 0, nullptr), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "22002");
    EXPECT_EQ(number, 5);
}

}  // namespace
