// The code of a statement with a subquery: a correlated subquery runs at
// every evaluation, an uncorrelated one once per execution, its result kept
// in a cell behind a flag.
#include <gmock/gmock.h>

#include "lib/sql/machine/codelisting.h"
#include "tests/queryplan/catalog.h"

namespace {

using ks::test::Compiled;
using ks::test::TableSource;

// The executor's object of a subquery; here the plan stands for it.
void* Operand(SQLSTATEMENT_S* /*statement*/, DMQUERYPLAN_S* plan) {
    return plan;
}

std::string Listing(const std::string& sql) {
    DM_PLANNER_HOOKS_S hooks{};
    hooks.subquery_operand = Operand;
    DMSetPlannerHooksS(&hooks);
    TableSource source;
    ks::test::AddTables(source);
    Compiled compiled(source, sql);
    EXPECT_THAT(compiled.messages(), ::testing::IsEmpty());
    DMSetPlannerHooksS(nullptr);
    if (compiled.statement() == nullptr) {
        return {};
    }
    return ks::sql::machine::ListCode(*static_cast<PEXECOBJECT>(compiled.statement()->hexecobj), 0);
}

// Cells 0 to 40: each plan's state cell, each table's handle and position;
// then the cells of the column references in the order they are compiled.
// The subquery's code (its WHERE, then its result columns) is skipped by
// the Jump in front of it; the outer WHERE follows, then the outer result.
TEST(Listing, OfACorrelatedSubquery) {
    EXPECT_EQ(Listing("SELECT NAME FROM A O WHERE EXISTS (SELECT * FROM B WHERE B.ID = O.ID)"),
              "0 Jump 20\n"
              "2 PushData 48\n"  // B.ID
              "4 PushData 56\n"  // O.ID, a reference of the subquery
              "6 Push 1\n"
              "8 CallExternal DMExecuteComparisonS\n"
              "10 Stop\n"
              "11 PushData 64\n"
              "13 Stop\n"
              "14 PushData 72\n"
              "16 Stop\n"
              "17 PushData 80\n"
              "19 Stop\n"
              // Run at every evaluation.
              "20 Push @\n"
              "22 Push /Kestrum/SQL/Statement/TableHandleList\n"
              "24 CallExternal DMExecuteSubQueryExistsS\n"
              "26 Stop\n"
              "27 PushData 88\n"  // NAME
              "29 Stop\n");
}

TEST(Listing, OfAnUncorrelatedSubquery) {
    EXPECT_EQ(Listing("SELECT NAME FROM A O WHERE EXISTS (SELECT * FROM B WHERE B.ID = 5)"),
              "0 Jump 20\n"
              "2 PushData 48\n"
              "4 Push @\n"
              "6 Push 1\n"
              "8 CallExternal DMExecuteComparisonS\n"
              "10 Stop\n"
              "11 PushData 56\n"
              "13 Stop\n"
              "14 PushData 64\n"
              "16 Stop\n"
              "17 PushData 72\n"
              "19 Stop\n"
              // Run once per execution: the flag at 80, the value at 88.
              "20 PushData 80\n"
              "22 JumpNotZero 36\n"
              "24 Push @\n"
              "26 Push /Kestrum/SQL/Statement/TableHandleList\n"
              "28 CallExternal DMExecuteSubQueryExistsS\n"
              "30 PopData 88\n"
              "32 Push 1\n"
              "34 PopData 80\n"
              "36 PushData 88\n"
              "38 Stop\n"
              "39 PushData 96\n"
              "41 Stop\n");
}

}  // namespace
