// The shapes of compiled plans: result rows, join groups, table access, the
// values of an INSERT, and which conditions may restrict each table's rows.
#include <gmock/gmock.h>

#include <set>
#include <sstream>

#include "lib/sql/planner/queryspec.h"
#include "lib/sql/machine/codelisting.h"
#include "tests/queryplan/catalog.h"

namespace {

using ks::test::Compiled;
using ks::test::Items;
using ks::test::Refusal;
using ks::test::TableSource;
using ::testing::ElementsAre;

class Plans : public ::testing::Test {
  protected:
    Plans() { ks::test::AddTables(source_); }
    TableSource source_;
};

// "label offset sqltype/length/precision/nullable" for each result column.
std::vector<std::string> Columns(const DMQUERYPLAN_S* query) {
    std::vector<std::string> columns;
    for (int i = 1; i <= query->columns + query->extracolumns; ++i) {
        const RESULTCOLUMN* column = DMQueryColumnAt(query, i);
        const SQLRESCOLDESC_S& d = column->base.desc;
        columns.push_back(std::string(d.table != nullptr ? d.table : "") + "." + d.label + " " +
                          std::to_string(column->base.offset) + " " +
                          std::to_string(d.type.sqltype) + "/" + std::to_string(d.type.length) +
                          "/" + std::to_string(d.type.precision) + "/" +
                          std::to_string(d.type.nullable));
    }
    return columns;
}

TEST_F(Plans, SelectStarListsEachTableInColumnOrderWithRowOffsets) {
    Compiled compiled(source_, "SELECT * FROM A, T2");
    ASSERT_THAT(compiled.messages(), ::testing::IsEmpty());
    // Each value follows its indicator byte: 1, 1 + 4 + 1, ...
    EXPECT_THAT(Columns(compiled.query()),
                ElementsAre("A.ID 1 4/4/10/1", "A.NAME 6 1/10/10/1", "A.AONLY 17 4/4/10/1",
                            "T2.X 22 4/4/10/1", "T2.Y 27 4/4/10/1"));
    EXPECT_EQ(compiled.query()->rowsize, 31);
    EXPECT_EQ(SQLNumStatementColsS(nullptr, compiled.statement()), 5);
    EXPECT_STREQ(SQLDescribeStatementColS(nullptr, compiled.statement(), 4)->name, "X");
    EXPECT_EQ(SQLDescribeStatementColS(nullptr, compiled.statement(), 6), nullptr);
}

TEST_F(Plans, AliasesLabelAndHiddenColumnsFollowTheResult) {
    Compiled compiled(source_, "SELECT NAME N, ID FROM A ORDER BY AONLY, ID DESC");
    ASSERT_THAT(compiled.messages(), ::testing::IsEmpty());
    const DMQUERYPLAN_S* query = compiled.query();
    EXPECT_EQ(query->columns, 2);
    EXPECT_EQ(query->extracolumns, 1);
    EXPECT_THAT(Columns(query),
                ElementsAre("A.N 1 1/10/10/1", "A.ID 12 4/4/10/1", "A.AONLY 17 4/4/10/1"));
    std::vector<std::string> order;
    for (const DMSORTCOLUMN_S* sort : Items<DMSORTCOLUMN_S>(query->order)) {
        order.push_back(std::to_string(sort->icolumn) + (sort->asc != 0 ? " ASC" : " DESC"));
    }
    EXPECT_THAT(order, ElementsAre("3 ASC", "2 DESC"));
    EXPECT_EQ(query->temporary, 1);
}

TEST_F(Plans, GroupColumnsNotSelectedAreHidden) {
    Compiled compiled(source_, "SELECT COUNT(*), AONLY FROM A GROUP BY NAME, AONLY");
    ASSERT_THAT(compiled.messages(), ::testing::IsEmpty());
    const DMQUERYPLAN_S* query = compiled.query();
    std::vector<int> group;
    for (const int* number : Items<int>(query->group)) {
        group.push_back(*number);
    }
    EXPECT_THAT(group, ElementsAre(3, 2));
    EXPECT_EQ(query->columns, 2);
    // Hidden: NAME, then the group table's value column of COUNT(*).
    EXPECT_EQ(query->extracolumns, 2);
    EXPECT_EQ(DMQueryColumnAt(query, 1)->base.source, DM_SOURCE_SET_FUNCTION);
    EXPECT_EQ(DMQueryColumnAt(query, 2)->base.source, DM_SOURCE_GROUP_BY);
    EXPECT_EQ(DMQueryColumnAt(query, 3)->base.source, DM_SOURCE_GROUP_BY);
    EXPECT_EQ(DMQueryColumnAt(query, 4)->base.source, DM_SOURCE_SET_FUNCTION);
    EXPECT_EQ(ks_lscount(query->setfunctionlist), 1);
    EXPECT_EQ(query->temporary, 1);
}

TEST_F(Plans, KeyOrderNeedsNoTemporaryTable) {
    Compiled by_key(source_, "SELECT * FROM A ORDER BY ID");
    Compiled filtered(source_, "SELECT * FROM A WHERE AONLY = 1 ORDER BY ID");
    Compiled descending(source_, "SELECT * FROM A ORDER BY ID DESC");
    Compiled unsorted(source_, "SELECT * FROM A ORDER BY NAME");
    // No key of A gives these orders: their rows pass a sorting table.
    EXPECT_EQ(descending.query()->temporary, 1);
    EXPECT_EQ(unsorted.query()->temporary, 1);
    EXPECT_EQ(by_key.query()->orderkey, 1);
    EXPECT_EQ(by_key.query()->temporary, 0);
    // A WHERE clause keeps the key's order: still no sort.
    EXPECT_EQ(filtered.query()->orderkey, 1);
    EXPECT_EQ(filtered.query()->temporary, 0);
}

// A statement's text parsed, its first tree compiled by `create` directly,
// its subqueries given their operands by `operand` (none: compiled only).
template <typename Create>
std::vector<std::string> CompileTree(TableSource& source, std::string text, Create create,
                                     SQLSUBQUERYOPERAND operand = nullptr) {
    ks::test::UseQueryCompiler();
    ks::test::ScopedQueue queue;
    SQLSTATEMENT_S* statement = SQLGetStatementContextS(queue);
    statement->subquery_operand = operand;
    KSHANDLE stream = ks_ststring_s(statement->heap, text.data(), text.size());
    KSLIST trees = SQLParseS(queue, statement->heap, stream, nullptr);
    auto* tree = static_cast<SQL_PARSE_TREE_S*>(ks_lssetpos(trees, KS_LS_FIRST, nullptr));
    const bool made = create(queue, source.handle(), statement, tree->data.select) != nullptr;
    std::vector<std::string> messages;
    for (const ks::test::QueueRecord& r : ks::test::DrainQueue(queue)) {
        messages.push_back(r.state + " " + std::to_string(r.native) + " " + r.text);
    }
    EXPECT_EQ(made, messages.empty());
    ks_stclose_s(stream);
    SQLDestroyStatementS(queue, statement);
    return messages;
}

// The statement's grammar lets no ORDER BY reach FOR UPDATE; the plan still
// refuses one that no key serves.
TEST_F(Plans, ForUpdateTakesAnOrderOnlyFromAKey) {
    EXPECT_THAT(CompileTree(source_, "SELECT * FROM A ORDER BY NAME", DMCreateSelectForUpdatePlanS),
                ElementsAre(Refusal("Cursor is not updatable")));
    EXPECT_THAT(CompileTree(source_, "SELECT * FROM A ORDER BY ID", DMCreateSelectForUpdatePlanS),
                ::testing::IsEmpty());
}

// A subquery whose operand cannot be made (memory ran out) fails the
// statement with "HY001"; it never runs as a subquery without rows.
TEST_F(Plans, ASubqueryWithoutItsOperandIsOutOfMemory) {
    const SQLSUBQUERYOPERAND none = [](SQLSTATEMENT_S*, DMQUERYPLAN_S*) {
        return static_cast<ks::sql::machine::SubqueryPlan*>(nullptr);
    };
    for (const char* text : {"SELECT ID FROM A WHERE ID IN (SELECT ID FROM B)",
                             "SELECT ID FROM A WHERE EXISTS (SELECT * FROM B WHERE B.ID = A.ID)",
                             "SELECT ID FROM A WHERE ID = (SELECT MAX(ID) FROM B)"}) {
        const std::vector<std::string> messages =
            CompileTree(source_, text, DMCreateSelectPlanS, none);
        ASSERT_FALSE(messages.empty()) << text;
        EXPECT_EQ(messages.front().substr(0, 5), "HY001") << text;
    }
}

// "name:group type" for each table of the join groups, in group order.
std::vector<std::string> Groups(const DMQUERYPLAN_S* query) {
    std::vector<std::string> groups;
    for (const DMJOIN_S* group : Items<DMJOIN_S>(query->leftjoinlist)) {
        std::string text = std::to_string(group->type) + (group->on >= 0 ? " on:" : ":");
        for (const DMBASETABLE_S* table : Items<DMBASETABLE_S>(group->tablelist)) {
            text += " " + std::string(table->name) + (table->nullable != 0 ? "?" : "");
        }
        groups.push_back(text);
    }
    return groups;
}

TEST_F(Plans, JoinsOpenAGroupPerJoinedTable) {
    Compiled compiled(source_,
                      "SELECT * FROM A LEFT OUTER JOIN B ON A.ID = B.ID, C, T2 "
                      "WHERE C.ID = A.ID");
    ASSERT_THAT(compiled.messages(), ::testing::IsEmpty());
    EXPECT_THAT(Groups(compiled.query()), ElementsAre("0: A", "1 on: B?", "0: C T2"));
    // The null-supplying side describes its columns as nullable.
    EXPECT_THAT(Columns(compiled.query())[3], "B.ID 22 4/4/10/1");

    Compiled nested(
        source_, "SELECT * FROM A LEFT OUTER JOIN (B INNER JOIN C ON B.ID = C.ID) ON A.ID = B.ID");
    ASSERT_THAT(nested.messages(), ::testing::IsEmpty());
    EXPECT_THAT(Groups(nested.query()), ElementsAre("0: A", "1 on: B?", "4 on: C?", "0:"));
}

TEST_F(Plans, UpdatingAKeyColumnReadsSequentially) {
    Compiled key(source_, "UPDATE A SET ID = 5 WHERE NAME = 'x'");
    Compiled other(source_, "UPDATE A SET NAME = 'y' WHERE ID = 1");
    ASSERT_THAT(key.messages(), ::testing::IsEmpty());
    ASSERT_THAT(other.messages(), ::testing::IsEmpty());
    EXPECT_STREQ(key.plan()->data.update.basetable->access, "Sequential");
    EXPECT_STREQ(Items<SQL_BASE_TABLE_S>(key.statement()->tablelist).at(0)->access, "Sequential");
    EXPECT_EQ(other.plan()->data.update.basetable->access, nullptr);
    EXPECT_EQ(Items<SQL_BASE_TABLE_S>(other.statement()->tablelist).at(0)->access, nullptr);
    const auto set = Items<DMINSERTVALUE_S>(other.plan()->data.update.setlist);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0]->icolumn, 2);
    EXPECT_GE(set[0]->expression, 0);
}

