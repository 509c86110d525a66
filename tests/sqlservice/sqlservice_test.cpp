// The statement service: sessions, planning by tree type, results by plan
// type, and the type names.
#include <gmock/gmock.h>

#include <string>
#include <type_traits>
#include <vector>

#include "lib/base/containers/stream.h"
#include "lib/dbc/messages/dbclist.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/sqlservice.h"
#include "tests/execution/execution_fixture.h"
#include "tests/support/queue_records.h"

namespace ks::test {
namespace {

// Exercises the statement service from type names and sessions to plans and results. Statement
// text is prepared into a list of access plans, one for each statement, and opening a cursor turns
// a plan into a result whose type follows from the plan. The fixture below supplies the table T,
// the queue and the handle that these tests share. Several tests end by checking that the queue
// holds no messages, so expected failures must stay silent.
TEST(SqlTypeNames, NativeNamesComeBeforeSqlNames) {
    struct Case {
        int sql;
        int native;
        std::string name;
    };
    // A native type with its own name wins over the SQL type: 12 alone is VARCHAR, but 12 with
    // native 62 is STRING. The interval rows test the edges of a range, with 101 and 113 inside
    // and 100 and 114 outside. A type without a name gives an empty string.
    const Case cases[] = {
        {12, 0, "VARCHAR"},
        {12, 62, "STRING"},
        {-5, 0, ""},
        {-7, 0, "BIT"},
        {-6, 0, "TINYINT"},
        {-4, 0, "LONGVARBINARY"},
        {-1, 0, "LONGVARCHAR"},
        {11, 0, "TIMESTAMP"},
        {91, 0, ""},
        {101, 0, "INTERVAL"},
        {113, 0, "INTERVAL"},
        {100, 0, ""},
        {114, 0, ""},
        {0, 0, ""},
        {4, 50, "AMOUNT"},
        {4, 65, "BYTE"},
        {4, 49, "INTEGER"},
        {4, 66, "INTEGER"},
        {1, 54, "CURRENCYRATE"},
        {0, 61, "RECID"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SQLGetSqlTypeNameS(c.sql, c.native), c.name) << c.sql << " " << c.native;
    }
}

TEST(SessionContext, OwnHeapAndEmptyUnitList) {
    ScopedQueue queue;
    SQL_SESSION_CONTEXT_S* session = SQLGetSessionContextS(queue);
    ASSERT_NE(session, nullptr);
    EXPECT_NE(session->heap, nullptr);
    ASSERT_NE(session->exec_unit_list, nullptr);
    EXPECT_EQ(ks_lscount(session->exec_unit_list), 0);
    EXPECT_EQ(session->default_catalog, nullptr);
    EXPECT_EQ(session->user, nullptr);
    EXPECT_EQ(SQLFreeSessionContextS(queue, session), DBC_SUCCESS);
    // Freeing no session counts as success, so callers need no null check of their own.
    EXPECT_EQ(SQLFreeSessionContextS(queue, nullptr), DBC_SUCCESS);
}

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class StatementService : public EngineTest {
  protected:
    // The base fixture has to be set up first, since the table is created through it.
    void SetUp() override {
        EngineTest::SetUp();
        Table("CREATE TABLE T (A INTEGER, B CHAR(3))", {"INSERT INTO T VALUES (1, 'x')"});
    }
    // Prepares the text and returns the plan types in list order. If preparing fails the result is
    // empty, so the caller's comparison fails instead of a null statement being read.
    std::vector<int> PlanTypes(const std::string& text) {
        Prepared statement(queue_, handle_, text, "");
        std::vector<int> types;
        if (statement.get() != nullptr) {
            // The list keeps its own position: FIRST sets it, NEXT moves it on, and null marks the
            // end.
            for (void* plan = ks_lssetpos(statement.get()->planlist, KS_LS_FIRST, nullptr);
                 plan != nullptr;
                 plan = ks_lssetpos(statement.get()->planlist, KS_LS_NEXT, nullptr)) {
                types.push_back(static_cast<SQL_ACCESS_PLAN_S*>(plan)->type);
            }
        }
        return types;
    }
};

TEST_F(StatementService, EachTreeGoesToItsPlanner) {
    // T is dropped by the second statement and still used by the later ones, which works only
    // because preparing plans the statements without running them.
    EXPECT_THAT(
        PlanTypes("CREATE TABLE U (A CHAR(1)); DROP TABLE T; DELETE FROM T; INSERT INTO T VALUES "
                  "(1, 'y'); SELECT A FROM T; "
                  "SELECT A FROM T FOR UPDATE; UPDATE T SET A = 1; "
                  "SELECT A FROM T UNION SELECT A FROM T"),
        ElementsAre(SQL_PLAN_CREATE_TABLE, SQL_PLAN_DROP_TABLE, SQL_PLAN_DELETE, SQL_PLAN_INSERT,
                    SQL_PLAN_SELECT, SQL_PLAN_SELECT_FOR_UPDATE, SQL_PLAN_UPDATE, SQL_PLAN_UNION));
    EXPECT_THAT(Messages(queue_), IsEmpty());
    // A tree of no known type has no plan and no message.
    SQLSTATEMENT_S* statement = SQLGetStatementContextS(queue_);
    // A tree built by hand, as the parser would not be expected to deliver type 99.
    SQL_PARSE_TREE_S odd{99, {}};
    EXPECT_EQ(SQLGetAccessPlanS(queue_, handle_, statement, &odd), nullptr);
    EXPECT_EQ(SQLGetAccessPlanS(queue_, handle_, statement, nullptr), nullptr);
    EXPECT_EQ(DBCGetMsgCodeS(queue_), DBC_SUCCESS);
    // This statement was fetched directly and not through Prepared, so it has to be destroyed by
    // hand.
    SQLDestroyStatementS(queue_, statement);
}

TEST_F(StatementService, QueryPlansDescribeTheirColumns) {
    // All three kinds of query must describe their columns through the same calls, whichever
    // planner made the plan.
    for (const char* text : {"SELECT A, B FROM T", "SELECT A, B FROM T FOR UPDATE",
                             "SELECT A, B FROM T UNION SELECT A, B FROM T"}) {
        Prepared statement(queue_, handle_, text, "");
        ASSERT_NE(statement.get(), nullptr) << Dump();
        auto* plan = static_cast<SQL_ACCESS_PLAN_S*>(
            ks_lssetpos(statement.get()->planlist, KS_LS_FIRST, nullptr));
        EXPECT_EQ(SQLNumAccessPlanColsS(queue_, plan), 2) << text;
        // Columns count from 1, so for two columns both 0 and 3 lie just outside and give null.
        EXPECT_EQ(SQLDescribeAccessPlanColS(queue_, plan, 0), nullptr);
        EXPECT_EQ(SQLDescribeAccessPlanColS(queue_, plan, 3), nullptr);
        SQLRESCOLDESC_S* b = SQLDescribeAccessPlanColS(queue_, plan, 2);
        ASSERT_NE(b, nullptr) << text;
        EXPECT_STREQ(b->name, "B") << text;
    }
    Prepared insert(queue_, handle_, "INSERT INTO T VALUES (2, 'z')", "");
    auto* plan =
        static_cast<SQL_ACCESS_PLAN_S*>(ks_lssetpos(insert.get()->planlist, KS_LS_FIRST, nullptr));
    // A plan that is no query has no columns, and asking for one gives null without a message.
    EXPECT_EQ(SQLNumAccessPlanColsS(queue_, plan), 0);
    EXPECT_EQ(SQLDescribeAccessPlanColS(queue_, plan, 1), nullptr);
    EXPECT_EQ(SQLNumAccessPlanColsS(queue_, nullptr), 0);
    EXPECT_THAT(Messages(queue_), IsEmpty());
}

// Results of every plan type, on a statement with or without scrolling.
TEST_F(StatementService, ResultsByPlanTypeWithFilesForScrollableQueries) {
    struct Case {
        const char* text;
        bool scrollable;
        int type;
        bool file;
    };
    // A file is expected just for a scrollable SELECT or UNION. SELECT FOR UPDATE goes without one
    // even when scrolling is asked for, and so do the statements that only count rows.
    const Case cases[] = {
        {"DELETE FROM T WHERE A = 9", true, SQL_RESULT_ROWCOUNT, false},
        {"INSERT INTO T VALUES (2, 'y')", true, SQL_RESULT_ROWCOUNT, false},
        {"UPDATE T SET A = 3 WHERE A = 2", true, SQL_RESULT_ROWCOUNT, false},
        {"SELECT A FROM T", true, SQL_RESULT_ROWS, true},
        {"SELECT A FROM T FOR UPDATE", true, SQL_RESULT_ROWS, false},
        {"SELECT A FROM T UNION SELECT A FROM T", true, SQL_RESULT_ROWS, true},
        {"SELECT A FROM T", false, SQL_RESULT_ROWS, false},
        {"SELECT A FROM T UNION SELECT A FROM T", false, SQL_RESULT_ROWS, false},
    };
    for (const Case& c : cases) {
        // The row limit is the largest signed 32-bit value, which must reach max_rows unchanged.
        auto cursor =
            Open(c.text, std::string(c.scrollable ? "Scrollable=Yes;" : "") + "MaxRows=2147483647");
        ASSERT_NE(cursor->unit(), nullptr) << Dump();
        SQLRESULT_S* result = cursor->result();
        ASSERT_NE(result, nullptr) << c.text;
        EXPECT_EQ(result->type, c.type) << c.text;
        EXPECT_EQ(result->max_rows, 2147483647L) << c.text;
        EXPECT_EQ(result->file != nullptr, c.file) << c.text << " " << c.scrollable;
        // Dropping the result clears its file pointer but leaves the record itself in place: it is
        // read in the next check and passed to the fetch below.
        EXPECT_EQ(SQLDropResultS(queue_, result), DBC_SUCCESS);
        EXPECT_EQ(result->file, nullptr);
        // A result without a query has no rows to fetch.
        if (c.type == SQL_RESULT_ROWCOUNT) {
            EXPECT_EQ(SQLFetchQueryRowS(queue_, cursor->unit()->hrununit, result), DBC_NO_DATA);
            // The code left by the fetch is cleared so that it does not carry over into the next
            // case.
            DBCResetMsgCodeS(queue_, DBC_NO_DATA);
        }
    }
    // An unknown plan type, a missing plan and a missing unit each give no result and, as the last
    // check shows, no message.
    SQLEXECUNIT_S unit{};
    SQL_ACCESS_PLAN_S unknown{9, {}};
    EXPECT_EQ(SQLGetResultS(queue_, nullptr, &unit, &unknown), nullptr);
    EXPECT_EQ(SQLGetResultS(queue_, nullptr, &unit, nullptr), nullptr);
    EXPECT_EQ(SQLGetResultS(queue_, nullptr, nullptr, &unknown), nullptr);
    EXPECT_THAT(Messages(queue_), IsEmpty());
}

// One record of each plan type for every layer: the statement service's
// plans are the compiler's.
static_assert(std::is_same_v<decltype(SQL_ACCESS_PLAN_S::data.select), DMSELECTPLAN_S>);
// A separate record of the same layout would also fail here, at build time, since the types must
// be identical and not merely alike.
static_assert(std::is_same_v<decltype(SQL_ACCESS_PLAN_S::data.union_), DMUNIONPLAN_S>);
static_assert(std::is_same_v<decltype(SQLRESULT_S::plan), SQL_ACCESS_PLAN_S*>);

}  // namespace
}  // namespace ks::test
