// Statement execution: execution units, parameters checked before any
// table is opened, the session user's privileges, the open attribute
// strings, the walk over the results and the access plan made once.
#include "lib/dbc/config/debugsink.h"
#include "lib/base/platform/process/environment.h"
#include "lib/base/containers/table.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/dbc/config/debuglog.h"
#include "lib/sql/compiler/parameter.h"
#include "lib/sql/planner/tabletree.h"
#include "lib/sql/sqltableopen.h"
#include "tests/execution/execution_fixture.h"
#include "tests/support/scratch_files.h"

namespace ks::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using Execution = EngineTest;

// A parameter without a value fails with 07002 before any table is opened:
// the missing table file would give another message.
TEST_F(Execution, AParameterWithoutValueFailsBeforeAnyTableIsOpened) {
    // The rows 1 and 3 match the two values given below, so the statement would give rows if the
    // unset second parameter were let through as matching nothing.
    Table("CREATE TABLE A (ID INTEGER)", {"INSERT INTO A VALUES (1)", "INSERT INTO A VALUES (3)"});
    Prepared statement(queue_, handle_, "SELECT ID FROM A WHERE ID = ? OR ID = ? OR ID = ?", "");
    ASSERT_NE(statement.get(), nullptr) << Dump();
    ASSERT_EQ(statement.get()->params, 3);
    DBCVALUE one{}, three{};
    one.type = three.type = DBC_VALUE_INTEGER;
    one.data.i = 1;
    three.data.i = 3;
    // The parameter table counts from 1, in the order of the question marks, so parameter(2) would
    // be the one between the two set here.
    auto parameter = [&](int n) {
        return static_cast<SQLPARAM*>(ks_tbget(statement.get()->paramtable, n));
    };
    // The gap lies in the middle: a check that looked at the first or the last parameter alone
    // would not notice it.
    parameter(1)->value = &one;
    parameter(3)->value = &three;
    // The file goes after the statement is prepared, so it is the execution alone that could run
    // into its absence.
    DropFile("A");
    EXPECT_EQ(SQLExecuteStatementS(queue_, nullptr, session_, statement.get()), nullptr);
    EXPECT_THAT(Messages(queue_),
                ElementsAre("07002 0 Missing value assignment for a dynamic parameter"));
    // A refused execution must not leave a half-made unit in the session's list, where nobody
    // holds a pointer to destroy it by.
    EXPECT_EQ(ks_lscount(session_->exec_unit_list), 0);
}

TEST_F(Execution, ParametersGiveTheirValues) {
    Table("CREATE TABLE A (ID INTEGER)",
          {"INSERT INTO A VALUES (1)", "INSERT INTO A VALUES (2)", "INSERT INTO A VALUES (3)"});
    Prepared statement(queue_, handle_, "SELECT ID FROM A WHERE ID = ? OR ID = ?", "");
    ASSERT_NE(statement.get(), nullptr) << Dump();
    DBCVALUE values[2]{};
    // The formula n * 3 - 2 gives 1 for the first parameter and 4 for the second. The table has no
    // 4, so one row comes back; the rows 2 and 3, which no parameter names, must stay out. The
    // parameters hold the addresses of the values, so the array has to outlive the fetches.
    for (int n = 1; n <= 2; ++n) {
        values[n - 1].type = DBC_VALUE_INTEGER;
        values[n - 1].data.i = n * 3 - 2;
        static_cast<SQLPARAM*>(ks_tbget(statement.get()->paramtable, n))->value = &values[n - 1];
    }
    SQLEXECUNIT_S* unit = SQLExecuteStatementS(queue_, nullptr, session_, statement.get());
    ASSERT_NE(unit, nullptr) << Dump();
    std::vector<Row> rows;
    while (SQLFetchRowS(queue_, unit->hrununit, unit->current_result) == DBC_SUCCESS) {
        rows.push_back(CurrentRow(*unit->current_result));
    }
    EXPECT_EQ(rows, Rows({{"1"}}));
    // Running out of rows is the expected end of the loop, not an error: its code is taken back
    // before the unit is destroyed, whose own return value is checked next.
    DBCResetMsgCodeS(queue_, DBC_NO_DATA);
    EXPECT_EQ(SQLDestroyExecUnitS(queue_, unit), DBC_SUCCESS);
}

