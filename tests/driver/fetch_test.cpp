// Fetching and scrolling over the scripted data source: rowsets bound by
// column and by row, row statuses and counts, every fetch orientation,
// rows that fail, SQLExtendedFetch, SQLSetPos, SQLCloseCursor and the
// counts of a result.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/driver/driver_fixture.h"

namespace {

namespace fake = ks::brisant::fake;
using fake::Cell;
using ks::test::driver::States;
using ks::test::driver::Step;

// Drives an ODBC statement over scripted results in which most rows hold their own row number, so
// the value read back tells which row arrived. The fixture scripts a result, executes the query
// and binds arrays that the statement then writes on later fetches. The scrolling tests hand a
// table of moves to one loop, where a move starts from the position the previous one left, so the
// order of the entries matters. Buffers are filled with marker values before a fetch, which lets a
// test tell an element left alone from one that was written. Tests that need two statements or
// another layout script and bind for themselves.
constexpr const char* kNumbersQuery = "SELECT N FROM T";

// A result of one integer column holding `values` (0 stands for NULL).
fake::ResultSet Numbers(std::vector<int> values) {
    // The designated initializers leave the other fields of the column at their defaults. An empty
    // `values` still gives a result with its column N, so the query yields a cursor that has no
    // rows rather than no cursor.
    fake::ResultSet result;
    result.columns = {{.name = "N", .sqltype = DBC_SQL_INTEGER}};
    for (int value : values) {
        // Because 0 is turned into NULL, a test cannot ask this helper for a real zero:
        // Numbers({7, 0, 9}) makes the rows 7, NULL and 9.
        result.rows.push_back({.cells = {value == 0 ? Cell::Null() : Cell::Integer(value)}});
    }
    return result;
}

// Row n holds the value n, counted from 1, so no row falls into the NULL case of Numbers. A rowset
// whose first number is 4 therefore starts at row 4. With `rows` 0 the loop does not run and the
// result is empty.
fake::ResultSet Counting(int rows) {
    std::vector<int> values;
    for (int n = 1; n <= rows; ++n) {
        values.push_back(n);
    }
    return Numbers(values);
}

// Owns the buffers whose addresses the statement keeps between calls. They are members so that
// they outlive the helper that bound them. They have 12 elements, so a test that leaves them bound
// must keep its rowset at 12 rows or fewer.
class FetchTest : public ks::test::driver::StatementTest {
  protected:
    // Executes the query over `result` with a rowset of `rowset` rows bound
    // by column into numbers_, indicators_, statuses_ and fetched_.
    void Open(fake::ResultSet result, SQLULEN rowset) {
        // The script has to be in place before the query is executed, since the text given here is
        // what the execution is answered for. The ASSERT macros return only from this helper, not
        // from the test that called it.
        Start({Step(kNumbersQuery, {{.results = {std::move(result)}}})});
        ASSERT_EQ(ExecDirect(kNumbersQuery), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
        // Set before the column is bound, though both only need to be in place by the first fetch.
        SetRowset(rowset);
        // Column-wise binding: row k of the rowset goes to numbers_[k] and indicators_[k]. The
        // buffer length is 0 because the size of a SQL_C_SLONG follows from its type.
        ASSERT_EQ(SQLBindCol(stmt_, 1, SQL_C_SLONG, numbers_.data(), 0, indicators_.data()),
                  SQL_SUCCESS);
    }
    void SetRowset(SQLULEN rowset) {
        // The attribute takes the number itself in the pointer argument, not the address of a
        // number. The two attributes after it do take addresses, which the driver writes through
        // on later fetches.
        ASSERT_EQ(
            SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rowset), 0),
            SQL_SUCCESS);
        ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_STATUS_PTR, statuses_.data(), 0), SQL_SUCCESS);
        ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0), SQL_SUCCESS);
    }
    // The markers are values that a successful fetch in these tests does not produce: -7 rather
    // than -1 for the indicators, because SQL_NULL_DATA is -1, and 99 for the statuses, which is
    // no SQL_ROW_ code. Call it right before the fetch to be checked, or results of an earlier
    // fetch may pass for new ones.
    void Clear() {
        numbers_.fill(-1);
        indicators_.fill(-7);
        statuses_.fill(99);
        fetched_ = 99;
    }

    std::array<SQLINTEGER, 12> numbers_{};
    std::array<SQLLEN, 12> indicators_{};
    std::array<SQLUSMALLINT, 12> statuses_{};
    SQLULEN fetched_ = 0;
};

