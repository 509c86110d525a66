// Which conditions each table's key access may be derived from. An outer
// join keeps every row of its preserved side, so that side is restricted by
// WHERE only; the null-supplying side by its own ON only, never by WHERE,
// whose predicates on it test the null row after the join.
#include <gmock/gmock.h>

#include "tests/queryplan/catalog.h"

namespace {

using ks::test::Compiled;
using ks::test::Items;
using ks::test::TableSource;

std::vector<std::string>& Derived() {
    static std::vector<std::string> derived;
    return derived;
}

// Records "table<-WHERE" or "table<-ON(first table of the group)".
DBCRETURN Record(DBCHANDLE, DBCHANDLE, SQLSTATEMENT_S*, DMQUERYPLAN_S* Plan, DMBASETABLE_S* Table,
                 DMBOOLEXPR_S* Condition) {
    std::string source = "WHERE";
    for (const DMJOIN_S* group : Items<DMJOIN_S>(Plan->leftjoinlist)) {
        if (group->boolexpr == Condition) {
            source = "ON(" + std::string(Items<DMBASETABLE_S>(group->tablelist).at(0)->name) + ")";
        }
    }
    Derived().push_back(std::string(Table->name) + "<-" + source);
    return DBC_SUCCESS;
}

struct AccessCase {
    std::string sql;
    std::vector<std::string> derived;
};

void PrintTo(const AccessCase& c, std::ostream* os) {
    *os << c.sql;
}

class AccessSources : public ::testing::TestWithParam<AccessCase> {
  protected:
    AccessSources() {
        ks::test::AddTables(source_);
        DM_PLANNER_HOOKS_S hooks{};
        hooks.access_predicates = Record;
        DMSetPlannerHooksS(&hooks);
        Derived().clear();
    }
    ~AccessSources() override { DMSetPlannerHooksS(nullptr); }
    TableSource source_;
};

TEST_P(AccessSources, FollowTheJoins) {
    Compiled compiled(source_, GetParam().sql);
    ASSERT_THAT(compiled.messages(), ::testing::IsEmpty());
    EXPECT_EQ(Derived(), GetParam().derived);
}

INSTANTIATE_TEST_SUITE_P(
    Joins, AccessSources,
    ::testing::Values(
        AccessCase{"SELECT * FROM A, B WHERE A.ID = B.ID", {"A<-WHERE", "B<-WHERE"}},
        AccessCase{"SELECT * FROM A WHERE ID = 1", {"A<-WHERE"}}, AccessCase{"SELECT * FROM A", {}},
        AccessCase{
            "SELECT * FROM A LEFT OUTER JOIN B ON A.ID = 5 AND B.ID = A.ID WHERE B.ID IS NULL",
            {"A<-WHERE", "B<-ON(B)"}},
        AccessCase{"SELECT * FROM {OJ A LEFT OUTER JOIN B ON A.ID = B.ID}", {"B<-ON(B)"}},
        AccessCase{"SELECT * FROM A INNER JOIN B ON A.ID = B.ID WHERE A.AONLY = 1",
                   {"A<-ON(B)", "A<-WHERE", "B<-ON(B)", "B<-WHERE"}},
        AccessCase{"SELECT * FROM A LEFT OUTER JOIN (B INNER JOIN C ON B.ID = C.ID) ON A.ID = B.ID "
                   "WHERE A.ID = 1",
                   {"A<-WHERE", "B<-ON(B)", "C<-ON(C)"}},
        // RIGHT and FULL joins preserve the other side: no ON restricts it.
        AccessCase{"SELECT * FROM A RIGHT OUTER JOIN B ON A.ID = B.ID WHERE B.ID = 1",
                   {"B<-WHERE"}},
        AccessCase{"SELECT * FROM A FULL OUTER JOIN B ON A.ID = B.ID WHERE B.ID = 1", {}},
        // Tables after a join are plain again.
        AccessCase{"SELECT * FROM A LEFT OUTER JOIN B ON A.ID = B.ID, C WHERE C.ID = 2",
                   {"A<-WHERE", "B<-ON(B)", "C<-WHERE"}}));

}  // namespace
