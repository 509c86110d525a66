// Result rows and scrolling: rows come from the query once, the result file
// gives them back when the cursor moves over rows already read.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "lib/dbc/msgqueue.h"
#include "lib/sql/execution/resultfile.h"
#include "lib/sql/execution/fetch/resulttable.h"
#include "lib/sql/resultfile_cursor.h"
#include "tests/support/queue_records.h"

namespace ks::test {
namespace {

// A query of `rows` rows of two columns: the row number and a text of
// `width` characters; counts the rows it reads.
struct FakeQuery {
    int rows = 3;
    int width = 4;
    int read = 0;
    int failing_row = 0;  // this row's fetch fails with an error
    int current = 0;
    std::string text;
};
FakeQuery* active = nullptr;

int FetchQuery(DBCHANDLE queue, DBCHANDLE, SQL_QUERY_PLAN_S*, int type) {
    if (type == 0) {
        active->current = 0;
    }
    if (active->current + 1 == active->failing_row) {
        DBCRegisterMsgS(queue, "22012", 0, DBC_ERROR, "Division by zero");
        return DBC_ERROR;
    }
    if (active->current >= active->rows) {
        DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
        return DBC_NO_DATA;
    }
    ++active->current;
    ++active->read;
    return DBC_SUCCESS;
}

void StoreRow(DBCHANDLE queue, DBCHANDLE, SQLRESULT_S* result) {
    DBCVALUE* values = result->table->valuearray;
    if (DBCGetMsgCodeS(queue) != DBC_SUCCESS) {
        values[1].type = values[2].type = DBC_VALUE_NULL;
        return;
    }
    values[1].type = DBC_VALUE_INTEGER;
    values[1].data.i = active->current;
    // The fetcher's buffer is overwritten by every row.
    active->text.assign(active->width, static_cast<char>('a' + active->current % 26));
    values[2].type = DBC_VALUE_CHAR;
    values[2].data.string.length = DBC_NTS;
    values[2].data.string.data = active->text.data();
}

class ResultRows : public ::testing::Test {
  protected:
    void SetUp() override {
        active = &query_;
        SQL_ENGINE_SERVICES_S services{};
        services.fetch_query = FetchQuery;
        services.store_query_row = StoreRow;
        SQLSetEngineServicesS(&services);
        select_.query = reinterpret_cast<SQL_QUERY_PLAN_S*>(&query_);
        plan_.type = SQL_PLAN_SELECT;
        plan_.data.select = &select_;
        table_ = SQL_RESULT_TABLE_S{2, nullptr, values_};
        result_.type = SQL_RESULT_ROWS;
        result_.state = SQL_RESULT_EXECUTED;
        result_.table = &table_;
        result_.plan = &plan_;
    }
    void TearDown() override {
        SQLDropResultFileS(queue_, &result_);
        SQLSetEngineServicesS(nullptr);
        active = nullptr;
    }
    void Scrollable() { ASSERT_EQ(SQLCreateResultFileS(queue_, &result_), DBC_SUCCESS); }
    DBCRETURN Fetch() { return Clean(SQLFetchRowS(queue_, nullptr, &result_)); }
    DBCRETURN Position(long n) {
        return Clean(SQLSetCursorPositionS(queue_, nullptr, &result_, n));
    }
    DBCRETURN Clean(DBCRETURN code) {
        messages_ = DrainQueue(queue_);
        DBCResetMsgCodeS(queue_, DBC_NO_DATA);
        DBCResetMsgCodeS(queue_, DBC_ERROR);
        return code;
    }
    // The current row as "number:text".
    std::string Row() const {
        if (values_[1].type != DBC_VALUE_INTEGER || values_[2].type != DBC_VALUE_CHAR) {
            return "none";
        }
        return std::to_string(values_[1].data.i) + ":" + values_[2].data.string.data;
    }