// One scroll and what it must give. `rows` counts the rows that arrive, which may be fewer than
// the rowset size, and `states` is compared with the statement's diagnostics, empty when there are
// none.
struct Move {
    SQLSMALLINT orientation;
    SQLLEN offset;
    SQLRETURN rc;
    int first;  // the number of the rowset's first row; 0: no row
    SQLULEN rows;
    const char* states;
};

// Each move from where the one before left the rowset.
void Play(SQLHSTMT stmt, SQLULEN rowset, const std::vector<Move>& moves,
          std::array<SQLINTEGER, 12>& numbers, std::array<SQLUSMALLINT, 12>& statuses,
          SQLULEN& fetched) {
    int step = 0;
    for (const Move& move : moves) {
        // Adds the step and its arguments to failure messages, since all moves run through the
        // same lines and a line number alone would not tell them apart.
        SCOPED_TRACE("move " + std::to_string(++step) + " orientation " +
                     std::to_string(move.orientation) + " offset " + std::to_string(move.offset));
        // Refilled before each move, so that numbers and statuses left by the previous rowset
        // cannot satisfy the checks below.
        numbers.fill(-1);
        statuses.fill(99);
        fetched = 99;
        EXPECT_EQ(SQLFetchScroll(stmt, move.orientation, move.offset), move.rc);
        EXPECT_EQ(States(SQL_HANDLE_STMT, stmt), move.states);
        // The checks below expect a count of 0 and SQL_ROW_NOROW, which hold for SQL_NO_DATA but
        // not for a refused move: there `fetched` and the statuses keep their 99.
        if (move.rc == SQL_ERROR && move.rows == 0 && std::string(move.states) == "HYC00") {
            continue;  // nothing moved, nothing written
        }
        EXPECT_EQ(fetched, move.rows);
        // Runs over the whole rowset, not only the rows that came. With a rowset of 3 and a move
        // to row 4 of 5, elements 0 and 1 must hold 4 and 5, while element 2 is marked as no row
        // and its number stays -1.
        for (SQLULEN row = 0; row < rowset; ++row) {
            if (row < move.rows) {
                EXPECT_EQ(statuses[row], SQL_ROW_SUCCESS) << row;
                EXPECT_EQ(numbers[row], move.first + static_cast<int>(row)) << row;
            } else {
                EXPECT_EQ(statuses[row], SQL_ROW_NOROW) << row;
                EXPECT_EQ(numbers[row], -1) << row;
            }
        }
    }
}

// Steps go by the rowset's first row. The second rowset starts at 1 + 3 = 4 and holds two rows;
// from after the end, PRIOR goes to the last full rowset, at 5 - 3 + 1 = 3. PRIOR from row 2 would
// start at -1, so it is moved to row 1 with 01S06, while PRIOR from row 1 leaves the result.
// RELATIVE -2 from row 2 is likewise moved to row 1, but -5 from row 4 reaches back further than
// one rowset and gives no data.
TEST_F(FetchTest, ScrollingARowsetOfThreeOverFiveRows) {
    Open(Counting(5), 3);
    Play(stmt_, 3,
         {
             {SQL_FETCH_NEXT, 0, SQL_SUCCESS, 1, 3, ""},
             {SQL_FETCH_NEXT, 0, SQL_SUCCESS, 4, 2, ""},
             {SQL_FETCH_NEXT, 0, SQL_NO_DATA, 0, 0, ""},
             {SQL_FETCH_PRIOR, 0, SQL_SUCCESS, 3, 3, ""},
             {SQL_FETCH_FIRST, 0, SQL_SUCCESS, 1, 3, ""},
             {SQL_FETCH_ABSOLUTE, 2, SQL_SUCCESS, 2, 3, ""},
             {SQL_FETCH_PRIOR, 0, SQL_SUCCESS_WITH_INFO, 1, 3, "01S06"},
             {SQL_FETCH_PRIOR, 0, SQL_NO_DATA, 0, 0, ""},
             {SQL_FETCH_NEXT, 0, SQL_SUCCESS, 1, 3, ""},
             {SQL_FETCH_RELATIVE, 2, SQL_SUCCESS, 3, 3, ""},
             {SQL_FETCH_RELATIVE, -1, SQL_SUCCESS, 2, 3, ""},
             {SQL_FETCH_RELATIVE, 0, SQL_SUCCESS, 2, 3, ""},
             {SQL_FETCH_RELATIVE, -1, SQL_SUCCESS, 1, 3, ""},
             {SQL_FETCH_RELATIVE, -1, SQL_NO_DATA, 0, 0, ""},
             {SQL_FETCH_RELATIVE, 2, SQL_SUCCESS, 2, 3, ""},
             {SQL_FETCH_RELATIVE, -2, SQL_SUCCESS_WITH_INFO, 1, 3, "01S06"},
             {SQL_FETCH_RELATIVE, 3, SQL_SUCCESS, 4, 2, ""},
             {SQL_FETCH_RELATIVE, -5, SQL_NO_DATA, 0, 0, ""},
             // From before the first row a relative move is an absolute one.
             {SQL_FETCH_RELATIVE, 9, SQL_NO_DATA, 0, 0, ""},
             {SQL_FETCH_ABSOLUTE, 0, SQL_NO_DATA, 0, 0, ""},
             {SQL_FETCH_RELATIVE, 4, SQL_SUCCESS, 4, 2, ""},
         },
         numbers_, statuses_, fetched_);
}

