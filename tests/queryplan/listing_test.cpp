// The code of a statement with a subquery: a correlated subquery runs at
// every evaluation, an uncorrelated one once per execution, its result kept
// in a cell behind a flag.
#include <gmock/gmock.h>

#include "lib/sql/machine/codelisting.h"
#include "tests/queryplan/catalog.h"

namespace {

using ks::test::Compiled;
using ks::test::TableSource;

std::string Listing(const std::string& sql) {
    TableSource source;
    ks::test::AddTables(source);
    Compiled compiled(source, sql);
    EXPECT_THAT(compiled.messages(), ::testing::IsEmpty());
    if (compiled.statement() == nullptr) {
        return {};
    }
    return ks::sql::machine::ListCode(*static_cast<PEXECOBJECT>(compiled.statement()->hexecobj), 0);
}

// Cells 0 to 40: each plan's state cell, each table's handle and position;
// then the cells of the column references in the order they are compiled.
// The subquery's code (its WHERE, its result columns, then the blocks of
// its key access: the value the key is read with and the re-check of the
// predicate it came from) is skipped by the Jump in front of it; the outer
// WHERE follows, then the outer result.
TEST(Listing, OfACorrelatedSubquery) {
    EXPECT_EQ(Listing("SELECT NAME FROM A O WHERE EXISTS (SELECT * FROM B WHERE B.ID = O.ID)"),
              "0 Jump 32\n"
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
              "20 PushData 96\n"  // O.ID, the value B's key is read with
              "22 Stop\n"
              "23 PushData 104\n"  // the re-check of B.ID = O.ID
              "25 PushData 112\n"
              "27 Push 1\n"
              "29 CallExternal DMExecuteComparisonS\n"
              "31 Stop\n"
              // Run at every evaluation.
              "32 Push @\n"
              "34 Push /Kestrum/SQL/Statement/TableHandleList\n"
              "36 CallExternal DMExecuteSubQueryExistsS\n"
              "38 Stop\n"
              "39 PushData 120\n"  // NAME
              "41 Stop\n");
}

TEST(Listing, OfAnUncorrelatedSubquery) {
    EXPECT_EQ(Listing("SELECT NAME FROM A O WHERE EXISTS (SELECT * FROM B WHERE B.ID = 5)"),
              "0 Jump 32\n"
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
              "20 Push @\n"  // 5, the value B's key is read with
              "22 Stop\n"
              "23 PushData 88\n"  // the re-check of B.ID = 5
              "25 Push @\n"
              "27 Push 1\n"
              "29 CallExternal DMExecuteComparisonS\n"
              "31 Stop\n"
              // Run once per execution: the flag at 96, the value at 104.
              "32 PushData 96\n"
              "34 JumpNotZero 48\n"
              "36 Push @\n"
              "38 Push /Kestrum/SQL/Statement/TableHandleList\n"
              "40 CallExternal DMExecuteSubQueryExistsS\n"
              "42 PopData 104\n"
              "44 Push 1\n"
              "46 PopData 96\n"
              "48 PushData 104\n"
              "50 Stop\n"
              "51 PushData 112\n"
              "53 Stop\n");
}

}  // namespace