// An ended execution leaves its run unit to the statement's next one, which
// starts afresh: the values an IN subquery kept and the value a scalar
// subquery gave in one execution are never those of the next.
TEST_F(Execution, AKeptRunUnitStartsEachExecutionAfresh) {
    Table("CREATE TABLE A (ID INTEGER)", {"INSERT INTO A VALUES (1)", "INSERT INTO A VALUES (2)",
                                          "INSERT INTO A VALUES (3)", "INSERT INTO A VALUES (4)"});
    // The two subqueries have a parameter each, so that one run can change the list of the IN, the
    // next the value of the scalar subquery. COUNT and MAX together tell which rows passed.
    Prepared statement(queue_, handle_,
                       "SELECT COUNT(*), MAX(ID) FROM A WHERE ID IN (SELECT X.ID FROM A X WHERE "
                       "X.ID > ?) AND ID <= (SELECT MAX(Y.ID) FROM A Y WHERE Y.ID < ? + 3)",
                       "");
    ASSERT_NE(statement.get(), nullptr) << Dump();
    // The addresses are set once, before the first run; later runs change just the integers behind
    // them. The array therefore stays in place for the whole test.
    DBCVALUE values[2]{};
    for (int n = 1; n <= 2; ++n) {
        values[n - 1].type = DBC_VALUE_INTEGER;
        static_cast<SQLPARAM*>(ks_tbget(statement.get()->paramtable, n))->value = &values[n - 1];
    }
    // The run {2, 2} leaves 3 and 4 in the IN list and 4 as the upper bound, so it gives 2 rows
    // and the maximum 4; with the list of the run before, 1 to 4, it would count 4. The run {0, 0}
    // has the full list and the bound 2, the greatest ID below 3, so it gives 2 and 2; with the
    // old bound 4 it would count 4. {3, 0} asks for an ID above 3 and at most 2: no row, hence the
    // count 0 and a null maximum. The last run repeats the first, after an empty one.
    const struct {
        int above;  // the IN subquery's rows: ID > above
        int below;  // the scalar subquery's value: MAX(ID) below below + 3
        std::vector<Row> rows;
    } runs[] = {{0, 2, {{"4", "4"}}}, {2, 2, {{"2", "4"}}}, {0, 0, {{"2", "2"}}},
                {3, 0, {{"0", "-"}}}, {1, 1, {{"2", "3"}}}, {0, 2, {{"4", "4"}}}};
    PRUNUNIT kept = nullptr;
    for (const auto& run : runs) {
        values[0].data.i = run.above;
        values[1].data.i = run.below;
        SQLEXECUNIT_S* unit = SQLExecuteStatementS(queue_, nullptr, session_, statement.get());
        ASSERT_NE(unit, nullptr) << Dump();
        // From the second run on the handle must be the one of the run before. Without this check
        // the test could pass on a new run unit each time and say nothing about stale values.
        if (kept != nullptr) {
            EXPECT_EQ(unit->hrununit, kept);
        }
        kept = unit->hrununit;
        std::vector<Row> rows;
        while (SQLFetchRowS(queue_, unit->hrununit, unit->current_result) == DBC_SUCCESS) {
            rows.push_back(CurrentRow(*unit->current_result));
        }
        DBCResetMsgCodeS(queue_, DBC_NO_DATA);
        EXPECT_EQ(rows, run.rows) << run.above << " " << run.below;
        // The unit has to end before the next round: two executions alive at once get run units of
        // their own, as the next test shows, and the comparison with the kept handle would fail.
        EXPECT_EQ(SQLDestroyExecUnitS(queue_, unit), DBC_SUCCESS);
    }
}

