// Statement creation: attributes, parsing, a plan per statement,
// result-column questions and failure.
#include <gmock/gmock.h>

#include <cstdlib>
#include <string>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/compiler/query/queryplan.h"
#include "tests/parser/parser_fixture.h"
#include "tests/parser/statement_catalog.h"

namespace ks::test {
namespace {

// A statement made from `sql` with `attributes`, destroyed at the end.
class Prepared {
  public:
    // Makes one statement on a queue of its own, then notes the code and drains the messages, so a
    // test that later calls through queue() sees only what those calls leave. Creation may fail;
    // get() is then null and the reason is in code() and messages().
    Prepared(std::string sql, const std::string& attributes, DBCLEN length = DBC_NTS)
        : sql_(std::move(sql)), heap_(ks_hpcreate(1024)) {
        stream_ = ks_ststring_s(heap_, sql_.data(), sql_.size());
        statement_ =
            SQLCreateStatementS(queue_, StatementCatalog(), stream_, attributes.c_str(), length);
        // Read while the records are still in the queue, ahead of the drain below.
        code_ = DBCGetMsgCodeS(queue_);
        for (const QueueRecord& r : DrainQueue(queue_)) {
            messages_.push_back(r.state + " " + r.text);
        }
    }
    // Runs after a failed creation too, since destroying a null statement is accepted. The
    // statement goes first, then the stream, then the heap the stream was made in; the queue is a
    // member and outlives all three.
    ~Prepared() {
        SQLDestroyStatementS(queue_, statement_);
        ks_stclose_s(stream_);
        ks_hpdestroy(heap_);
    }
    // A copy would destroy the same statement, stream and heap a second time.
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;

    SQLSTATEMENT_S* get() const { return statement_; }
    DBCHANDLE queue() const { return queue_; }
    const std::vector<std::string>& messages() const { return messages_; }
    DBCRETURN code() const { return code_; }