TEST_F(Plans, ChangesThroughADuplicateKeyReadSequentially) {
    Compiled select(source_, "SELECT * FROM D WHERE ID = 1");
    Compiled remove(source_, "DELETE FROM D WHERE ID = 1");
    Compiled keyless(source_, "SELECT * FROM C");
    EXPECT_EQ(Items<DMBASETABLE_S>(select.query()->tablelist).at(0)->access, nullptr);
    const DMQUERYPLAN_S* rows = remove.plan()->data.delete_.query;
    EXPECT_STREQ(rows->mode, "Delete");
    EXPECT_STREQ(Items<DMBASETABLE_S>(rows->tablelist).at(0)->access, "Sequential");
    EXPECT_STREQ(Items<DMBASETABLE_S>(keyless.query()->tablelist).at(0)->access, "Sequential");
}

TEST_F(Plans, InsertFillsUnnamedColumnsFirstWithTheNullValue) {
    Compiled compiled(source_, "INSERT INTO A (AONLY, ID) VALUES (?, 7)");
    ASSERT_THAT(compiled.messages(), ::testing::IsEmpty());
    const DMINSERTPLAN_S& insert = compiled.plan()->data.insert;
    std::vector<int> sequence;
    for (const DMINSERTVALUE_S* value : Items<DMINSERTVALUE_S>(insert.sequencelist)) {
        sequence.push_back(value->icolumn);
        EXPECT_GE(value->expression, 0);
    }
    EXPECT_THAT(sequence, ElementsAre(2, 1, 3));
    EXPECT_STREQ(insert.basetable->mode, "Insert");
    // The parameter took the type of its column.
    EXPECT_EQ(compiled.statement()->params, 1);
}