TEST_F(Execution, EachExecutionHasItsOwnUnitTablesAndResults) {
    Table("CREATE TABLE A (ID INTEGER)", {"INSERT INTO A VALUES (1)"});
    Prepared statement(queue_, handle_, "INSERT INTO A VALUES (2); SELECT ID FROM A", "");
    ASSERT_NE(statement.get(), nullptr) << Dump();
    // Both executions are started before either is read or destroyed, so anything they shared
    // would show. Each runs its INSERT, which is why the table ends with the row 2 twice.
    SQLEXECUNIT_S* first = SQLExecuteStatementS(queue_, nullptr, session_, statement.get());
    SQLEXECUNIT_S* second = SQLExecuteStatementS(queue_, nullptr, session_, statement.get());
    ASSERT_NE(first, nullptr) << Dump();
    ASSERT_NE(second, nullptr) << Dump();
    EXPECT_NE(first->heap, second->heap);
    EXPECT_NE(first->hrununit, second->hrununit);
    // The session's list holds the units alive: 2 here, then 1 and 0 as they are destroyed below.
    EXPECT_EQ(ks_lscount(session_->exec_unit_list), 2);
    for (SQLEXECUNIT_S* unit : {first, second}) {
        EXPECT_EQ(unit->session_context, session_);
        EXPECT_EQ(unit->statement_context, statement.get());
        // A for the SELECT: the INSERT ended its own when it returned.
        EXPECT_EQ(ks_lscount(unit->table_handle_list), 1);
        // The time is taken from the clock, so only a lower bound of the year can be checked; the
        // fraction is expected to be zero.
        EXPECT_GE(unit->execution_time.year, 2024);
        EXPECT_EQ(unit->execution_time.fraction, 0u);
        ASSERT_EQ(ks_lscount(unit->result_list), 2);
        // Right after the execution the current result is the first statement's, the row count of
        // the INSERT. One call of SQLGetNextResultS moves to the rows of the SELECT, a second
        // finds nothing, returns null and clears current_result too.
        SQLRESULT_S* count = unit->current_result;
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->type, SQL_RESULT_ROWCOUNT);
        EXPECT_EQ(count->rowcount, 1);
        SQLRESULT_S* rows = SQLGetNextResultS(queue_, unit);
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(rows->type, SQL_RESULT_ROWS);
        EXPECT_EQ(rows->plan->type, SQL_PLAN_SELECT);
        EXPECT_EQ(unit->current_result, rows);
        EXPECT_EQ(SQLGetNextResultS(queue_, unit), nullptr);
        EXPECT_EQ(unit->current_result, nullptr);
        EXPECT_EQ(DBCGetMsgCodeS(queue_), DBC_NO_DATA);
        // Reset so that the second unit's walk starts without the first one's end-of-results code,
        // and so that the queue is empty for the check at the end of the test.
        DBCResetMsgCodeS(queue_, DBC_NO_DATA);
    }
    EXPECT_EQ(SQLDestroyExecUnitS(queue_, first), DBC_SUCCESS);
    EXPECT_EQ(ks_lscount(session_->exec_unit_list), 1);
    EXPECT_EQ(SQLDestroyExecUnitS(queue_, second), DBC_SUCCESS);
    EXPECT_EQ(ks_lscount(session_->exec_unit_list), 0);
    EXPECT_EQ(Run("SELECT ID FROM A"), Rows({{"1"}, {"2"}, {"2"}}));
    // Null arguments.
    EXPECT_EQ(SQLExecuteStatementS(queue_, nullptr, nullptr, statement.get()), nullptr);
    EXPECT_EQ(SQLExecuteStatementS(queue_, nullptr, session_, nullptr), nullptr);
    EXPECT_EQ(SQLGetNextResultS(queue_, nullptr), nullptr);
    // Destroying no unit counts as success, so a caller can clean up after a failed execution
    // without testing the pointer. None of these four calls leaves a message, as the next check
    // shows.
    EXPECT_EQ(SQLDestroyExecUnitS(queue_, nullptr), DBC_SUCCESS);
    EXPECT_THAT(Messages(queue_), IsEmpty());
}