    ScopedQueue queue_;
    FakeQuery query_;
    SQL_SELECT_PLAN_S select_{};
    SQL_ACCESS_PLAN_S plan_{};
    DBCVALUE values_[3]{};
    SQL_RESULT_TABLE_S table_{};
    SQLRESULT_S result_{};
    std::vector<QueueRecord> messages_;
};

TEST_F(ResultRows, ForwardFetchEndsOnceAndStaysEnded) {
    for (int row = 1; row <= 3; ++row) {
        ASSERT_EQ(Fetch(), DBC_SUCCESS);
        EXPECT_EQ(result_.position, row);
        EXPECT_EQ(result_.state, SQL_RESULT_FETCHED);
    }
    EXPECT_EQ(Row(), "3:dddd");
    EXPECT_EQ(Fetch(), DBC_NO_DATA);
    EXPECT_TRUE(result_.complete);
    EXPECT_EQ(Fetch(), DBC_NO_DATA);
    EXPECT_EQ(query_.read, 3);
    EXPECT_EQ(result_.rowcount, 3);
}

TEST_F(ResultRows, NoResultOrRowCountIsInvalidCursorState) {
    EXPECT_EQ(SQLFetchRowS(queue_, nullptr, nullptr), DBC_ERROR);
    auto records = DrainQueue(queue_);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, "24000");
    EXPECT_THAT(records[0].text, ::testing::HasSubstr("Invalid cursor state"));
    DBCResetMsgCodeS(queue_, DBC_ERROR);
    result_.type = SQL_RESULT_ROWCOUNT;
    EXPECT_EQ(Fetch(), DBC_ERROR);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].state, "24000");
    EXPECT_EQ(query_.read, 0);
}

TEST_F(ResultRows, MaxRowsEndsWithoutCompleting) {
    result_.max_rows = 2;
    EXPECT_EQ(Fetch(), DBC_SUCCESS);
    EXPECT_EQ(Fetch(), DBC_SUCCESS);
    EXPECT_EQ(Fetch(), DBC_NO_DATA);
    EXPECT_FALSE(result_.complete);
    EXPECT_EQ(query_.read, 2);
}

TEST_F(ResultRows, BackToTheStartReadsTheFileNotTheTable) {
    Scrollable();
    ASSERT_EQ(Fetch(), DBC_SUCCESS);
    ASSERT_EQ(Fetch(), DBC_SUCCESS);
    ASSERT_EQ(Position(0), DBC_SUCCESS);
    ASSERT_EQ(Fetch(), DBC_SUCCESS);
    EXPECT_EQ(Row(), "1:bbbb");
    EXPECT_EQ(query_.read, 2);
    ASSERT_EQ(Fetch(), DBC_SUCCESS);
    EXPECT_EQ(Row(), "2:cccc");
    ASSERT_EQ(Fetch(), DBC_SUCCESS);  // row 3 is new: from the query
    EXPECT_EQ(Row(), "3:dddd");
    EXPECT_EQ(query_.read, 3);
}

TEST_F(ResultRows, PositionCases) {
    struct Case {
        long fetched_before;  // rows fetched before positioning
        long position;
        DBCRETURN code;
        long position_after;
        bool complete_after;
        int read_after;
    };
    const Case cases[] = {
        {0, -1, DBC_SUCCESS, 3, true, 3},  // last row of an unread result
        {2, -1, DBC_SUCCESS, 3, true, 3},  {0, 5, DBC_NO_DATA, 3, true, 3},  // beyond the end
        {2, -2, DBC_NO_DATA, 2, false, 2},                                   // nothing changes
        {2, 1, DBC_SUCCESS, 1, false, 2},  {1, 3, DBC_SUCCESS, 3, false, 3},
        {3, 0, DBC_SUCCESS, 0, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fetched_before) + " then " + std::to_string(c.position));
        SQLDropResultFileS(queue_, &result_);
        result_.position = result_.rowcount = 0;
        result_.complete = 0;
        query_.read = 0;
        Scrollable();
        for (long i = 0; i < c.fetched_before; ++i) {
            ASSERT_EQ(Fetch(), DBC_SUCCESS);
        }
        EXPECT_EQ(Position(c.position), c.code);
        EXPECT_EQ(result_.position, c.position_after);
        EXPECT_EQ(static_cast<bool>(result_.complete), c.complete_after);
        EXPECT_EQ(query_.read, c.read_after);
    }
}