// For each subquery the statement's code runs, innermost first: 1 when it
// runs at every evaluation, 0 when once per execution, its run behind the
// JumpNotZero that tests its flag:
//   JumpNotZero, Push @ (its plan), Push (handle list), CallExternal (run).
std::vector<int> Correlated(TableSource& source, const std::string& sql) {
    Compiled compiled(source, sql);
    EXPECT_THAT(compiled.messages(), ::testing::IsEmpty());
    if (compiled.statement() == nullptr) {
        return {};
    }
    static const std::set<std::string> runs = {
        "CallExternal DMExecuteSubQueryS",         "CallExternal DMExecuteSubQueryValueS",
        "CallExternal DMExecuteSubQueryValueMaxS", "CallExternal DMExecuteSubQueryValueMinS",
        "CallExternal DMExecuteSubQueryExistsS"};
    std::istringstream listing(
        ks::sql::machine::ListCode(*static_cast<PEXECOBJECT>(compiled.statement()->hexecobj), 0));
    std::vector<std::string> ops;
    std::vector<int> correlated;
    for (std::string line; std::getline(listing, line);) {
        ops.push_back(line.substr(line.find(' ') + 1));
        if (runs.contains(ops.back())) {
            EXPECT_GE(ops.size(), 4U);
            correlated.push_back(ops.size() >= 4 && ops[ops.size() - 4].starts_with("JumpNotZero")
                                     ? 0
                                     : 1);
        }
    }
    return correlated;
}

