// Which conditions each table's key access may be derived from. An outer
// join keeps every row of its preserved side, so that side is restricted by
// WHERE only; the null-supplying side by its own ON only, never by WHERE,
// whose predicates on it test the null row after the join.
#include <gmock/gmock.h>

#include "tests/planner/planner_fixture.h"

namespace {

using ks::test::Compiled;
using ks::test::Items;
using ks::test::TableSource;

// Every column the conditions test is a key, so each condition a table may
// be restricted by shows in its search list.
void AddKeyedTables(TableSource& source) {
    source.Table("CREATE TABLE A (ID INTEGER PRIMARY KEY, NAME CHAR(10), AONLY INTEGER DUPLICATE)")
        .Table("CREATE TABLE B (ID INTEGER PRIMARY KEY, NAME CHAR(10), BONLY INTEGER DUPLICATE)")
        .Table("CREATE TABLE C (ID INTEGER DUPLICATE, CONLY INTEGER DUPLICATE)");
}

struct AccessCase {
    std::string sql;
    std::vector<std::string> searchlists;  // "table: search list" in FROM order
};

void PrintTo(const AccessCase& c, std::ostream* os) {
    *os << c.sql;
}

class AccessSources : public ::testing::TestWithParam<AccessCase> {
  protected:
    AccessSources() { AddKeyedTables(source_); }
    TableSource source_;
};

TEST_P(AccessSources, FollowTheJoins) {
    Compiled compiled(source_, GetParam().sql);
    ASSERT_THAT(compiled.messages(), ::testing::IsEmpty());
    ASSERT_NE(compiled.query(), nullptr);
    std::vector<std::string> searchlists;
    for (const DMBASETABLE_S* table : Items<DMBASETABLE_S>(compiled.query()->tablelist)) {
        searchlists.push_back(std::string(table->name) + ": " +
                              ks::test::DumpSearchList(table->searchlist));
    }
    EXPECT_EQ(searchlists, GetParam().searchlists);
}

INSTANTIATE_TEST_SUITE_P(
    Joins, AccessSources,
    ::testing::Values(
        AccessCase{"SELECT * FROM A, B WHERE A.ID = B.ID", {"A: (ID=<-B)", "B: (ID=<-A)"}},
        AccessCase{"SELECT * FROM A WHERE ID = 1", {"A: (ID=)"}},
        AccessCase{"SELECT * FROM A", {"A: none"}},
        // Neither A.ID = 5 of the ON nor B.ID IS NULL of WHERE restricts.
        AccessCase{
            "SELECT * FROM A LEFT OUTER JOIN B ON A.ID = 5 AND B.ID = A.ID WHERE B.ID IS NULL",
            {"A: none", "B: (ID=<-A)"}},
        AccessCase{"SELECT * FROM {OJ A LEFT OUTER JOIN B ON A.ID = B.ID}",
                   {"A: none", "B: (ID=<-A)"}},
        AccessCase{"SELECT * FROM A INNER JOIN B ON A.ID = B.ID WHERE A.AONLY = 1",
                   {"A: (AONLY= AND ID=<-B)", "B: (ID=<-A)"}},
        AccessCase{"SELECT * FROM A LEFT OUTER JOIN (B INNER JOIN C ON B.ID = C.ID) ON A.ID = B.ID "
                   "WHERE A.ID = 1",
                   {"A: (ID=)", "B: (ID=<-A)", "C: (ID=<-B)"}},
        // A RIGHT join is read as the LEFT join it mirrors: its ON restricts
        // A, WHERE restricts B. FULL joins preserve both sides: nothing does.
        AccessCase{"SELECT * FROM A RIGHT OUTER JOIN B ON A.ID = B.ID WHERE B.ID = 1",
                   {"A: (ID=<-B)", "B: (ID=)"}},
        AccessCase{"SELECT * FROM A FULL OUTER JOIN B ON A.ID = B.ID WHERE B.ID = 1",
                   {"A: none", "B: none"}},
        // Tables after a join are plain again.
        AccessCase{"SELECT * FROM A LEFT OUTER JOIN B ON A.ID = B.ID, C WHERE C.ID = 2",
                   {"A: none", "B: (ID=<-A)", "C: (ID=)"}}));

}  // namespace
