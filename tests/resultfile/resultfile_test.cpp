// Result rows and scrolling: rows come from the query once, the result file
// gives them back when the cursor moves over rows already read.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/execution/resultfile.h"
#include "lib/sql/execution/resultrows.h"
#include "tests/execution/execution_fixture.h"
#include "tests/support/queue_records.h"

namespace ks::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A table of three rows (1 "a", 2 "b", 3 "c"). Rows read from the table
// after "Touch" carry the text "new"; rows from the result file keep theirs.
class ResultRows : public EngineTest {
  protected:
    // Drives a cursor over a small table with fetches and moves, and checks the position, the
    // number of rows read, the end flag and the messages after them. Query opens the cursor, Fetch
    // and Position act on its result and pass their codes through Clean, and Touch changes the
    // table in between, so that the text of a row tells where it was read from. The last two tests
    // need no query: they write row images into a result file themselves and read them back.
    void SetUp() override {
        EngineTest::SetUp();
        Table("CREATE TABLE T (N INTEGER, TEXT CHAR(4))",
              {"INSERT INTO T VALUES (1, 'a')", "INSERT INTO T VALUES (2, 'b')",
               "INSERT INTO T VALUES (3, 'c')"});
    }
    // The option texts are joined without a separator, so a caller that gives both has to begin
    // `more` with one. The ASSERTs leave this function, not the test.
    void Query(const std::string& text = "SELECT N, TEXT FROM T", bool scrollable = false,
               const std::string& more = "") {
        // Closes the old cursor before the new one opens; the assignment alone would destroy it
        // after Open had run.
        cursor_.reset();
        cursor_ = Open(text, std::string(scrollable ? "Scrollable=Yes" : "") + more);
        ASSERT_NE(cursor_->unit(), nullptr) << Dump();
        ASSERT_NE(result(), nullptr);
    }
    // The expected "3" is the count of updated rows: every row of the table changes.
    void Touch() { ASSERT_EQ(Run("UPDATE T SET TEXT = 'new'"), Rows({{"3"}})); }
    SQLRESULT_S* result() const { return cursor_->result(); }
    DBCRETURN Fetch() { return Clean(SQLFetchRowS(queue_, cursor_->unit()->hrununit, result())); }
    DBCRETURN Position(long n) {
        return Clean(SQLSetCursorPositionS(queue_, cursor_->unit()->hrununit, result(), n));
    }
    // Hands the code on unchanged after moving the messages to `messages_` and clearing both codes
    // from the queue, so that the next call starts without the outcome of this one.
    DBCRETURN Clean(DBCRETURN code) {
        messages_ = DrainQueue(queue_);
        DBCResetMsgCodeS(queue_, DBC_NO_DATA);
        DBCResetMsgCodeS(queue_, DBC_ERROR);
        return code;
    }
    // The current row as "number:text".
    std::string Current() const {
        const Row row = CurrentRow(*result());
        // "none" stands for a current row that does not have exactly two values.
        return row.size() == 2 ? row[0] + ":" + row[1] : "none";
    }
    void TearDown() override {
        // The cursor has to go before the base fixture takes down what it was opened on.
        cursor_.reset();
        EngineTest::TearDown();
    }

    std::unique_ptr<Cursor> cursor_;
    // Replaced by every Fetch and Position, so it holds the messages of the last one.
    std::vector<QueueRecord> messages_;
};

TEST_F(ResultRows, ForwardFetchEndsOnceAndStaysEnded) {
    Query();
    EXPECT_EQ(result()->state, SQL_RESULT_EXECUTED);
    for (int row = 1; row <= 3; ++row) {
        ASSERT_EQ(Fetch(), DBC_SUCCESS);
        EXPECT_EQ(result()->position, row);
        EXPECT_EQ(result()->state, SQL_RESULT_FETCHED);
    }
    EXPECT_EQ(Current(), "3:c");
    // The end is noticed by the fetch after the last row, not by the one that reads row 3.
    EXPECT_EQ(Fetch(), DBC_NO_DATA);
    EXPECT_TRUE(result()->complete);
    // A changed table must not bring an ended result back to life.
    Touch();
    EXPECT_EQ(Fetch(), DBC_NO_DATA);
    EXPECT_EQ(result()->rowcount, 3);
}

TEST_F(ResultRows, NoResultOrRowCountIsInvalidCursorState) {
    // This call does not pass through Clean, so the queue is drained and reset by hand.
    EXPECT_EQ(SQLFetchRowS(queue_, nullptr, nullptr), DBC_ERROR);
    auto records = DrainQueue(queue_);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, "24000");
    EXPECT_THAT(records[0].text, HasSubstr("Invalid cursor state"));
    DBCResetMsgCodeS(queue_, DBC_ERROR);
    // A DELETE gives a row count instead of rows, and fetching from it fails with the same state.
    Query("DELETE FROM T WHERE N = 2");
    EXPECT_EQ(result()->type, SQL_RESULT_ROWCOUNT);
    EXPECT_EQ(Fetch(), DBC_ERROR);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].state, "24000");
}