// A subquery is run again for each outer row when it, or a subquery inside
// it, names a table of a query around it.
TEST_F(Plans, CorrelationReachesEveryQueryInBetween) {
    EXPECT_THAT(Correlated(source_,
                           "SELECT * FROM A O WHERE EXISTS (SELECT * FROM B WHERE "
                           "EXISTS (SELECT * FROM C WHERE C.ID = O.ID))"),
                ElementsAre(1, 1));
    EXPECT_THAT(Correlated(source_,
                           "SELECT * FROM A WHERE EXISTS (SELECT * FROM B X WHERE "
                           "EXISTS (SELECT * FROM C WHERE C.ID = X.ID))"),
                ElementsAre(1, 0));
    // The key access of A reads the subquery's rows too: each copy is
    // uncorrelated.
    const std::vector<int> in = Correlated(source_, "SELECT * FROM A WHERE ID IN (SELECT ID FROM B)");
    EXPECT_THAT(in, ::testing::Not(::testing::IsEmpty()));
    EXPECT_THAT(in, ::testing::Each(0));
}

// A query compiled on its own in the scope of an enclosing plan, as the
// planner compiles the subqueries it meets: names of the enclosing query
// make it correlated; without that plan their table is unknown.
TEST_F(Plans, AQueryIsCompiledInTheScopeOfItsEnclosingPlan) {
    Compiled compiled(source_, "SELECT NAME FROM A O");
    ASSERT_THAT(compiled.messages(), ::testing::IsEmpty());
    SQLSTATEMENT_S* statement = compiled.statement();
    const auto inner = [&](DMQUERYPLAN_S* outer, std::vector<std::string>* messages) {
        ks::test::ScopedQueue queue;
        std::string text = "SELECT B.ID FROM B WHERE B.ID = O.ID";
        KSHANDLE stream = ks_ststring_s(statement->heap, text.data(), text.size());
        KSLIST trees = SQLParseS(queue, statement->heap, stream, nullptr);
        auto* tree = static_cast<SQL_PARSE_TREE_S*>(ks_lssetpos(trees, KS_LS_FIRST, nullptr));
        DMQUERYPLAN_S* plan =
            DMCreateQueryPlanS(queue, source_.handle(), statement, outer, tree->data.select->query);
        if (plan != nullptr) {
            EXPECT_GE(DMPrepareQueryS(queue, source_.handle(), statement, plan,
                                      tree->data.select->query),
                      0);
        }
        for (const ks::test::QueueRecord& r : ks::test::DrainQueue(queue)) {
            messages->push_back(r.state + " " + r.text);
        }
        ks_stclose_s(stream);
        return plan;
    };
    std::vector<std::string> messages;
    const DMQUERYPLAN_S* plan = inner(compiled.query(), &messages);
    ASSERT_NE(plan, nullptr);
    EXPECT_THAT(messages, ::testing::IsEmpty());
    EXPECT_EQ(plan->outer, compiled.query());
    EXPECT_EQ(plan->correlated, 1);
    EXPECT_THAT(Items<DMBASETABLE_S>(plan->outerreferences),
                ElementsAre(Items<DMBASETABLE_S>(compiled.query()->tablelist).at(0)));
    EXPECT_STREQ(Items<DMBASETABLE_S>(plan->tablelist).at(0)->name, "B");
    EXPECT_EQ(plan->columns, 1);

    messages.clear();
    EXPECT_EQ(inner(nullptr, &messages), nullptr);
    EXPECT_THAT(messages, ElementsAre("42000 Table not found  \"O\""));
}