// A negative absolute offset counts from the end: over five rows, -2 starts at 5 + 1 - 2 = 4. An
// offset past the last row leaves the cursor after the end, which the PRIOR that follows shows by
// coming to row 3. LAST also starts at row 3, giving a full rowset where ABSOLUTE 5 gives a single
// row. The refused orientations stand at the end of the table.
TEST_F(FetchTest, AbsoluteLastAndUnsupportedMoves) {
    Open(Counting(5), 3);
    Play(stmt_, 3,
         {
             {SQL_FETCH_ABSOLUTE, -1, SQL_SUCCESS, 5, 1, ""},
             {SQL_FETCH_ABSOLUTE, -2, SQL_SUCCESS, 4, 2, ""},
             {SQL_FETCH_ABSOLUTE, 0, SQL_NO_DATA, 0, 0, ""},
             // Before the first row: the next fetch starts at row 1.
             {SQL_FETCH_NEXT, 0, SQL_SUCCESS, 1, 3, ""},
             {SQL_FETCH_ABSOLUTE, -5, SQL_SUCCESS, 1, 3, ""},
             {SQL_FETCH_ABSOLUTE, -6, SQL_SUCCESS_WITH_INFO, 1, 3, "01S06"},
             {SQL_FETCH_ABSOLUTE, -7, SQL_NO_DATA, 0, 0, ""},
             {SQL_FETCH_ABSOLUTE, 5, SQL_SUCCESS, 5, 1, ""},
             {SQL_FETCH_ABSOLUTE, 6, SQL_NO_DATA, 0, 0, ""},
             {SQL_FETCH_ABSOLUTE, 7, SQL_NO_DATA, 0, 0, ""},
             {SQL_FETCH_PRIOR, 0, SQL_SUCCESS, 3, 3, ""},
             {SQL_FETCH_LAST, 0, SQL_SUCCESS, 3, 3, ""},
             {SQL_FETCH_BOOKMARK, 0, SQL_ERROR, 0, 0, "HYC00"},
             {7, 0, SQL_ERROR, 0, 0, "HYC00"},
         },
         numbers_, statuses_, fetched_);
}

// The start of the last rowset would be 4 - 10 + 1 = -5. It is set to row 1 and, unlike a PRIOR
// that overlaps the start, reports no 01S06. The NEXT after it would begin at row 11 and so finds
// nothing.
TEST_F(FetchTest, LastWithARowsetLargerThanTheResult) {
    Open(Counting(4), 10);
    Play(stmt_, 10,
         {
             {SQL_FETCH_LAST, 0, SQL_SUCCESS, 1, 4, ""},
             {SQL_FETCH_NEXT, 0, SQL_NO_DATA, 0, 0, ""},
             {SQL_FETCH_FIRST, 0, SQL_SUCCESS, 1, 4, ""},
         },
         numbers_, statuses_, fetched_);
}

// The query has a cursor but no rows, so the moves end in SQL_NO_DATA, with the count written as 0
// and both statuses as SQL_ROW_NOROW. The move to ABSOLUTE -1 still leaves its 01S06 behind, so a
// diagnostic can accompany SQL_NO_DATA.
TEST_F(FetchTest, AnEmptyResultHasNoData) {
    Open(Counting(0), 2);
    Play(stmt_, 2,
         {
             {SQL_FETCH_NEXT, 0, SQL_NO_DATA, 0, 0, ""},
             {SQL_FETCH_LAST, 0, SQL_NO_DATA, 0, 0, ""},
             // The first rowset, where no row is.
             {SQL_FETCH_ABSOLUTE, -1, SQL_NO_DATA, 0, 0, "01S06"},
             {SQL_FETCH_PRIOR, 0, SQL_NO_DATA, 0, 0, ""},
         },
         numbers_, statuses_, fetched_);
}