TEST_F(ResultRows, MaxRowsEndsWithoutCompleting) {
    Query("SELECT N, TEXT FROM T", false, "MaxRows=2");
    EXPECT_EQ(result()->max_rows, 2);
    EXPECT_EQ(Fetch(), DBC_SUCCESS);
    EXPECT_EQ(Fetch(), DBC_SUCCESS);
    EXPECT_EQ(Fetch(), DBC_NO_DATA);
    // The limit stopped the fetch and not the end of the query, so the result does not count as
    // complete although the code is the same.
    EXPECT_FALSE(result()->complete);
    EXPECT_EQ(result()->rowcount, 2);
}

TEST_F(ResultRows, BackToTheStartReadsTheFileNotTheTable) {
    Query("SELECT N, TEXT FROM T", true);
    ASSERT_NE(result()->file, nullptr);
    ASSERT_EQ(Fetch(), DBC_SUCCESS);
    ASSERT_EQ(Fetch(), DBC_SUCCESS);
    Touch();
    // Position 0 lies before the first row, so the next fetch gives row 1.
    ASSERT_EQ(Position(0), DBC_SUCCESS);
    ASSERT_EQ(Fetch(), DBC_SUCCESS);
    EXPECT_EQ(Current(), "1:a");
    ASSERT_EQ(Fetch(), DBC_SUCCESS);
    EXPECT_EQ(Current(), "2:b");
    ASSERT_EQ(Fetch(), DBC_SUCCESS);  // row 3 is new: from the table
    EXPECT_EQ(Current(), "3:new");
}

TEST_F(ResultRows, PositionCases) {
    struct Case {
        long fetched_before;  // rows fetched before positioning
        // Counts from 1, with 0 before the first row; -1 is the last row.
        long position;
        DBCRETURN code;
        long position_after;
        bool complete_after;
        // Moving back does not lower it: three rows fetched and then position 0 still gives 3.
        long read_after;  // rows read from the table
    };
    // Position 5 reads all three rows looking for the fifth, stays on the last and marks the
    // result complete. Position 3 after one fetch reads rows 2 and 3 but never meets the end, so
    // complete stays false.
    const Case cases[] = {
        {0, -1, DBC_SUCCESS, 3, true, 3},  // last row of an unread result
        {2, -1, DBC_SUCCESS, 3, true, 3},  {0, 5, DBC_NO_DATA, 3, true, 3},  // beyond the end
        {2, -2, DBC_NO_DATA, 2, false, 2},                                   // nothing changes
        {2, 1, DBC_SUCCESS, 1, false, 2},  {1, 3, DBC_SUCCESS, 3, false, 3},
        {3, 0, DBC_SUCCESS, 0, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fetched_before) + " then " + std::to_string(c.position));
        Query("SELECT N, TEXT FROM T", true);
        for (long i = 0; i < c.fetched_before; ++i) {
            ASSERT_EQ(Fetch(), DBC_SUCCESS);
        }
        EXPECT_EQ(Position(c.position), c.code);
        EXPECT_EQ(result()->position, c.position_after);
        EXPECT_EQ(static_cast<bool>(result()->complete), c.complete_after);
        EXPECT_EQ(result()->rowcount, c.read_after);
    }
}

TEST_F(ResultRows, AfterTheLastRowAFetchReportsNoData) {
    Query("SELECT N, TEXT FROM T", true);
    ASSERT_EQ(Position(-1), DBC_SUCCESS);
    EXPECT_TRUE(result()->complete);
    // The cursor stands on row 3, so there is nothing after it.
    EXPECT_EQ(Fetch(), DBC_NO_DATA);
    // A complete result can still be moved back, and the fetch then gives row 3 again.
    ASSERT_EQ(Position(2), DBC_SUCCESS);
    ASSERT_EQ(Fetch(), DBC_SUCCESS);
    EXPECT_EQ(Current(), "3:c");
}

// SELECT FOR UPDATE reads its rows from the table, never from a copy: it
// gets no result file even on a scrollable statement.
TEST_F(ResultRows, PositionWithoutFileIsRefused) {
    for (const char* query : {"SELECT N, TEXT FROM T", "SELECT N, TEXT FROM T FOR UPDATE"}) {
        // The plain query is opened without scrolling, the FOR UPDATE one with it; both end up
        // without a file.
        Query(query, std::string(query).find("UPDATE") != std::string::npos);
        EXPECT_EQ(result()->file, nullptr);
        ASSERT_EQ(Fetch(), DBC_SUCCESS);
        EXPECT_EQ(Position(0), DBC_ERROR);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].state, "HY106");
        EXPECT_THAT(messages_[0].text, HasSubstr("Unable to position the cursor."));
        // The refused move leaves the cursor on the row fetched before.
        EXPECT_EQ(result()->position, 1);
    }
}