// A plan that reads a temporary table resolves names against its result
// columns: by label or name, or by table and name.
TEST_F(Plans, ATemporaryTableIsReadByItsResultColumns) {
    source_.Table("CREATE TABLE TMP (N CHAR(10), ID INTEGER)");
    Compiled compiled(source_, "SELECT NAME N, ID FROM A");
    ASSERT_THAT(compiled.messages(), ::testing::IsEmpty());
    ks::test::ScopedQueue queue;
    const ks::sql::compiler::Compile c{queue, source_.handle(), compiled.statement()};
    DMQUERYPLAN_S* reading = ks::sql::planner::AllocQueryPlan(c, nullptr);
    auto* temporary = c.New<DMBASETABLE_S>();
    const DMQUALIFIEDTABLENAME_S tmp{nullptr, nullptr, "TMP"};
    temporary->table = ks::sql::compiler::LoadTableDefinition(c, &tmp).table;
    ASSERT_NE(temporary->table, nullptr);
    c.Append(reading->tablelist, temporary);
    for (int i = 1; i <= compiled.query()->columns; ++i) {
        *ks::sql::compiler::AddResultColumn(c, reading, false) =
            *DMQueryColumnAt(compiled.query(), i);
    }
    const auto resolve = [&](const char* table, const char* column) {
        const DMCOLUMNNAME_S name{nullptr, nullptr, table, column};
        RESULTCOLUMN result{};
        if (ks::sql::compiler::ResolveColumnName(c, reading, &name, nullptr, &result) < 0) {
            return std::string("-");
        }
        return std::string(result.base.column->name);
    };
    EXPECT_EQ(resolve(nullptr, "N"), "N");
    EXPECT_EQ(resolve(nullptr, "NAME"), "N");
    EXPECT_EQ(resolve(nullptr, "ID"), "ID");
    EXPECT_EQ(resolve("A", "ID"), "ID");
    EXPECT_EQ(resolve("B", "ID"), "-");
    const auto records = ks::test::DrainQueue(queue);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state + " " + records[0].text, "42S22 Column not found  \"B.ID\"");
    DSFreeTableS(queue, temporary->table);
}

