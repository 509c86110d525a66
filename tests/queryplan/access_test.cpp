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
        // A, WHERE restricts B. A FULL join preserves both sides: WHERE
        // restricts neither, and its ON searches B by key in the first pass.
        AccessCase{"SELECT * FROM A RIGHT OUTER JOIN B ON A.ID = B.ID WHERE B.ID = 1",
                   {"A: (ID=<-B)", "B: (ID=)"}},
        AccessCase{"SELECT * FROM A FULL OUTER JOIN B ON A.ID = B.ID WHERE B.ID = 1",
                   {"A: none", "B: (ID=<-A)"}},
        // Tables after a join are plain again.
        AccessCase{"SELECT * FROM A LEFT OUTER JOIN B ON A.ID = B.ID, C WHERE C.ID = 2",
                   {"A: none", "B: (ID=<-A)", "C: (ID=)"}}));

// The entry that derives one table's access predicates from a condition
// given apart: the first call makes the search list, a second narrows it.
TEST_F(AccessSources, OfOneTableFromAConditionGivenApart) {
    Compiled compiled(source_, "SELECT * FROM A, B");
    ASSERT_THAT(compiled.messages(), ::testing::IsEmpty());
    SQLSTATEMENT_S* statement = compiled.statement();
    DMBASETABLE_S* b = Items<DMBASETABLE_S>(compiled.query()->tablelist).at(1);
    ks::test::ScopedQueue queue;
    const auto derive = [&](std::string text) {
        KSHANDLE stream = ks_ststring_s(statement->heap, text.data(), text.size());
        KSLIST trees = SQLParseS(queue, statement->heap, stream, nullptr);
        auto* tree = static_cast<SQL_PARSE_TREE_S*>(ks_lssetpos(trees, KS_LS_FIRST, nullptr));
        EXPECT_EQ(DMGetAccessPredicatesS(queue, source_.handle(), statement, compiled.query(), b,
                                         tree->data.select->query->where),
                  DBC_SUCCESS);
        ks_stclose_s(stream);
        return ks::test::DumpSearchList(b->searchlist);
    };
    EXPECT_EQ(ks::test::DumpSearchList(b->searchlist), "none");
    EXPECT_EQ(derive("SELECT * FROM A, B WHERE A.ID = B.ID"), "(ID=<-A)");
    EXPECT_EQ(derive("SELECT * FROM A, B WHERE BONLY = 3"), "(BONLY= AND ID=<-A)");
    EXPECT_THAT(ks::test::DrainQueue(queue), ::testing::IsEmpty());
}

// A term of a join's WHERE that gives a table its key is re-checked on
// each record read by it with the term's own compiled block, the one the
// row fetcher tests it with: one compile of the predicate whatever the
// number of tables whose keys it gives.
TEST_F(AccessSources, ReCheckAJoinTermWithItsOwnBlock) {
    Compiled compiled(source_,
                      "SELECT * FROM A, B, C WHERE A.ID = B.ID AND C.ID = B.ID AND A.AONLY = 1");
    ASSERT_THAT(compiled.messages(), ::testing::IsEmpty());
    const DMQUERYPLAN_S* query = compiled.query();
    ASSERT_NE(query, nullptr);
    const auto term_code = [&](const DMPREDICATE_S* predicate) {
        for (const DMCONJUNCT_S* conjunct : Items<DMCONJUNCT_S>(query->conjunctlist)) {
            if (conjunct->term->type == DM_BOOL_PREDICATE &&
                conjunct->term->data.predicate == predicate) {
                return conjunct->code;
            }
        }
        return DBCLEN{-1};
    };
    int rechecked = 0;
    for (const DMBASETABLE_S* table : Items<DMBASETABLE_S>(query->tablelist)) {
        for (auto* alternative : Items<std::remove_pointer_t<KSLIST>>(table->searchlist)) {
            for (const DMACCESSPREDICATE_S* p : Items<DMACCESSPREDICATE_S>(alternative)) {
                ASSERT_NE(p->source, nullptr) << table->name;
                EXPECT_GE(p->predicate, 0) << table->name;
                EXPECT_EQ(p->predicate, term_code(p->source)) << table->name;
                ++rechecked;
            }
        }
    }
    // A: ID and AONLY, B: ID from A and from C, C: ID.
    EXPECT_EQ(rechecked, 5);
}

// A chain of `count` copies of A, each read by the key of the one before,
// and C found by its unqualified column: from eight tables on the names are
// looked up through the query's index, with the same search lists as a
// short FROM list scanned.
AccessCase Chain(int count) {
    AccessCase chain{"SELECT * FROM C", {"C: (CONLY=<-X1)"}};
    std::string where = " WHERE CONLY = X1.ID AND X1.AONLY = 7";
    for (int i = 1; i <= count; ++i) {
        const std::string x = "X" + std::to_string(i);
        chain.sql += ", A " + x;
        // The terms of WHERE, last first.
        std::string list = i < count ? "ID=<-X" + std::to_string(i + 1) + " AND " : "";
        list += i == 1 ? "AONLY= AND ID=<-C" : "AONLY=<-X" + std::to_string(i - 1);
        chain.searchlists.push_back(x + ": (" + list + ")");
        if (i > 1) {
            where += " AND x" + std::to_string(i - 1) + ".ID = " + x + ".AONLY";
        }
    }
    chain.sql += where;
    return chain;
}

INSTANTIATE_TEST_SUITE_P(LongFromLists, AccessSources,
                         ::testing::Values(Chain(3), Chain(7), Chain(8), Chain(200)));

}  // namespace