TEST_F(ResultRows, AfterTheLastRowAFetchReportsNoData) {
    Scrollable();
    ASSERT_EQ(Position(-1), DBC_SUCCESS);
    EXPECT_EQ(Fetch(), DBC_NO_DATA);
    ASSERT_EQ(Position(2), DBC_SUCCESS);
    ASSERT_EQ(Fetch(), DBC_SUCCESS);
    EXPECT_EQ(Row(), "3:dddd");
}

TEST_F(ResultRows, PositionWithoutFileIsRefused) {
    ASSERT_EQ(Fetch(), DBC_SUCCESS);
    EXPECT_EQ(Position(0), DBC_ERROR);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].state, "HY106");
    EXPECT_THAT(messages_[0].text, ::testing::HasSubstr("Unable to position the cursor."));
    EXPECT_EQ(result_.position, 1);
}

TEST_F(ResultRows, AFailingFetchOnTheWayStopsPositioning) {
    Scrollable();
    query_.failing_row = 2;
    EXPECT_EQ(Position(3), DBC_ERROR);
    EXPECT_EQ(result_.position, 1);
    EXPECT_FALSE(result_.complete);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].state, "22012");
}

TEST_F(ResultRows, RowsLargerThanABlockAndEmptyTextsKeepTheirBytes) {
    Scrollable();
    query_.rows = 6;
    for (int width : {0, 1, 59999, 60000, 70000, 5}) {
        query_.width = width;
        ASSERT_EQ(Fetch(), DBC_SUCCESS);
    }
    ASSERT_EQ(Position(0), DBC_SUCCESS);
    std::vector<size_t> widths;
    while (Fetch() == DBC_SUCCESS) {
        widths.push_back(std::string(values_[2].data.string.data).size());
    }
    EXPECT_THAT(widths, ::testing::ElementsAre(0, 1, 59999, 60000, 70000, 5));
}

TEST(ResultFile, ImageKeepsLengthsAndBinaryBytes) {
    ScopedQueue queue;
    RESULT_FILE* file = sql::execution::CreateResultFile(queue);
    ASSERT_NE(file, nullptr);
    KSBYTE_T bytes[] = {0, 255, 0, 7};
    char text[] = "abcdef";
    DBCVALUE row[3]{};
    row[1].type = DBC_VALUE_BINARY;
    row[1].data.binary = {4, bytes};
    row[2].type = DBC_VALUE_CHAR;
    row[2].data.string = {3, text};
    ASSERT_TRUE(sql::execution::PutRowImage(queue, file, 1, row, 2));
    bytes[1] = 1;
    text[0] = 'z';
    DBCVALUE back[3];
    ASSERT_TRUE(sql::execution::GetRowImage(file, 1, back, 2));
    EXPECT_EQ(back[1].data.binary.length, 4);
    EXPECT_EQ(std::vector<KSBYTE_T>(back[1].data.binary.data, back[1].data.binary.data + 4),
              (std::vector<KSBYTE_T>{0, 255, 0, 7}));
    EXPECT_EQ(back[2].data.string.length, 3);
    EXPECT_STREQ(back[2].data.string.data, "abc");
    EXPECT_FALSE(sql::execution::GetRowImage(file, 2, back, 2));
    EXPECT_EQ(back[1].type, DBC_VALUE_NULL);
    EXPECT_FALSE(sql::execution::GetRowImage(file, 0, back, 2));
    sql::execution::DropResultFile(file);
}

}  // namespace
}  // namespace ks::test