// Uses SQLFetch, which moves like SQL_FETCH_NEXT: rows 1 to 3, then 4 and 5, then none.
TEST_F(FetchTest, FetchGoesOnAfterTheRowsetAndEndsWithNoData) {
    Open(Counting(5), 3);
    Clear();
    ASSERT_EQ(SQLFetch(stmt_), SQL_SUCCESS);
    EXPECT_EQ(fetched_, 3u);
    Clear();
    ASSERT_EQ(SQLFetch(stmt_), SQL_SUCCESS);
    EXPECT_EQ(fetched_, 2u);
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas in the lists would otherwise split the macro's arguments.
    EXPECT_EQ((std::vector<SQLINTEGER>{numbers_[0], numbers_[1], numbers_[2]}),
              (std::vector<SQLINTEGER>{4, 5, -1}));
    EXPECT_EQ((std::vector<SQLUSMALLINT>{statuses_[0], statuses_[1], statuses_[2]}),
              (std::vector<SQLUSMALLINT>{SQL_ROW_SUCCESS, SQL_ROW_SUCCESS, SQL_ROW_NOROW}));
    // The length of each value went to its own 8-byte element.
    EXPECT_EQ(indicators_[0], 4);
    EXPECT_EQ(indicators_[1], 4);
    // There was no third row, so its indicator keeps the marker just as its number does.
    EXPECT_EQ(indicators_[2], -7);
    // SQLGetData reads the last row of the rowset, though the rows ended.
    SQLINTEGER last = 0;
    ASSERT_EQ(SQLGetData(stmt_, 1, SQL_C_SLONG, &last, 0, nullptr), SQL_SUCCESS)
        << States(SQL_HANDLE_STMT, stmt_);
    EXPECT_EQ(last, 5);
    Clear();
    // Even a fetch that finds nothing writes the count and all three statuses. An application that
    // looks only at its arrays is then not misled by those of the rowset before.
    EXPECT_EQ(SQLFetch(stmt_), SQL_NO_DATA);
    EXPECT_EQ(fetched_, 0u);
    EXPECT_EQ((std::vector<SQLUSMALLINT>{statuses_[0], statuses_[1], statuses_[2]}),
              (std::vector<SQLUSMALLINT>(3, SQL_ROW_NOROW)));
}

// The 0 in the list makes the middle row NULL. First it is fetched with an indicator bound, then
// the same rows are fetched again without one.
TEST_F(FetchTest, NullsGoToTheirOwnIndicatorAndLeaveTheDataAlone) {
    Open(Numbers({7, 0, 9}), 3);
    Clear();
    ASSERT_EQ(SQLFetch(stmt_), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
    EXPECT_EQ(numbers_[0], 7);
    // A NULL is told by the indicator alone; the data element is not cleared, so its old content
    // must not be taken for a value.
    EXPECT_EQ(numbers_[1], -1);
    EXPECT_EQ(numbers_[2], 9);
    EXPECT_EQ(indicators_[1], SQL_NULL_DATA);
    // Without an indicator a NULL fails its row; the others come.
    ASSERT_EQ(SQLFetchScroll(stmt_, SQL_FETCH_FIRST, 0), SQL_SUCCESS);
    // Rebinding the column replaces both addresses, and the null last argument drops the
    // indicator. The new binding is used by the next fetch, which goes back to row 1 to meet the
    // NULL again.
    ASSERT_EQ(SQLBindCol(stmt_, 1, SQL_C_SLONG, numbers_.data(), 0, nullptr), SQL_SUCCESS);
    Clear();
    ASSERT_EQ(SQLFetchScroll(stmt_, SQL_FETCH_FIRST, 0), SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "22002");
    EXPECT_EQ((std::vector<SQLUSMALLINT>{statuses_[0], statuses_[1], statuses_[2]}),
              (std::vector<SQLUSMALLINT>{SQL_ROW_SUCCESS, SQL_ROW_ERROR, SQL_ROW_SUCCESS}));
    // The count takes in the row that failed. How many rows succeeded has to be read from the
    // statuses.
    EXPECT_EQ(fetched_, 3u);
}

// The rowset ends with the rows: a rowset size far beyond them costs
// nothing where no status array is bound.
TEST_F(FetchTest, AVastRowsetEndsWithTheRows) {
    // Opened with a rowset of 1 only to get a cursor; the vast size is set once the arrays it
    // would overrun are detached.
    Open(Counting(2), 1);
    // Unbinding drops the column bindings but not the statement attributes, so the status pointer
    // is reset on its own. That has to come before the fetch: elements beyond the rows are marked
    // SQL_ROW_NOROW, and for 2 to the power of 40 rows that would run far past the 12 elements of
    // statuses_.
    ASSERT_EQ(SQLFreeStmt(stmt_, SQL_UNBIND), SQL_SUCCESS);
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0), SQL_SUCCESS);
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE,
                             reinterpret_cast<SQLPOINTER>(SQLULEN{1} << 40), 0),
              SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(stmt_), SQL_SUCCESS);
    // The pointer to the count is still set from Open, and the count is of the rows that exist,
    // not of the size asked for.
    EXPECT_EQ(fetched_, 2u);
    EXPECT_EQ(SQLFetch(stmt_), SQL_NO_DATA);
}

