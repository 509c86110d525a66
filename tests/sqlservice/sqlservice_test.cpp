// The statement service: sessions, planning by tree type, results and
// fetches by plan type through registered services, and the type names.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "lib/base/stream.h"
#include "lib/dbc/dbclist.h"
#include "lib/dbc/msgqueue.h"
#include "lib/sql/sqlservice.h"
#include "tests/support/queue_records.h"

namespace ks::test {
namespace {

TEST(SqlTypeNames, NativeNamesComeBeforeSqlNames) {
    struct Case {
        int sql;
        int native;
        std::string name;
    };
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
    EXPECT_EQ(SQLFreeSessionContextS(queue, nullptr), DBC_SUCCESS);
}

// What the fake services saw.
struct Seen {
    std::vector<int> planned;   // tree types, in call order
    std::vector<int> executed;  // plan types
    std::vector<int> fetch_types;
    int stored = 0;
    int files_made = 0;
    int files_dropped = 0;
    int fetch_answer = 0;
    const void* tree_data = nullptr;
    DBCHANDLE event_env = nullptr;
};
Seen seen;

SQL_QUERY_PLAN_S* const kQuery = reinterpret_cast<SQL_QUERY_PLAN_S*>(0x40);
int column_descriptions[5];

// A plan whose type is the tree's, remembering the tree's data.
template <int Type, typename Tree>
SQL_ACCESS_PLAN_S* PlanOf(DBCHANDLE, DBCHANDLE, SQLSTATEMENT_S* statement, Tree* tree) {
    seen.planned.push_back(Type);
    seen.tree_data = tree;
    static SQL_SELECT_PLAN_S select{0, kQuery};
    auto* plan =
        static_cast<SQL_ACCESS_PLAN_S*>(ks_hpalloc(statement->heap, sizeof(SQL_ACCESS_PLAN_S)));
    plan->type = Type;
    plan->data.select = &select;
    return plan;
}

long Columns(DBCHANDLE, SQL_QUERY_PLAN_S* query) {
    return query == kQuery ? 4 : -1;
}
SQLRESCOLDESC_S* Describe(DBCHANDLE, SQL_QUERY_PLAN_S*, long column) {
    return reinterpret_cast<SQLRESCOLDESC_S*>(&column_descriptions[column]);
}

SQLRESULT_S result_record;
SQLRESULT_S* Result(int type) {
    seen.executed.push_back(type);
    result_record = {};
    result_record.type = type;
    return &result_record;
}
template <int Type>
SQLRESULT_S* ExecuteDdl(DBCHANDLE, SQLEXECUNIT_S*, void*) {
    return Result(Type);
}
template <int Type>
SQLRESULT_S* ExecuteChange(DBCHANDLE, DBCHANDLE env, SQLEXECUNIT_S*, void*) {
    seen.event_env = env;
    return Result(Type);
}
SQLRESULT_S* ExecuteSelect(DBCHANDLE, SQLEXECUNIT_S*, SQL_SELECT_PLAN_S*) {
    return Result(5);
}
SQLRESULT_S* ExecuteUnion(DBCHANDLE, SQLEXECUNIT_S*, SQL_UNION_PLAN_S*) {
    return Result(8);
}

DBCHANDLE MakeFile(DBCHANDLE, SQLRESULT_S*) {
    ++seen.files_made;
    return &seen;
}
void DropFile(DBCHANDLE, DBCHANDLE) {
    ++seen.files_dropped;
}
int Fetch(DBCHANDLE, DBCHANDLE, SQL_QUERY_PLAN_S* query, int type) {
    EXPECT_EQ(query, kQuery);
    seen.fetch_types.push_back(type);
    return seen.fetch_answer;
}
void Store(DBCHANDLE, DBCHANDLE, SQLRESULT_S*) {
    ++seen.stored;
}

SQL_ENGINE_SERVICES_S AllServices() {
    SQL_ENGINE_SERVICES_S s{};
    s.plan_create_table = PlanOf<1, DDCREATETABLETREE_S>;
    s.plan_drop_table = PlanOf<2, DDDROPTABLETREE_S>;
    s.plan_delete = PlanOf<3, DMDELETETREE_S>;
    s.plan_insert = PlanOf<4, DMINSERTTREE_S>;
    s.plan_select = PlanOf<5, DMSELECTTREE_S>;
    s.plan_select_for_update = PlanOf<6, DMSELECTTREE_S>;
    s.plan_update = PlanOf<7, DMUPDATETREE_S>;
    s.num_query_cols = Columns;
    s.describe_query_col = Describe;
    s.execute_create_table = ExecuteDdl<1>;
    s.execute_drop_table = ExecuteDdl<2>;
    s.execute_delete = ExecuteChange<3>;
    s.execute_insert = ExecuteChange<4>;
    s.execute_update = ExecuteChange<7>;
    s.execute_select = ExecuteSelect;
    s.execute_union = ExecuteUnion;
    s.create_result_file = MakeFile;
    s.drop_result_file = DropFile;
    s.fetch_query = Fetch;
    s.store_query_row = Store;
    return s;
}

class StatementService : public ::testing::Test {
  protected:
    void SetUp() override {
        seen = {};
        const SQL_ENGINE_SERVICES_S services = AllServices();
        SQLSetEngineServicesS(&services);
    }
    void TearDown() override {
        SQLSetEngineServicesS(nullptr);
        SQLDestroyStatementS(queue_, statement_);
        if (stream_ != nullptr) {
            ks_stclose_s(stream_);
        }
        ks_hpdestroy(heap_);
    }
    // A statement made from `sql`; null with the queue's messages kept.
    SQLSTATEMENT_S* Prepare(std::string sql, const char* attributes = "") {
        sql_ = std::move(sql);
        stream_ = ks_ststring_s(heap_, sql_.data(), sql_.size());
        statement_ = SQLCreateStatementS(queue_, nullptr, stream_, attributes, DBC_NTS);
        return statement_;
    }
    std::vector<std::string> Messages() {
        std::vector<std::string> out;
        for (const QueueRecord& r : DrainQueue(queue_)) {
            out.push_back(r.state + " " + r.text);
        }
        return out;
    }