// DDL opens no table and gives no result; the tables it makes are used by
// the next statements.
// The access plan depends on the statement alone: it is made at the first
// execution and every later one reads by it, with its own parameter values
// and its own position in the key.
TEST_F(Execution, APreparedStatementIsPlannedOnceAndEachExecutionReadsItsOwnKeys) {
    Table("CREATE TABLE A (ID INTEGER, V INTEGER, PRIMARY KEY (ID))",
          {"INSERT INTO A VALUES (1, 10)", "INSERT INTO A VALUES (2, 20)",
           "INSERT INTO A VALUES (3, 30)"});
    Table("CREATE TABLE B (ID INTEGER, A_ID INTEGER, PRIMARY KEY (ID))",
          {"INSERT INTO B VALUES (7, 1)", "INSERT INTO B VALUES (8, 3)",
           "INSERT INTO B VALUES (9, 3)"});
    struct Case {
        const char* text;
        std::vector<std::vector<int>> values;  // parameter values per execution
        std::vector<std::vector<Row>> rows;    // what each execution gives
    };
    // The cases share the tables and run in this order, each on what the one before left. The
    // UPDATE sets V to -1 and -2 for the items 1 and 2 and finds no item 4; the join therefore
    // reads -1 for B's row 7, which leads to A's row 1; the DELETE removes row 3 at its second
    // execution and finds nothing at its third. The values follow the question marks in the text,
    // so {-2, 2} means V = -2 and ID = 2.
    const Case cases[] = {
        {"UPDATE A SET V = ? WHERE ID = ?",
         {{-2, 2}, {-4, 4}, {-1, 1}, {-2, 2}},
         {Rows({{"1"}}), Rows({{"0"}}), Rows({{"1"}}), Rows({{"1"}})}},
        {"SELECT A.ID, A.V FROM B, A WHERE B.A_ID = A.ID AND B.ID = ?",
         {{9}, {7}, {10}, {8}},
         {Rows({{"3", "30"}}), Rows({{"1", "-1"}}), {}, Rows({{"3", "30"}})}},
        {"DELETE FROM A WHERE ID = ?", {{5}, {3}, {3}}, {Rows({{"0"}}), Rows({{"1"}}), Rows({{"0"}})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Prepared statement(queue_, handle_, c.text, "");
        ASSERT_NE(statement.get(), nullptr) << Dump();
        auto* plan = static_cast<SQL_ACCESS_PLAN_S*>(
            ks_lssetpos(statement.get()->planlist, KS_LS_FIRST, nullptr));
        ASSERT_NE(plan, nullptr);
        // Each type of plan keeps its query in a member of its own, so the type must be looked at
        // before the member is read. The three cases need just these three types.
        const DMQUERYPLAN_S* query = plan->type == SQL_PLAN_UPDATE   ? plan->data.update.query
                                     : plan->type == SQL_PLAN_DELETE ? plan->data.delete_.query
                                                                     : plan->data.select.query;
        ASSERT_NE(query, nullptr);
        // Preparing the statement does not plan it: the flag is still 0 here and must be 1 after
        // the first execution.
        EXPECT_EQ(query->planned, 0);
        // What the planner makes: the key plans of a single table, or a
        // join's tables in their reading order.
        const auto made = [](const DMQUERYPLAN_S* q) -> const void* {
            // A query plan without a table of its own passes on to its dependent one; the walk
            // stops at the first plan that has a table, or at the end of the chain, where the
            // result is null.
            while (q->table == nullptr && q->dependent != nullptr) {
                q = q->dependent;
            }
            return q->table == nullptr                  ? nullptr
                   : q->table->type == DM_TABLE_JOINED ? static_cast<const void*>(
                                                             q->table->table.joined.tablelist)
                                                       : q->table->table.base.accesslist;
        };
        const void* first = nullptr;
        for (std::size_t run = 0; run < c.values.size(); ++run) {
            // The values live for one round, while the statement keeps their addresses. Every
            // round must therefore set all its parameters again before it executes, as the loop
            // below does.
            std::vector<DBCVALUE> values(c.values[run].size());
            for (std::size_t n = 0; n < values.size(); ++n) {
                values[n].type = DBC_VALUE_INTEGER;
                values[n].data.i = c.values[run][n];
                // Parameters count from 1 and the vector from 0, hence the 1 added.
                static_cast<SQLPARAM*>(ks_tbget(statement.get()->paramtable,
                                                static_cast<int>(n) + 1))
                    ->value = &values[n];
            }
            EXPECT_EQ(Execute(statement.get()), c.rows[run]) << "execution " << run;
            EXPECT_EQ(query->planned, 1);
            // The plan stays where the first execution made it.
            if (run == 0) {
                first = made(query);
                EXPECT_NE(first, nullptr);
            }
            // The comparison is by address, not by content: it asks whether the very same list is
            // still in place, which a comparison of equal plans would not tell.
            EXPECT_EQ(made(query), first);
        }
    }
    // What the cases leave together: two rows with the updated values, and no row 3.
    EXPECT_EQ(Run("SELECT ID, V FROM A ORDER BY ID"), Rows({{"1", "-1"}, {"2", "-2"}}));
}

TEST_F(Execution, StatementsWithoutTablesAndTheTablesTheyMake) {
    Prepared create(queue_, handle_, "CREATE TABLE N (ID INTEGER, NAME CHAR(4))", "FileType=Temp");
    ASSERT_NE(create.get(), nullptr) << Dump();
    SQLEXECUNIT_S* unit = SQLExecuteStatementS(queue_, nullptr, session_, create.get());
    ASSERT_NE(unit, nullptr) << Dump();
    // A unit without tables or results is still a success. A failed execution gives a null pointer
    // instead, so callers must tell the two apart by the unit, not by current_result, which is
    // null here as well.
    EXPECT_EQ(ks_lscount(unit->table_handle_list), 0);
    EXPECT_EQ(ks_lscount(unit->result_list), 0);
    EXPECT_EQ(unit->current_result, nullptr);
    EXPECT_EQ(SQLDestroyExecUnitS(queue_, unit), DBC_SUCCESS);
    EXPECT_THAT(Messages(queue_), IsEmpty());
    EXPECT_EQ(Run("INSERT INTO N VALUES (7, 'abc')"), Rows({{"1"}}));
    EXPECT_EQ(Run("SELECT ID, NAME FROM N"), Rows({{"7", "abc"}}));
    EXPECT_EQ(Run("DROP TABLE N", "FileType=Temp"), Rows({}));
    // Run gives a failure as a single row that starts with "error:", so the size is checked before
    // the row is read.
    const std::vector<Row> gone = Run("SELECT ID FROM N");
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_THAT(gone[0], ElementsAre("error:", HasSubstr("Table not found")));
}

TEST_F(Execution, ATableThatCannotBeOpenedLeavesNoUnit) {
    Table("CREATE TABLE A (ID INTEGER)");
    Table("CREATE TABLE B (ID INTEGER)");
    Prepared statement(queue_, handle_, "SELECT A.ID FROM A, B", "");
    ASSERT_NE(statement.get(), nullptr) << Dump();
    // Only B's file goes, while A's stays usable: the execution has to fail as a whole and give up
    // whatever it had already set up for the statement.
    DropFile("B");
    EXPECT_EQ(SQLExecuteStatementS(queue_, nullptr, session_, statement.get()), nullptr);
    EXPECT_THAT(Messages(queue_), Not(IsEmpty()));
    EXPECT_EQ(ks_lscount(session_->exec_unit_list), 0);
}

// The attribute string a table is opened with: the mode first, the options
// of the statement in a fixed order, the table's attributes last.
TEST(OpenAttributes, ModeOptionsAndAttributesInOrder) {
    ScopedQueue queue;
    // The function needs no database: zeroed structures with the few fields it reads are enough.
    // The table points to the definition, so changing the definition's file type in the loop
    // changes what the table is opened as.
    DSTABLE_S definition{};
    SQL_BASE_TABLE_S table{};
    table.table = &definition;
    table.mode = const_cast<char*>("Select");
    SQLSTATEMENT_S statement{};
    struct Case {
        int filetype;
        // Each option is a pointer to a field of the statement with its value, so a case names
        // just the fields it sets and the loop can assign them without knowing which they are.
        std::vector<std::pair<char * SQLSTATEMENT_S::*, const char*>> options;
        const char* access;
        const char* attributes;
        std::string expected;
    };
    // The first four cases, with file types 8, 7, 4 and 5 and a null or empty attribute string,
    // get CheckAttributes=Yes; types 1 and 11 do not. The long case lists its options in another
    // order than the expected text has them, so the order must come from the function. Its
    // Variables value contains a semicolon and is therefore put in braces, while plain values such
    // as 50 stay bare.
    const Case cases[] = {
        {8, {}, nullptr, nullptr, "Mode=Select;CheckAttributes=Yes"},
        {7, {}, nullptr, "", "Mode=Select;CheckAttributes=Yes"},
        {4, {}, nullptr, nullptr, "Mode=Select;CheckAttributes=Yes"},
        {5, {}, nullptr, nullptr, "Mode=Select;CheckAttributes=Yes"},
        {1, {}, nullptr, "MaxRecLen=10", "Mode=Select;MaxRecLen=10"},
        {11, {}, "Sequential", nullptr, "Mode=Select;Access=Sequential"},
        {1,
         {{&SQLSTATEMENT_S::environment, "E"},
          {&SQLSTATEMENT_S::autocommit, "On"},
          {&SQLSTATEMENT_S::retry_timeout, "3"},
          {&SQLSTATEMENT_S::timeout, "2"},
          {&SQLSTATEMENT_S::isolation_level, "Serializable"},
          {&SQLSTATEMENT_S::variables, "C=D;X=Y"},
          {&SQLSTATEMENT_S::y2ksplit, "50"}},
         "Sequential",
         "Type=Memory",
         "Mode=Select;Access=Sequential;Y2KSplit=50;Variables={C=D;X=Y};"
         "IsolationLevel=Serializable;Timeout=2;RetryTimeout=3;Autocommit=On;Environment=E;"
         "Type=Memory"},
        // A value holding separators stays one value: it cannot add a key.
        {1,
         {{&SQLSTATEMENT_S::timeout, "2;Mode=Delete"}},
         nullptr,
         nullptr,
         "Mode=Select;Timeout={2;Mode=Delete}"},
    };
    for (const Case& c : cases) {
        // The statement is cleared for each case, or the options of the one before would show up
        // in its string. The table's three varying fields are simply overwritten.
        statement = {};
        for (const auto& [field, value] : c.options) {
            statement.*field = const_cast<char*>(value);
        }
        definition.filetype = c.filetype;
        table.access = const_cast<char*>(c.access);
        table.attributes = const_cast<char*>(c.attributes);
        EXPECT_EQ(ks::sql::OpenAttributes(queue, statement, table), c.expected) << c.expected;
    }
    EXPECT_THAT(Messages(queue), IsEmpty());
}

TEST(OpenAttributes, AStringThatDoesNotFitIsAnErrorNotACut) {
    ScopedQueue queue;
    DSTABLE_S definition{};
    // With this file type, as in the test above, no CheckAttributes is added, so the length is
    // that of the mode and the environment alone.
    definition.filetype = 11;
    SQL_BASE_TABLE_S table{};
    table.table = &definition;
    table.mode = const_cast<char*>("Update");
    table.display_name = const_cast<char*>("T");
    SQLSTATEMENT_S statement{};
    // "Mode=Update;Environment=" is 24 characters: 4095 in all still fit.
    for (const std::size_t length : {std::size_t{4071}, std::size_t{4072}}) {
        // A run of one letter holds no separator, so no braces are added to the length: 24 + 4071
        // gives 4095, which fits, and 24 + 4072 gives 4096, which does not. The statement points
        // into this string, so it must live until the call returns.
        std::string environment(length, 'e');
        statement.environment = environment.data();
        const std::string text = ks::sql::OpenAttributes(queue, statement, table);
        if (length == 4071) {
            EXPECT_EQ(text.size(), 4095u);
            EXPECT_THAT(Messages(queue), IsEmpty());
        } else {
            // The caller gets an empty string rather than a shortened one, since a cut could drop
            // an option or leave half a value. The queue then holds the cut's warning first and
            // the error naming the table second.
            EXPECT_EQ(text, "");
            EXPECT_THAT(Messages(queue),
                        ElementsAre(HasSubstr("01004"),
                                    "HY000 0 The open attributes are too long for table  T"));
        }
    }
}

class Privileges : public EngineTest {
  protected:
    // Replaces the base fixture's set-up to start with protection on. The session's user is ALICE,
    // who begins with the right to insert and nothing else; the successful INSERT shows that this
    // one right is enough for it, and gives the tests a row to read.
    void SetUp() override {
        Start(";Protected");
        Table("CREATE TABLE A (ID INTEGER)");
        Grant("A", "ALICE", "INSERT");
        ASSERT_EQ(Run("INSERT INTO A VALUES (1)"), Rows({{"1"}}));
    }
};

TEST_F(Privileges, EachOpenModeNeedsItsGrant) {
    const std::vector<Row> refused = Run("SELECT ID FROM A");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_THAT(refused[0], ElementsAre("error:", "42000 0 No privilege for table  A"));
    EXPECT_EQ(ks_lscount(session_->exec_unit_list), 0);
    // The same query, refused above, works as soon as the right is granted: the session keeps no
    // earlier refusal. The UPDATE and DELETE after it are still refused, so a right to insert or
    // select does not stand in for theirs.
    Grant("A", "ALICE", "SELECT");
    EXPECT_EQ(Run("SELECT ID FROM A"), Rows({{"1"}}));
    EXPECT_THAT(Run("UPDATE A SET ID = 2"),
                ElementsAre(ElementsAre("error:", "42000 0 No privilege for table  A")));
    EXPECT_THAT(Run("DELETE FROM A"),
                ElementsAre(ElementsAre("error:", "42000 0 No privilege for table  A")));
    // Another user holds nothing.
    session_->user = DBCStrAllocS(queue_, session_->heap, "BOB", DBC_NTS);
    // ALICE's right to SELECT does not help here: the check goes by the user the session names at
    // the time of the execution.
    EXPECT_THAT(Run("SELECT ID FROM A"),
                ElementsAre(ElementsAre("error:", "42000 0 No privilege for table  A")));
}

// A positioned DELETE removes a row of a cursor opened for reading and
// updating: it needs the right to delete.
TEST_F(Privileges, APositionedDeleteNeedsTheRightToDelete) {
    Grant("A", "ALICE", "UPDATE");
    // ALICE has no right to SELECT at this point: a cursor FOR UPDATE opens on the right to update
    // alone. The cursor's name is what the positioned statements below refer to.
    auto cursor = Open("SELECT ID FROM A FOR UPDATE", "CursorName=C1");
    ASSERT_NE(cursor->unit(), nullptr) << Dump();
    // The fetch puts the cursor on the row, which a positioned statement needs as its target.
    ASSERT_EQ(cursor->Fetch(), Row{"1"});
    EXPECT_THAT(Run("DELETE FROM A WHERE CURRENT OF C1"),
                ElementsAre(ElementsAre("error:", "42000 0 No privilege for table  A")));
    // The refused DELETE has left both the row and the cursor's position as they were, so the
    // UPDATE still finds its one row.
    EXPECT_EQ(Run("UPDATE A SET ID = 5 WHERE CURRENT OF C1"), Rows({{"1"}}));
    Grant("A", "ALICE", "DELETE");
    EXPECT_EQ(Run("DELETE FROM A WHERE CURRENT OF C1"), Rows({{"1"}}));
    // The cursor is closed before the table is read again. The right to SELECT is granted only
    // now, because the final check is the first plain read of the test.
    cursor.reset();
    Grant("A", "ALICE", "SELECT");
    EXPECT_EQ(Run("SELECT ID FROM A"), Rows({}));
}

// The debug lines of an execution unit's life, under "SQLLibrary".
TEST_F(Execution, TheUnitsLifeIsLogged) {
    Table("CREATE TABLE A (ID INTEGER)");
    Prepared statement(queue_, handle_, "SELECT ID FROM A", "");
    // Both are declared outside the block, since they are compared after the directory and the
    // environment variables set in it are gone.
    std::string unit_number;
    std::vector<std::string> lines;
    {
        os::ScopedTempDirectory dir;
        os::ScopedEnv windir("KESTRUM_WINDIR", dir.path());
        os::ScopedEnv config("KSDEBUGCONF", "debug.ini");
        ASSERT_TRUE(WriteFileBytes(
            dir.File("debug.ini"),
            "[Flags]\nSQLLibrary=ON\n[Output]\nFile=" + dir.File("debug.log") + "\n"));
        // Must follow the writing of the file and the setting of the two variables: this call
        // takes up the debug configuration they lead to.
        DBCDebugLogInitializeS();
        SQLEXECUNIT_S* unit = SQLExecuteStatementS(queue_, nullptr, session_, statement.get());
        ASSERT_NE(unit, nullptr) << Dump();
        // The log writes a unit as its address in decimal. The number is taken while the unit
        // still exists, for comparison with the lines later.
        unit_number = std::to_string(reinterpret_cast<std::intptr_t>(unit));
        SQLDestroyExecUnitS(queue_, unit);
        // The output is taken away from the log file before it is read and before its directory is
        // removed at the end of the block.
        ks::debug::SetDebugOutput({});
        for (const std::string& line : ReadFileLines(dir.File("debug.log"))) {
            // Other lines may be logged under the same flag, so just those that name a unit are
            // kept.
            if (line.find("ExecUnit") != std::string::npos) {
                lines.push_back(line);
            }
        }
    }
    // Set up again now that the environment variables have their former values, so that later
    // tests do not log by the configuration of this one.
    DBCDebugLogInitializeS();
    const std::string statement_number =
        std::to_string(reinterpret_cast<std::intptr_t>(statement.get()));
    // Exactly two lines are expected, in this order. Both must carry the same unit number, and the
    // first ties it to the statement.
    EXPECT_THAT(lines, ElementsAre(HasSubstr("SQLExecuteStatement: Statement=" + statement_number +
                                             ",ExecUnit=" + unit_number),
                                   HasSubstr("SQLDestroyExecUnit: ExecUnit=" + unit_number)));
}

}  // namespace
}  // namespace ks::test