// With row-wise binding, row r of a column goes to the bound address + bind offset + r * bind
// type. The first half checks this sum in raw bytes, the second in an array of structs. Open is
// not used, because it scripts a single statement and binds by column.
TEST_F(FetchTest, RowWiseBindingStepsByTheBindTypeFromTheBindOffset) {
    fake::ResultSet named;
    named.columns = {{.name = "N", .sqltype = DBC_SQL_INTEGER},
                     {.name = "T", .sqltype = DBC_SQL_VARCHAR, .length = 8}};
    named.rows = {{.cells = {Cell::Integer(1), Cell::Char("one")}},
                  {.cells = {Cell::Null(), Cell::Char("seventy")}}};
    Start({Step(kNumbersQuery, {{.results = {Counting(3)}}}),
           Step("SELECT N, T FROM T", {{.results = {named}}})});
    ASSERT_EQ(ExecDirect(kNumbersQuery), SQL_SUCCESS);
    SetRowset(3);
    // Rows of 100 bytes, every address moved by 8.
    std::vector<unsigned char> rows(400, 0xAB);
    // The statement is given the address of this variable, not its value. It must stay alive while
    // fetches run, and changing it moves the buffers without binding them again, as the second
    // half does.
    SQLLEN offset = 8;
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(100), 0),
              SQL_SUCCESS);
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_BIND_OFFSET_PTR, &offset, 0), SQL_SUCCESS);
    ASSERT_EQ(SQLBindCol(stmt_, 1, SQL_C_SLONG, rows.data(), 0, nullptr), SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(stmt_), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
    for (int row = 0; row < 3; ++row) {
        SQLINTEGER number = 0;
        // The integers land at bytes 8, 108 and 208. They are copied out with memcpy because an
        // address in a byte vector is not to be read through an integer pointer.
        std::memcpy(&number, rows.data() + 8 + row * 100, sizeof number);
        EXPECT_EQ(number, row + 1);
    }
    // The bytes before the offset keep their fill, so the offset was applied to the first row too.
    EXPECT_EQ(rows[0], 0xAB);
    EXPECT_EQ(rows[108 + 4], 0xAB) << "nothing beyond the integer";
    EXPECT_EQ(rows[399], 0xAB);

    // A row of the application's own: a number, a text and their lengths.
    struct Row {
        SQLINTEGER number;
        SQLLEN number_length;
        char text[6];
        SQLLEN text_length;
    };
    ASSERT_EQ(ExecDirect("SELECT N, T FROM T"), SQL_SUCCESS);
    Row own[3] = {};
    // One whole struct of offset sends row 0 to own[1] and row 1 to own[2]. That is why the array
    // has three elements for a rowset of two.
    offset = sizeof(Row);  // the first is left alone
    // sizeof includes the padding between and after the members, so stepping by it meets the same
    // member in the next element. A sum of the member sizes would not.
    ASSERT_EQ(
        SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(sizeof(Row)), 0),
        SQL_SUCCESS);
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(2), 0),
              SQL_SUCCESS);
    // Value and length are both bound at own[0], and both addresses are moved by the offset and
    // the row step.
    ASSERT_EQ(SQLBindCol(stmt_, 1, SQL_C_SLONG, &own[0].number, 0, &own[0].number_length),
              SQL_SUCCESS);
    ASSERT_EQ(
        SQLBindCol(stmt_, 2, SQL_C_CHAR, own[0].text, sizeof own[0].text, &own[0].text_length),
        SQL_SUCCESS);
    // "seventy" needs 8 bytes with its NUL and the member has 6, so it is cut to "seven" while its
    // length is still given as 7. The cut makes the fetch SQL_SUCCESS_WITH_INFO, and the statuses
    // tell that it was the second row.
    ASSERT_EQ(SQLFetch(stmt_), SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "01004");
    // The array began zeroed, so 0 here shows that nothing was written to the first element.
    EXPECT_EQ(own[0].number_length, 0);
    EXPECT_EQ(own[1].number, 1);
    EXPECT_EQ(own[1].number_length, 4);
    EXPECT_STREQ(own[1].text, "one");
    EXPECT_EQ(own[1].text_length, 3);
    EXPECT_EQ(own[2].number_length, SQL_NULL_DATA);
    EXPECT_STREQ(own[2].text, "seven");
    EXPECT_EQ(own[2].text_length, 7);
    EXPECT_EQ((std::vector<SQLUSMALLINT>{statuses_[0], statuses_[1]}),
              (std::vector<SQLUSMALLINT>{SQL_ROW_SUCCESS, SQL_ROW_SUCCESS_WITH_INFO}));
}