struct MaterializeCase {
    std::string sql;
    int materialize;
    int index = 0;  // of the INSERT, DELETE or UPDATE among the statements
};

// Whether the plan reads all its rows before it changes the first.
int MaterializeOf(const SQL_ACCESS_PLAN_S& plan) {
    switch (plan.type) {
        case SQL_PLAN_INSERT:
            return plan.data.insert.materialize;
        case SQL_PLAN_DELETE:
            return plan.data.delete_.materialize;
        case SQL_PLAN_UPDATE:
            return plan.data.update.materialize;
        default:
            return -1;
    }
}

class Materialize : public Plans, public ::testing::WithParamInterface<MaterializeCase> {};

// A query that reads the table it inserts into is read to its end first; so
// are the rows of a DELETE or UPDATE whose correlated subquery reads the
// table it changes.
TEST_P(Materialize, WhenTheQueryReadsTheTarget) {
    Compiled compiled(source_, GetParam().sql);
    ASSERT_THAT(compiled.messages(), ::testing::IsEmpty());
    EXPECT_EQ(MaterializeOf(*compiled.plan(GetParam().index)), GetParam().materialize);
}

INSTANTIATE_TEST_SUITE_P(
    SameTable, Materialize,
    ::testing::Values(
        MaterializeCase{"INSERT INTO T2 SELECT * FROM T2", 1},
        MaterializeCase{"INSERT INTO T2 SELECT X + 1, Y FROM T2 WHERE Y > 0", 1},
        MaterializeCase{"INSERT INTO T2 SELECT ID, BONLY FROM B", 0},
        MaterializeCase{"INSERT INTO T2 SELECT ID, BONLY FROM B WHERE EXISTS (SELECT * FROM T2)",
                        1},
        MaterializeCase{"INSERT INTO T2 SELECT B.ID, T2.Y FROM B, T2", 1},
        MaterializeCase{"SELECT * FROM T2; INSERT INTO T2 SELECT ID, BONLY FROM B", 0, 1},
        MaterializeCase{"DELETE FROM T2 WHERE EXISTS (SELECT * FROM T2 T3 WHERE T3.X = T2.Y)", 1},
        MaterializeCase{
            "UPDATE T2 SET Y = 0 WHERE Y < (SELECT MAX(Y) FROM T2 T3 WHERE T3.X = T2.X)", 1},
        MaterializeCase{"DELETE FROM T2 WHERE X IN (SELECT Y FROM T2 T3)", 0},
        MaterializeCase{"UPDATE T2 SET Y = 0 WHERE Y < (SELECT MAX(Y) FROM T2 T3)", 0},
        MaterializeCase{"DELETE FROM T2 WHERE EXISTS (SELECT * FROM B WHERE B.ID = T2.X)", 0},
        MaterializeCase{"UPDATE T2 SET Y = 1 WHERE X > 0", 0},
        MaterializeCase{
            "SELECT * FROM T2; DELETE FROM T2 WHERE EXISTS (SELECT * FROM B WHERE B.ID = T2.X)", 0,
            1}));

}  // namespace