  private:
    ScopedQueue queue_;
    std::string sql_;
    KSHEAP heap_;
    KSHANDLE stream_ = nullptr;
    SQLSTATEMENT_S* statement_ = nullptr;
    DBCRETURN code_ = 0;
    std::vector<std::string> messages_;
};

// Building a std::string from a null pointer is undefined, so an unset field is shown as "<null>"
// and simply fails its comparison.
std::string Text(const KSTCHAR_T* text) {
    return text != nullptr ? text : "<null>";
}

TEST(StatementAttributes, UnknownKeysLeaveTheDefaults) {
    // Keys are matched by exact case: "scrollable" and "FILETYPE" count as unknown here, and
    // unknown keys are passed over without failing the creation.
    Prepared p("SELECT A FROM T", "Unknown=1;scrollable=Yes;FILETYPE=Temp");
    ASSERT_NE(p.get(), nullptr);
    const SQLSTATEMENT_S& s = *p.get();
    EXPECT_EQ(s.filetype, 0);
    EXPECT_EQ(s.scrollable, 0);
    EXPECT_EQ(s.max_rows, 0);
    EXPECT_EQ(s.compliant_sql, 0);
    EXPECT_EQ(s.params, 0);
    for (const KSTCHAR_T* field : {s.variables, s.isolation_level, s.timeout, s.autocommit,
                                   s.retry_timeout, s.environment, s.y2ksplit, s.cursor_name}) {
        EXPECT_EQ(field, nullptr);
    }
    EXPECT_NE(s.heap, nullptr);
    EXPECT_NE(s.paramtable, nullptr);
    EXPECT_EQ(ks_lscount(s.planlist), 1);
}

TEST(StatementAttributes, EveryKey) {
    // The second round reads the string from what the first kept.
    for (int round = 0; round < 2; ++round) {
        // The braces keep the semicolon inside the value, so Variables becomes "A=1;B=2" and loses
        // the braces. MaxRows skips the leading blank and stops at the first character that is no
        // digit, so " -12abc" gives -12.
        Prepared p("SELECT A FROM T",
                   "FileType=C-ISAM;Variables={A=1;B=2};IsolationLevel=ReadCommitted;Timeout=30;"
                   "Autocommit=On;RetryTimeout=5;Environment=Prod;Y2KSplit=50;CursorName=C1;"
                   "Scrollable=Yes;MaxRows= -12abc;CompliantSql=Yes;IgnoreCRLF=No");
        ASSERT_NE(p.get(), nullptr);
        const SQLSTATEMENT_S& s = *p.get();
        EXPECT_EQ(s.filetype, 7);
        EXPECT_EQ(Text(s.variables), "A=1;B=2");
        EXPECT_EQ(Text(s.isolation_level), "ReadCommitted");
        EXPECT_EQ(Text(s.timeout), "30");
        EXPECT_EQ(Text(s.autocommit), "On");
        EXPECT_EQ(Text(s.retry_timeout), "5");
        EXPECT_EQ(Text(s.environment), "Prod");
        EXPECT_EQ(Text(s.y2ksplit), "50");
        EXPECT_EQ(Text(s.cursor_name), "C1");
        // A flag that is on holds -1 rather than 1, so code that reads it should compare with
        // zero.
        EXPECT_EQ(s.scrollable, -1);
        EXPECT_EQ(s.max_rows, -12);
        EXPECT_EQ(s.compliant_sql, -1);
    }
}

// One attribute string and the three fields it should leave. A field the string does not set is
// expected to be 0.
struct ValueCase {
    std::string attributes;
    int filetype;
    int scrollable;
    long max_rows;
};

TEST(StatementAttributes, ValuesOfTheFlagsAndNumbers) {
    // The value of Scrollable depends on case, but trailing blanks do not matter. When a key is
    // repeated the later value wins, as with MaxRows=7;MaxRows=8 giving 8, yet FileType=Undefined
    // after BKS leaves the 10 in place instead of resetting it. Text without digits gives 0 for
    // MaxRows.
    const ValueCase cases[] = {
        {"Scrollable=yes", 0, 0, 0},
        {"Scrollable=Yes  ", 0, -1, 0},
        {"FileType=Undefined", 0, 0, 0},
        {"FileType=Micro Focus", 1, 0, 0},
        {"FileType=CA-Realia 16 Bit", 2, 0, 0},
        {"FileType=mbp 4K", 5, 0, 0},
        {"FileType=Temp;FileType=BKS", 10, 0, 0},
        {"FileType=BKS;FileType=Undefined", 10, 0, 0},
        {"MaxRows=250", 0, 0, 250},
        {"MaxRows=x", 0, 0, 0},
        {"MaxRows=7;MaxRows=8", 0, 0, 8},
    };
    // The second round meets every string again, as a session's statements do.
    for (int round = 0; round < 2; ++round) {
        for (const ValueCase& c : cases) {
            Prepared p("SELECT A FROM T", c.attributes);
            ASSERT_NE(p.get(), nullptr) << c.attributes;
            EXPECT_EQ(p.get()->filetype, c.filetype) << c.attributes;
            EXPECT_EQ(p.get()->scrollable, c.scrollable) << c.attributes;
            EXPECT_EQ(p.get()->max_rows, c.max_rows) << c.attributes;
            EXPECT_THAT(p.messages(), ::testing::IsEmpty()) << c.attributes;
        }
    }
}

TEST(StatementAttributes, LongMaxRowsIsCutWithAWarningEachTime) {
    for (int round = 0; round < 2; ++round) {
        Prepared p("SELECT A FROM T", "MaxRows=" + std::string(99, '1') + "999");
        ASSERT_NE(p.get(), nullptr);
        // The value has 102 digits and is cut to 99. Both are far beyond a long, where strtol
        // returns the largest value, so the expectation calls strtol itself and holds for any
        // width of long; the warning below is what shows the cut.
        EXPECT_EQ(p.get()->max_rows, std::strtol(std::string(99, '1').c_str(), nullptr, 10));
        EXPECT_THAT(p.messages(), ::testing::ElementsAre("01004 Data truncated ")) << round;
    }
}

TEST(StatementAttributes, SetReplacesOnlyTheKeysGiven) {
    Prepared p("SELECT A FROM T", "CursorName=First;Timeout=9");
    ASSERT_NE(p.get(), nullptr);
    EXPECT_EQ(SQLSetStatementAttrsS(p.queue(), p.get(), "CursorName=Second", DBC_NTS), DBC_SUCCESS);
    EXPECT_EQ(Text(p.get()->cursor_name), "Second");
    EXPECT_EQ(Text(p.get()->timeout), "9");
    // A length-counted string reads only its characters.
    EXPECT_EQ(SQLSetStatementAttrsS(p.queue(), p.get(), "Timeout=1;Timeout=2", 9), DBC_SUCCESS);
    EXPECT_EQ(Text(p.get()->timeout), "1");
}

TEST(StatementCreation, ASyntaxErrorGivesNoStatement) {
    Prepared p("SELECT FROM T", "");
    EXPECT_EQ(p.get(), nullptr);
    EXPECT_LT(p.code(), 0);
    // Prepared leaves the native code out of its messages, so the expected text has no "-1"
    // between state and message, unlike the texts of the parser fixture.
    EXPECT_THAT(p.messages(), ::testing::Contains("42000 Operand expected before  FROM"));
}

TEST(StatementCreation, AnErrorLeftInTheQueueFailsCreation) {
    ScopedQueue queue;
    // The SQL below is valid; creation fails because an error is already in the queue it is given.
    // A caller has to pass a queue without errors to get a statement.
    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "earlier");
    std::string sql = "SELECT A FROM T";
    KSHEAP heap = ks_hpcreate(1024);
    KSHANDLE stream = ks_ststring_s(heap, sql.data(), sql.size());
    EXPECT_EQ(SQLCreateStatementS(queue, StatementCatalog(), stream, "", DBC_NTS), nullptr);
    ks_stclose_s(stream);
    ks_hpdestroy(heap);
    // The failure stays with that call: the next statement, on a clean
    // queue, is made (also when the failed call was the process's first).
    Prepared next("SELECT A FROM T", "");
    EXPECT_NE(next.get(), nullptr);
}

std::string Text(const SQLRESCOLDESC_S* column) {
    return column != nullptr ? Text(column->name) : "<null>";
}

// Takes a zero-based index, while list positions count from one, so index 0 asks for position 1.
// Gives -1 when the list has no plan there.
int PlanType(const Prepared& p, int index) {
    int n = index + 1;
    const auto* plan =
        static_cast<SQL_ACCESS_PLAN_S*>(ks_lssetpos(p.get()->planlist, KS_LS_NUMBER, &n));
    return plan != nullptr ? plan->type : -1;
}

TEST(StatementCreation, OnePlanPerStatementAndColumnsOfTheFirst) {
    {
        Prepared p("SELECT A, B, C FROM T; DELETE FROM T", "");
        ASSERT_NE(p.get(), nullptr);
        ASSERT_EQ(ks_lscount(p.get()->planlist), 2);
        EXPECT_EQ(PlanType(p, 0), SQL_PLAN_SELECT);
        EXPECT_EQ(PlanType(p, 1), SQL_PLAN_DELETE);
        EXPECT_EQ(SQLNumStatementColsS(p.queue(), p.get()), 3);
        // Columns are numbered from 1 to the count. Asking for 0, or for 4 of 3, gives null and,
        // as the code check at the end of this block shows, leaves no error.
        EXPECT_EQ(SQLDescribeStatementColS(p.queue(), p.get(), 0), nullptr);
        EXPECT_EQ(SQLDescribeStatementColS(p.queue(), p.get(), 4), nullptr);
        EXPECT_EQ(Text(SQLDescribeStatementColS(p.queue(), p.get(), 1)), "A");
        EXPECT_EQ(Text(SQLDescribeStatementColS(p.queue(), p.get(), 3)), "C");
        EXPECT_EQ(DBCGetMsgCodeS(p.queue()), DBC_SUCCESS);
    }
    {
        Prepared p("DELETE FROM T; SELECT A FROM T", "");
        ASSERT_NE(p.get(), nullptr);
        // Only the first statement is asked for columns: a DELETE has none, and the SELECT after
        // it does not count. The calls below show that a null statement is answered like one
        // without columns.
        EXPECT_EQ(SQLNumStatementColsS(p.queue(), p.get()), 0);
        EXPECT_EQ(SQLDescribeStatementColS(p.queue(), p.get(), 1), nullptr);
        EXPECT_EQ(SQLNumStatementColsS(p.queue(), nullptr), 0);
        EXPECT_EQ(SQLDescribeStatementColS(p.queue(), nullptr, 1), nullptr);
        EXPECT_EQ(SQLDestroyStatementS(p.queue(), nullptr), DBC_SUCCESS);
    }
}

// CREATE and DROP TABLE are planned too; the new table's definition is the
// statement's until it is destroyed.
TEST(StatementCreation, DefinitionStatementsArePlanned) {
    // The plans are made but not executed here, which matters because T belongs to the one catalog
    // shared by all these tests. The table list holds one entry, for N; DROP TABLE adds none.
    Prepared p("CREATE TABLE N (ID INTEGER PRIMARY KEY, V CHAR(4)); DROP TABLE T", "");
    ASSERT_NE(p.get(), nullptr) << ::testing::PrintToString(p.messages());
    ASSERT_EQ(ks_lscount(p.get()->planlist), 2);
    EXPECT_EQ(PlanType(p, 0), SQL_PLAN_CREATE_TABLE);
    EXPECT_EQ(PlanType(p, 1), SQL_PLAN_DROP_TABLE);
    EXPECT_EQ(ks_lscount(p.get()->tablelist), 1);
    EXPECT_EQ(SQLNumStatementColsS(p.queue(), p.get()), 0);
}

TEST(StatementCreation, AStatementThatCannotBePlannedGivesNoStatement) {
    // The first statement could be planned by itself, but one failure refuses the whole request,
    // so no statement with a partial plan list comes back.
    Prepared p("SELECT A FROM T; SELECT A FROM MISSING", "");
    EXPECT_EQ(p.get(), nullptr);
    EXPECT_LT(p.code(), 0);
    EXPECT_THAT(p.messages(), ::testing::Not(::testing::IsEmpty()));
}

}  // namespace
}  // namespace ks::test