// With SQL_RD_OFF the cursor moves and reports its rows, but the bound buffers keep the markers
// set by Clear.
TEST_F(FetchTest, WithoutRetrievingDataOnlyTheStatusesAreWritten) {
    Open(Counting(2), 2);
    ASSERT_EQ(
        SQLSetStmtAttr(stmt_, SQL_ATTR_RETRIEVE_DATA, reinterpret_cast<SQLPOINTER>(SQL_RD_OFF), 0),
        SQL_SUCCESS);
    Clear();
    ASSERT_EQ(SQLFetch(stmt_), SQL_SUCCESS);
    EXPECT_EQ(fetched_, 2u);
    EXPECT_EQ(statuses_[0], SQL_ROW_SUCCESS);
    EXPECT_EQ(statuses_[1], SQL_ROW_SUCCESS);
    EXPECT_EQ(numbers_[0], -1);
    EXPECT_EQ(indicators_[0], -7);
}

TEST_F(FetchTest, ARowThatFailsIsMarkedAndTheOthersCome) {
    fake::ResultSet result = Counting(3);
    // Attaches a diagnostic to the second row, so the data source fails that row while it delivers
    // the rows around it.
    result.rows[1].diagnostics = {{"HY000", "Record locked", 107}};
    // 300 does not fit a signed byte.
    fake::ResultSet bytes = Numbers({1, 300});
    Start({Step(kNumbersQuery, {{.results = {result}}}),
           Step("SELECT B FROM T", {{.results = {bytes}}})});
    ASSERT_EQ(ExecDirect(kNumbersQuery), SQL_SUCCESS);
    SetRowset(3);
    ASSERT_EQ(SQLBindCol(stmt_, 1, SQL_C_SLONG, numbers_.data(), 0, indicators_.data()),
              SQL_SUCCESS);
    Clear();
    EXPECT_EQ(SQLFetch(stmt_), SQL_SUCCESS_WITH_INFO);
    const auto records = ks::test::driver::Diagnostics(SQL_HANDLE_STMT, stmt_);
    // One failing row leaves one record, carrying the state, native code and text of the scripted
    // diagnostic.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, "HY000");
    EXPECT_EQ(records[0].native, 107);
    EXPECT_NE(records[0].text.find("Record locked"), std::string::npos);
    // Looks for the prefix run into itself, which would appear if a layer added it to a message
    // that already had it.
    EXPECT_EQ(records[0].text.find("[KESTRUM][Brisant][KESTRUM]"), std::string::npos)
        << "prefixes once: " << records[0].text;
    EXPECT_EQ((std::vector<SQLUSMALLINT>{statuses_[0], statuses_[1], statuses_[2]}),
              (std::vector<SQLUSMALLINT>{SQL_ROW_SUCCESS, SQL_ROW_ERROR, SQL_ROW_SUCCESS}));
    EXPECT_EQ(fetched_, 3u);
    EXPECT_EQ(numbers_[2], 3);

    // The rowset size of 3 and the status and count pointers are still in force for this second
    // query, whose result has only two rows.
    ASSERT_EQ(ExecDirect("SELECT B FROM T"), SQL_SUCCESS);
    signed char small[3] = {0, 0, 0};
    ASSERT_EQ(SQLBindCol(stmt_, 1, SQL_C_STINYINT, small, 0, indicators_.data()), SQL_SUCCESS);
    Clear();
    EXPECT_EQ(SQLFetch(stmt_), SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "22003");
    EXPECT_EQ(small[0], 1);
    // 300 is 256 + 44, so a plain narrowing would have stored 44. The element keeps its 0, and the
    // first row's value makes the fetch a partial success rather than an error.
    EXPECT_EQ(small[1], 0) << "never the low-order byte";
    EXPECT_EQ(statuses_[1], SQL_ROW_ERROR);
    // A rowset in which no row succeeds is an error.
    ASSERT_EQ(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0),
              SQL_SUCCESS);
    // With a rowset of one row, row 2 is the only one fetched, so the same conversion failure now
    // decides the return code of the whole call.
    ASSERT_EQ(SQLFetchScroll(stmt_, SQL_FETCH_ABSOLUTE, 2), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "22003");
    EXPECT_EQ(statuses_[0], SQL_ROW_ERROR);
}