    ScopedQueue queue_;
    KSHEAP heap_ = ks_hpcreate(1024);
    std::string sql_;
    KSHANDLE stream_ = nullptr;
    SQLSTATEMENT_S* statement_ = nullptr;
};

TEST_F(StatementService, EachTreeGoesToItsPlanner) {
    ASSERT_NE(Prepare("CREATE TABLE T (A CHAR(1)); DROP TABLE T; DELETE FROM T; "
                      "INSERT INTO T VALUES (1); SELECT A FROM T; SELECT A FROM T FOR UPDATE; "
                      "UPDATE T SET A = 1"),
              nullptr)
        << testing::PrintToString(Messages());
    EXPECT_THAT(seen.planned, testing::ElementsAre(1, 2, 3, 4, 5, 6, 7));
    EXPECT_EQ(ks_lscount(statement_->planlist), 7);
    // The first plan answers for the statement's columns.
    EXPECT_EQ(SQLNumStatementColsS(queue_, statement_), 0);
}

TEST_F(StatementService, PlannerGetsTheTreesData) {
    sql_ = "DELETE FROM T";
    stream_ = ks_ststring_s(heap_, sql_.data(), sql_.size());
    KSLIST trees = SQLParseS(queue_, heap_, stream_, "");
    ASSERT_NE(trees, nullptr);
    auto* tree = static_cast<SQL_PARSE_TREE_S*>(ks_lssetpos(trees, KS_LS_FIRST, nullptr));
    statement_ = SQLGetStatementContextS(queue_);
    SQL_ACCESS_PLAN_S* plan = SQLGetAccessPlanS(queue_, nullptr, statement_, tree);
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->type, SQL_PLAN_DELETE);
    EXPECT_EQ(seen.tree_data, tree->data.delete_);
    // A tree of no known type has no plan and no message.
    SQL_PARSE_TREE_S odd{99, {}};
    EXPECT_EQ(SQLGetAccessPlanS(queue_, nullptr, statement_, &odd), nullptr);
    EXPECT_EQ(SQLGetAccessPlanS(queue_, nullptr, statement_, nullptr), nullptr);
    EXPECT_EQ(DBCGetMsgCodeS(queue_), DBC_SUCCESS);
}

TEST_F(StatementService, QueryPlansDescribeTheirColumns) {
    SQL_SELECT_PLAN_S select{1, kQuery};
    SQL_UNION_PLAN_S union_plan{kQuery, nullptr, 1};
    SQL_ACCESS_PLAN_S plans[] = {
        {SQL_PLAN_SELECT, {}}, {SQL_PLAN_SELECT_FOR_UPDATE, {}}, {SQL_PLAN_UNION, {}}};
    plans[0].data.select = &select;
    plans[1].data.select = &select;
    plans[2].data.union_ = &union_plan;
    for (SQL_ACCESS_PLAN_S& plan : plans) {
        EXPECT_EQ(SQLNumAccessPlanColsS(queue_, &plan), 4);
        EXPECT_EQ(SQLDescribeAccessPlanColS(queue_, &plan, 0), nullptr);
        EXPECT_EQ(SQLDescribeAccessPlanColS(queue_, &plan, 5), nullptr);
        EXPECT_EQ(SQLDescribeAccessPlanColS(queue_, &plan, 4),
                  reinterpret_cast<SQLRESCOLDESC_S*>(&column_descriptions[4]));
    }
    SQL_ACCESS_PLAN_S insert{SQL_PLAN_INSERT, {}};
    insert.data.other = &select;
    EXPECT_EQ(SQLNumAccessPlanColsS(queue_, &insert), 0);
    EXPECT_EQ(SQLDescribeAccessPlanColS(queue_, &insert, 1), nullptr);
    EXPECT_EQ(SQLNumAccessPlanColsS(queue_, nullptr), 0);
    EXPECT_EQ(DBCGetMsgCodeS(queue_), DBC_SUCCESS);
}

// Results of every plan type, on a statement with or without scrolling.
TEST_F(StatementService, ResultsByPlanTypeWithFilesForScrollableQueries) {
    struct Case {
        int type;
        bool scrollable;
        int executed;
        bool file;
    };
    const Case cases[] = {
        {SQL_PLAN_CREATE_TABLE, true, 1, false},
        {SQL_PLAN_DROP_TABLE, true, 2, false},
        {SQL_PLAN_DELETE, true, 3, false},
        {SQL_PLAN_INSERT, true, 4, false},
        {SQL_PLAN_UPDATE, true, 7, false},
        {SQL_PLAN_SELECT, true, 5, true},
        {SQL_PLAN_SELECT_FOR_UPDATE, true, 5, false},
        {SQL_PLAN_UNION, true, 8, true},
        {SQL_PLAN_SELECT, false, 5, false},
        {SQL_PLAN_UNION, false, 8, false},
    };
    SQL_SELECT_PLAN_S select{0, kQuery};
    SQL_UNION_PLAN_S union_plan{kQuery, nullptr, 0};
    statement_ = SQLGetStatementContextS(queue_);
    statement_->max_rows = 2147483647L;
    SQLEXECUNIT_S unit{};
    unit.statement_context = statement_;
    DBCHANDLE env = &unit;
    for (const Case& c : cases) {
        seen = {};
        statement_->scrollable = c.scrollable ? -1 : 0;
        SQL_ACCESS_PLAN_S plan{c.type, {}};
        plan.data.select = &select;
        if (c.type == SQL_PLAN_UNION) {
            plan.data.union_ = &union_plan;
        }
        SQLRESULT_S* result = SQLGetResultS(queue_, env, &unit, &plan);
        ASSERT_NE(result, nullptr) << c.type;
        EXPECT_THAT(seen.executed, testing::ElementsAre(c.executed)) << c.type;
        EXPECT_EQ(result->max_rows, 2147483647L);
        EXPECT_EQ(result->file != nullptr, c.file) << c.type << " " << c.scrollable;
        EXPECT_EQ(seen.event_env,
                  c.executed == 3 || c.executed == 4 || c.executed == 7 ? env : nullptr);
        EXPECT_EQ(SQLDropResultS(queue_, result), DBC_SUCCESS);
        EXPECT_EQ(seen.files_dropped, c.file ? 1 : 0);
        EXPECT_EQ(result->file, nullptr);
    }
    SQL_ACCESS_PLAN_S unknown{9, {}};
    EXPECT_EQ(SQLGetResultS(queue_, env, &unit, &unknown), nullptr);
    EXPECT_EQ(SQLGetResultS(queue_, env, &unit, nullptr), nullptr);
    EXPECT_EQ(DBCGetMsgCodeS(queue_), DBC_SUCCESS);
}

TEST_F(StatementService, FetchFirstThenNextAndNotWhileExecuting) {
    SQL_SELECT_PLAN_S select{0, kQuery};
    SQL_ACCESS_PLAN_S plan{SQL_PLAN_SELECT_FOR_UPDATE, {}};
    plan.data.select = &select;
    SQLRESULT_S result{};
    result.plan = &plan;
    EXPECT_EQ(SQLFetchQueryRowS(queue_, nullptr, &result), DBC_SUCCESS);
    result.position = 1;
    EXPECT_EQ(SQLFetchQueryRowS(queue_, nullptr, &result), DBC_SUCCESS);
    seen.fetch_answer = 2;
    SQLFetchQueryRowS(queue_, nullptr, &result);
    EXPECT_THAT(seen.fetch_types, testing::ElementsAre(0, 1, 1));
    EXPECT_EQ(seen.stored, 2);
    // A result without a query has no rows.
    SQL_ACCESS_PLAN_S insert{SQL_PLAN_INSERT, {}};
    result.plan = &insert;
    EXPECT_EQ(SQLFetchQueryRowS(queue_, nullptr, &result), DBC_NO_DATA);
    EXPECT_EQ(seen.fetch_types.size(), 3u);
}

TEST_F(StatementService, MissingServicesAreErrorsNamingTheStep) {
    SQLSetEngineServicesS(nullptr);
    const SQL_ENGINE_SERVICES_S none{};
    SQLSetEngineServicesS(&none);
    EXPECT_EQ(Prepare("SELECT A FROM T FOR UPDATE"), nullptr);
    EXPECT_THAT(Messages(),
                testing::ElementsAre("HYC00 The SQL engine has no service registered for planning "
                                     "SELECT FOR UPDATE"));
    SQL_SELECT_PLAN_S select{0, kQuery};
    SQL_ACCESS_PLAN_S plan{SQL_PLAN_SELECT, {}};
    plan.data.select = &select;
    SQLEXECUNIT_S unit{};
    EXPECT_EQ(SQLGetResultS(queue_, nullptr, &unit, &plan), nullptr);
    SQLRESULT_S result{};
    result.plan = &plan;
    EXPECT_EQ(SQLFetchQueryRowS(queue_, nullptr, &result), DBC_ERROR);
    EXPECT_EQ(SQLNumAccessPlanColsS(queue_, &plan), 0);
    EXPECT_THAT(Messages(),
                testing::ElementsAre(
                    "HYC00 The SQL engine has no service registered for executing SELECT",
                    "HYC00 The SQL engine has no service registered for fetching a query row",
                    "HYC00 The SQL engine has no service registered for describing a query"));
}

TEST_F(StatementService, ScrollableResultWithoutFileServiceFails) {
    SQL_ENGINE_SERVICES_S services = AllServices();
    services.create_result_file = nullptr;
    SQLSetEngineServicesS(&services);
    statement_ = SQLGetStatementContextS(queue_);
    statement_->scrollable = -1;
    SQLEXECUNIT_S unit{};
    unit.statement_context = statement_;
    SQL_SELECT_PLAN_S select{0, kQuery};
    SQL_ACCESS_PLAN_S plan{SQL_PLAN_SELECT, {}};
    plan.data.select = &select;
    EXPECT_EQ(SQLGetResultS(queue_, nullptr, &unit, &plan), nullptr);
    EXPECT_EQ(DBCGetMsgCodeS(queue_), DBC_ERROR);
}

}  // namespace
}  // namespace ks::test