TEST_F(ResultRows, AFailingFetchOnTheWayStopsPositioning) {
    // Row 1 gives 10 / -1, row 2 divides by zero. On the way to row 3 the cursor therefore stops
    // on row 1, the last one read whole.
    Query("SELECT N, 10 / (N - 2) FROM T", true);
    EXPECT_EQ(Position(3), DBC_ERROR);
    EXPECT_EQ(result()->position, 1);
    EXPECT_FALSE(result()->complete);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].state, "22012");
}

// Row images are kept whole, also one larger than an allocation block.
TEST_F(ResultRows, RowsLargerThanABlockAndEmptyTextsKeepTheirBytes) {
    const std::vector<std::size_t> widths{0, 1, 59999, 60000, 70000, 5};
    // Columns count from 1, so two columns need three places and the first stays unused.
    DBCVALUE values[3]{};
    SQLRESULTTABLE_S table{2, nullptr, values};
    SQLRESULT_S result{};
    result.type = SQL_RESULT_ROWS;
    result.table = &table;
    ASSERT_EQ(SQLCreateResultFileS(queue_, &result), DBC_SUCCESS);
    std::string text;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        text.assign(widths[i], static_cast<char>('a' + i));
        values[1].type = DBC_VALUE_INTEGER;
        values[1].data.i = static_cast<int>(i) + 1;
        values[2].type = DBC_VALUE_CHAR;
        // Set again for every row, because growing `text` can move its buffer.
        values[2].data.string = {DBC_NTS, text.data()};
        result.position = result.rowcount = static_cast<long>(i) + 1;
        ASSERT_EQ(SQLPutResultFileS(queue_, &result), DBC_SUCCESS);
    }
    // Overwrites the buffer the values pointed to with six letters. No width in the list is 6, so
    // a file that had kept pointers instead of copies would show up below.
    text.assign(widths.size(), 'z');
    std::vector<std::size_t> back;
    for (result.position = 1; result.position <= result.rowcount; ++result.position) {
        ASSERT_EQ(SQLGetResultFileS(queue_, &result), DBC_SUCCESS);
        EXPECT_EQ(values[1].data.i, result.position);
        // Measured up to the terminating zero, so the texts must come back terminated, the empty
        // one included.
        back.push_back(std::string(values[2].data.string.data).size());
    }
    EXPECT_EQ(back, widths);
    // One past the six rows written.
    result.position = 7;
    EXPECT_EQ(SQLGetResultFileS(queue_, &result), DBC_NO_DATA);
    DBCResetMsgCodeS(queue_, DBC_NO_DATA);
    EXPECT_EQ(SQLDropResultFileS(queue_, &result), DBC_SUCCESS);
    EXPECT_EQ(result.file, nullptr);
}

TEST(ResultFile, ImageKeepsLengthsAndBinaryBytes) {
    ScopedQueue queue;
    RESULT_FILE* file = sql::execution::CreateResultFile(queue);
    ASSERT_NE(file, nullptr);
    // The zeros inside show that the length decides how much is kept, not a terminator.
    KSBYTE_T bytes[] = {0, 255, 0, 7};
    char text[] = "abcdef";
    DBCVALUE row[3]{};
    row[1].type = DBC_VALUE_BINARY;
    row[1].data.binary = {4, bytes};
    row[2].type = DBC_VALUE_CHAR;
    // Three of the six characters, so "abc" is what the image has to hold.
    row[2].data.string = {3, text};
    ASSERT_TRUE(sql::execution::PutRowImage(queue, file, 1, row, 2));
    // Changing the sources after the write shows that the image has its own copy.
    bytes[1] = 1;
    text[0] = 'z';
    DBCVALUE back[3];
    ASSERT_TRUE(sql::execution::GetRowImage(file, 1, back, 2));
    EXPECT_EQ(back[1].data.binary.length, 4);
    EXPECT_EQ(std::vector<KSBYTE_T>(back[1].data.binary.data, back[1].data.binary.data + 4),
              (std::vector<KSBYTE_T>{0, 255, 0, 7}));
    EXPECT_EQ(back[2].data.string.length, 3);
    EXPECT_STREQ(back[2].data.string.data, "abc");
    // Row 2 was never written: the call fails and sets the value to null instead of leaving the
    // bytes of row 1 in it.
    EXPECT_FALSE(sql::execution::GetRowImage(file, 2, back, 2));
    EXPECT_EQ(back[1].type, DBC_VALUE_NULL);
    // Row numbers begin at 1, so 0 is refused as well.
    EXPECT_FALSE(sql::execution::GetRowImage(file, 0, back, 2));
    sql::execution::DropResultFile(file);
}

}  // namespace
}  // namespace ks::test