// Moving forward works on such a cursor. Only the scroll back to the first row is refused, with
// HY106, and the refusal comes at the fetch, not when the query is executed.
TEST_F(FetchTest, AResultThatCannotScrollRefusesTheMove) {
    fake::ResultSet result = Counting(3);
    result.scrollable = false;
    Open(result, 1);
    ASSERT_EQ(SQLFetch(stmt_), SQL_SUCCESS);
    EXPECT_EQ(SQLFetchScroll(stmt_, SQL_FETCH_FIRST, 0), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "HY106");
}

// The last rowset of 2 over 3 rows starts at 3 - 2 + 1 = 2. The count and statuses go to the
// arguments of the call, while the column still goes to the buffer bound in Open.
TEST_F(FetchTest, ExtendedFetchLendsItsCountAndStatusesForOneCall) {
    Open(Counting(3), 2);
    SQLULEN count = 99;
    SQLUSMALLINT lent[2] = {99, 99};
    ASSERT_EQ(SQLExtendedFetch(stmt_, SQL_FETCH_LAST, 0, &count, lent), SQL_SUCCESS);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(lent[0], SQL_ROW_SUCCESS);
    EXPECT_EQ(numbers_[0], 2);
    ASSERT_EQ(SQLExtendedFetch(stmt_, SQL_FETCH_NEXT, 0, &count, lent), SQL_NO_DATA);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(lent[0], SQL_ROW_NOROW);
    // Taken back: a later fetch leaves them alone.
    count = 42;
    // This fetch finds rows, so it would write 2 and SQL_ROW_SUCCESS if it still used the
    // arguments. The 42 and the old SQL_ROW_NOROW show that it does not.
    ASSERT_EQ(SQLFetchScroll(stmt_, SQL_FETCH_FIRST, 0), SQL_SUCCESS);
    EXPECT_EQ(count, 42u);
    EXPECT_EQ(lent[0], SQL_ROW_NOROW);
}

// Every row of a rowset can be made current, on a cursor that scrolls and
// on one that only goes forward (which cannot go back to read a row again),
// and the next fetch goes on after the rowset.
class SetPosTest : public FetchTest, public ::testing::WithParamInterface<bool> {};

// Runs once for each kind of cursor. In the first rowset the position within the rowset equals the
// row's value, which the loop relies on.
TEST_P(SetPosTest, ReachesEveryRowOfTheRowset) {
    fake::ResultSet result = Counting(5);
    result.scrollable = GetParam();
    Open(std::move(result), 3);
    ASSERT_EQ(SQLFetch(stmt_), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
    // The order goes to the last row, back, forward and back again. Row 1 is read twice, which
    // works only because positioning makes its column readable from the start once more.
    for (SQLSETPOSIROW row :
         {SQLSETPOSIROW{3}, SQLSETPOSIROW{1}, SQLSETPOSIROW{2}, SQLSETPOSIROW{1}}) {
        SQLINTEGER number = 0;
        ASSERT_EQ(SQLSetPos(stmt_, row, SQL_POSITION, SQL_LOCK_NO_CHANGE), SQL_SUCCESS)
            << row << " " << States(SQL_HANDLE_STMT, stmt_);
        ASSERT_EQ(SQLGetData(stmt_, 1, SQL_C_SLONG, &number, 0, nullptr), SQL_SUCCESS);
        EXPECT_EQ(number, static_cast<SQLINTEGER>(row));
    }
    // The current row is row 1 at this point, yet the fetch brings 4 and 5: it steps from the
    // rowset, not from the current row.
    ASSERT_EQ(SQLFetch(stmt_), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
    EXPECT_EQ(numbers_[0], 4);
    EXPECT_EQ(numbers_[1], 5);
    ASSERT_EQ(SQLSetPos(stmt_, 2, SQL_POSITION, SQL_LOCK_NO_CHANGE), SQL_SUCCESS);
    SQLINTEGER number = 0;
    ASSERT_EQ(SQLGetData(stmt_, 1, SQL_C_SLONG, &number, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(number, 5);
    // The size asked for is 3 but only two rows came, and the rows that came set the limit.
    EXPECT_EQ(SQLSetPos(stmt_, 3, SQL_POSITION, SQL_LOCK_NO_CHANGE), SQL_ERROR)
        << "the rowset ended before its third row";
}

INSTANTIATE_TEST_SUITE_P(Cursors, SetPosTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param_info) {
                             // Names the two runs in test output. Google Test accepts only
                             // letters, digits and underscores in such a name, and it must be
                             // unique within the suite.
                             return std::string(param_info.param ? "Scrollable" : "ForwardOnly");
                         });

TEST_F(FetchTest, SetPosPositionsWithinTheRowsetAndChangesNothing) {
    Open(Counting(5), 3);
    SQLINTEGER number = 0;
    // Before the first fetch there is no rowset to position in, hence 24000 rather than a
    // complaint about the row number.
    EXPECT_EQ(SQLSetPos(stmt_, 1, SQL_POSITION, SQL_LOCK_NO_CHANGE), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "24000");
    ASSERT_EQ(SQLFetch(stmt_), SQL_SUCCESS);
    ASSERT_EQ(SQLGetData(stmt_, 1, SQL_C_SLONG, &number, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(number, 3) << "the last row of the rowset";
    ASSERT_EQ(SQLSetPos(stmt_, 2, SQL_POSITION, SQL_LOCK_NO_CHANGE), SQL_SUCCESS)
        << States(SQL_HANDLE_STMT, stmt_);
    ASSERT_EQ(SQLGetData(stmt_, 1, SQL_C_SLONG, &number, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(number, 2);
    // The element type is spelled out because the SQL_ constants are plain ints, and SQLSetPos
    // takes an SQLUSMALLINT.
    for (SQLUSMALLINT operation :
         std::initializer_list<SQLUSMALLINT>{SQL_REFRESH, SQL_UPDATE, SQL_DELETE, SQL_ADD}) {
        EXPECT_EQ(SQLSetPos(stmt_, 1, operation, SQL_LOCK_NO_CHANGE), SQL_ERROR) << operation;
        EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "HYC00");
    }
    EXPECT_EQ(SQLSetPos(stmt_, 1, SQL_POSITION, SQL_LOCK_EXCLUSIVE), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "HYC00");
    // Positions run from 1 to the rowset's 3 rows, so 0 and 4 lie just outside on either side.
    for (SQLSETPOSIROW row : {SQLSETPOSIROW{0}, SQLSETPOSIROW{4}}) {
        EXPECT_EQ(SQLSetPos(stmt_, row, SQL_POSITION, SQL_LOCK_NO_CHANGE), SQL_ERROR) << row;
        EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "HY107");
    }
    // The next rowset follows the one positioned in.
    numbers_.fill(-1);
    // The refused calls above did not move the cursor: the fetch still goes on at row 4.
    ASSERT_EQ(SQLFetch(stmt_), SQL_SUCCESS);
    EXPECT_EQ(numbers_[0], 4);
    EXPECT_EQ(numbers_[1], 5);
    // A row the rowset does not reach.
    EXPECT_EQ(SQLSetPos(stmt_, 3, SQL_POSITION, SQL_LOCK_NO_CHANGE), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "HY107");
}

// The statements run in the opposite order to the script, so a step is matched by its text and not
// by its place.
TEST_F(FetchTest, CountsOfTheResultAndClosingTheCursor) {
    fake::ResultSet changed;
    changed.row_count = 5000000;
    Start({Step(kNumbersQuery, {{.results = {Counting(2)}}}),
           Step("DELETE FROM T", {{.results = {changed}}})});
    SQLSMALLINT columns = -1;
    SQLLEN rows = -1;
    ASSERT_EQ(ExecDirect("DELETE FROM T"), SQL_SUCCESS);
    ASSERT_EQ(SQLRowCount(stmt_, &rows), SQL_SUCCESS);
    // `rows` began as -1, with all its bits set. A driver that wrote only four of the eight bytes
    // would leave the upper half set, and the number would not be 5000000.
    EXPECT_EQ(rows, 5000000) << "the whole width written";
    ASSERT_EQ(SQLNumResultCols(stmt_, &columns), SQL_SUCCESS);
    // A statement that changes rows has no columns, which is how an application tells it from a
    // query.
    EXPECT_EQ(columns, 0);
    ASSERT_EQ(ExecDirect(kNumbersQuery), SQL_SUCCESS);
    ASSERT_EQ(SQLNumResultCols(stmt_, &columns), SQL_SUCCESS);
    EXPECT_EQ(columns, 1);
    // A null pointer for the count is accepted and the call still succeeds.
    EXPECT_EQ(SQLRowCount(stmt_, nullptr), SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(stmt_), SQL_SUCCESS);
    ASSERT_EQ(SQLCloseCursor(stmt_), SQL_SUCCESS);
    SQLINTEGER number = 0;
    // Closing discards the row that was fetched, so reading it gives 24000, as does the fetch
    // further below. The second close in between succeeds and changes nothing about that.
    EXPECT_EQ(SQLGetData(stmt_, 1, SQL_C_SLONG, &number, 0, nullptr), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "24000");
    EXPECT_EQ(SQLCloseCursor(stmt_), SQL_SUCCESS) << "closing a closed cursor";
    EXPECT_EQ(SQLFetch(stmt_), SQL_ERROR);
    EXPECT_EQ(States(SQL_HANDLE_STMT, stmt_), "24000");
}

}  // namespace
