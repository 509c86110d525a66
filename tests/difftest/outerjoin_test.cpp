// RIGHT and FULL outer joins on the engine, on SQLite and on PostgreSQL over
// the same rows: a table of written queries, each on the keyed and on the
// unkeyed copies.
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/difftest/difftest_fixture.h"
#include "tests/difftest/odbcpeer.h"
#include "tests/support/databases/test_databases.h"

namespace ks::difftest {
namespace {

// Both tests below go through Compare with the same query table and differ only in the peer they
// hand it. A query added to the table is therefore checked against SQLite and, unless it is marked
// otherwise, against PostgreSQL too.
class OuterJoinTest : public DifferentialTest {
  protected:
    // Runs every written query on the engine and on `peer` (which reads
    // SQLite's table names): the same rows from both.
    void Compare(const std::function<sqlshell::Outcome(const std::string&)>& peer, bool postgresql);
};

// #0# is T1 (ID, A, D, C), #1# T2 (A, B, C), #2# T3 (B, D, C). PostgreSQL
// runs a FULL join only on conditions it can merge or hash: the others are
// checked against SQLite alone.
struct JoinQuery {
    // Tables are written as marks, never by name, because each query is resolved anew for the
    // engine's keyed copy, its unkeyed copy and the peer. The digit in a mark is the table's index
    // in Shapes(), so reordering the shapes would change what the queries read.
    const char* sql;
    // False for the one query whose FULL join has no equality between its two sides, X.B > Y.B AND
    // Y.D < 0. A further term beside an equality is no bar: X.C = Y.C AND Y.D < 0 stays true.
    bool postgresql;
};
// The stored rows hold no NULL, so a NULL in a joined row comes from an outer join's padding, and
// a condition such as X.ID IS NULL picks out rows without a partner. For X.A = Y.A, T1's A runs
// from -4 to 10 while T2's runs from -12 to 27: a T2 row with A = 20 has no partner, and a RIGHT
// or FULL join must still return it, with X.ID NULL. WHERE applies after the padding, so Y.B > 0
// on a FULL join drops the unmatched X rows, whose Y.B is NULL. New queries go at the end if the
// indexes reported for the others are to stay.
const std::vector<JoinQuery> kQueries{
    {"SELECT X.ID, Y.B FROM #0k# X RIGHT OUTER JOIN #1k# Y ON X.A = Y.A", true},
    {"SELECT * FROM #0k# X RIGHT OUTER JOIN #1k# Y ON X.A = Y.A", true},
    {"SELECT X.ID, Y.B FROM #0k# X RIGHT OUTER JOIN #1k# Y ON X.A < Y.B AND X.C <> Y.C", true},
    {"SELECT X.C, Y.C FROM #1k# X RIGHT OUTER JOIN #2k# Y ON X.C = Y.C", true},
    {"SELECT X.ID, Y.B FROM #0k# X RIGHT OUTER JOIN #1k# Y ON X.A = Y.A WHERE X.ID IS NULL", true},
    {"SELECT X.ID, Y.B FROM #0k# X RIGHT OUTER JOIN #1k# Y ON X.A = Y.A WHERE Y.B > 0", true},
    {"SELECT X.ID, Y.B FROM #0k# X RIGHT OUTER JOIN #1k# Y ON X.A = Y.A WHERE X.D >= 0 OR Y.C = "
     "'A'",
     true},
    {"SELECT X.ID, Y.B, Z.D FROM (#0k# X RIGHT OUTER JOIN #1k# Y ON X.A = Y.A) LEFT OUTER JOIN "
     "#2k# Z ON Z.B = Y.B",
     true},
    {"SELECT X.ID, Y.B, Z.D FROM (#0k# X RIGHT OUTER JOIN #1k# Y ON X.A = Y.A) INNER JOIN #2k# Z "
     "ON Z.B = Y.B",
     true},
    {"SELECT X.ID, Y.B, Z.D FROM #2k# Z RIGHT OUTER JOIN (#0k# X INNER JOIN #1k# Y ON X.A = Y.A) "
     "ON Z.B = Y.B",
     true},
    {"SELECT X.ID, Y.B, Z.D FROM #2k# Z RIGHT OUTER JOIN (#0k# X LEFT OUTER JOIN #1k# Y ON X.A = "
     "Y.A) ON Z.B = Y.B",
     true},
    {"SELECT X.ID, Y.B, Z.D FROM #2k# Z LEFT OUTER JOIN (#0k# X RIGHT OUTER JOIN #1k# Y ON X.A = "
     "Y.A) ON Z.B = Y.B",
     true},
    {"SELECT X.ID, Y.B, Z.C FROM #0k# X RIGHT OUTER JOIN #1k# Y ON X.A = Y.A, #2k# Z WHERE Z.C = "
     "Y.C",
     true},
    {"SELECT Y.B, COUNT(*) FROM #0k# X RIGHT OUTER JOIN #1k# Y ON X.A = Y.A GROUP BY Y.B", true},
    {"SELECT DISTINCT X.C FROM #0k# X RIGHT OUTER JOIN #1k# Y ON X.ID = Y.B", true},
    {"SELECT X.ID, Y.B, Z.D FROM (#0k# X LEFT OUTER JOIN #1k# Y ON X.A = Y.A) "
     "RIGHT OUTER JOIN #2k# Z ON Z.B = Y.B",
     true},
    {"SELECT X.ID, Y.B, Z.D FROM (#0k# X RIGHT OUTER JOIN #1k# Y ON X.A = Y.A) "
     "RIGHT OUTER JOIN #2k# Z ON Z.C = X.C OR Z.B < Y.A",
     true},
    {"SELECT * FROM (#1k# Y INNER JOIN #2k# Z ON Z.B = Y.B) RIGHT OUTER JOIN #0k# X "
     "ON X.A = Y.A WHERE Z.D IS NULL OR X.ID > 2",
     true},
    {"SELECT X.ID, Y.B FROM #0k# X FULL OUTER JOIN #1k# Y ON X.A = Y.A", true},
    {"SELECT * FROM #0k# X FULL OUTER JOIN #2k# Y ON X.C = Y.C", true},
    {"SELECT X.C, Y.C FROM #1k# X FULL OUTER JOIN #2k# Y ON X.B > Y.B AND Y.D < 0", false},
    {"SELECT X.C, Y.C, Y.D FROM #1k# X FULL OUTER JOIN #2k# Y ON X.C = Y.C AND Y.D < 0", true},
    {"SELECT X.ID, Y.B FROM #0k# X FULL OUTER JOIN #1k# Y ON X.A = Y.A WHERE X.ID IS NULL OR Y.B "
     "IS NULL",
     true},
    {"SELECT X.ID, Y.B FROM #0k# X FULL OUTER JOIN #1k# Y ON X.A = Y.A WHERE Y.B > 0", true},
    {"SELECT X.ID, Y.B FROM #0k# X FULL OUTER JOIN #1k# Y ON X.A = Y.A WHERE X.D >= 0", true},
    {"SELECT Y.B, COUNT(*) FROM #0k# X FULL OUTER JOIN #1k# Y ON X.A = Y.A GROUP BY Y.B", true},
    {"SELECT DISTINCT X.C, Y.C FROM #1k# X FULL OUTER JOIN #2k# Y ON X.C = Y.C", true},
    {"SELECT Z.C FROM #2k# Z WHERE EXISTS (SELECT * FROM #0k# X FULL OUTER JOIN #1k# Y ON X.A = "
     "Y.A WHERE Y.C = Z.C OR X.C = Z.C)",
     true},
    {"SELECT Y.A FROM #1k# Y WHERE EXISTS (SELECT * FROM #0k# X RIGHT OUTER JOIN #2k# Z ON X.A = "
     "Z.B WHERE Z.C = Y.C AND X.ID IS NULL)",
     true},
    // FULL joins with further tables, RIGHT joins inside longer chains.
    {"SELECT X.ID, Y.B, Z.D FROM (#0k# X FULL OUTER JOIN #1k# Y ON X.A = Y.A) LEFT OUTER JOIN "
     "#2k# Z ON Z.B = Y.B",
     true},
    {"SELECT X.ID, Y.B, Z.D FROM (#0k# X FULL OUTER JOIN #1k# Y ON X.A = Y.A) INNER JOIN #2k# Z "
     "ON Z.C = X.C",
     true},
    {"SELECT X.ID, Y.B, Z.D FROM (#0k# X FULL OUTER JOIN #1k# Y ON X.A = Y.A) LEFT OUTER JOIN "
     "#2k# Z ON Z.B = Y.B OR Z.D = X.D WHERE X.ID IS NULL OR Z.D IS NULL",
     true},
    {"SELECT X.ID, Y.B, Z.C FROM #0k# X FULL OUTER JOIN #1k# Y ON X.A = Y.A, #2k# Z WHERE Z.C = "
     "Y.C OR Z.C = X.C",
     true},
    {"SELECT X.ID, Y.B, Z.D FROM #2k# Z, (#0k# X FULL OUTER JOIN #1k# Y ON X.A = Y.A) WHERE Z.D > "
     "5",
     true},
    {"SELECT X.ID, Y.B, Z.D FROM (#0k# X FULL OUTER JOIN #1k# Y ON X.A = Y.A) FULL OUTER JOIN "
     "#2k# Z ON Z.B = Y.B",
     true},
    {"SELECT X.ID, Y.B, Z.D FROM (#0k# X FULL OUTER JOIN #1k# Y ON X.A = Y.A) FULL OUTER JOIN "
     "#2k# Z ON Z.C = X.C AND Z.D > 0",
     true},
    {"SELECT X.ID, Y.B, Z.D FROM (#0k# X LEFT OUTER JOIN #1k# Y ON X.A = Y.A) FULL OUTER JOIN "
     "#2k# Z ON Z.C = X.C",
     true},
    {"SELECT X.ID, Y.B, Z.D FROM (#0k# X INNER JOIN #1k# Y ON X.A = Y.A) FULL OUTER JOIN #2k# Z "
     "ON Z.B = Y.B",
     true},
    {"SELECT * FROM #2k# Z FULL OUTER JOIN (#0k# X INNER JOIN #1k# Y ON X.A = Y.A) ON Z.B = Y.B",
     true},
    {"SELECT X.ID, Y.B, Z.D FROM (#0k# X FULL OUTER JOIN #1k# Y ON X.A = Y.A) RIGHT OUTER JOIN "
     "#2k# Z ON Z.B = Y.B",
     true},
    {"SELECT X.ID, Y.B, Z.D, W.ID FROM ((#0k# X LEFT OUTER JOIN #1k# Y ON X.A = Y.A) RIGHT OUTER "
     "JOIN #2k# Z ON Z.B = Y.B) LEFT OUTER JOIN #0k# W ON W.D = Z.D",
     true},
    {"SELECT X.ID, Y.B, Z.D, W.ID FROM ((#0k# X INNER JOIN #1k# Y ON X.A = Y.A) RIGHT OUTER JOIN "
     "#2k# Z ON Z.B = Y.B) INNER JOIN #0k# W ON W.A = Z.B OR W.C = X.C",
     true},
    {"SELECT X.ID, Y.B, Z.D, W.ID FROM ((#0k# X LEFT OUTER JOIN #1k# Y ON X.A = Y.A) RIGHT OUTER "
     "JOIN #2k# Z ON Z.B = Y.B) FULL OUTER JOIN #0k# W ON W.D = Z.D",
     true},
    {"SELECT Y.B, COUNT(*), SUM(X.ID), MAX(Z.D) FROM (#0k# X FULL OUTER JOIN #1k# Y ON X.A = "
     "Y.A) LEFT OUTER JOIN #2k# Z ON Z.B = Y.B GROUP BY Y.B",
     true},
    {"SELECT Z.D, X.ID, Y.B FROM #2k# Z LEFT OUTER JOIN (#0k# X FULL OUTER JOIN #1k# Y ON X.A = "
     "Y.A) ON Z.B = Y.B OR Z.C = X.C",
     true},
    {"SELECT * FROM #2k# Z LEFT OUTER JOIN (#0k# X FULL OUTER JOIN #1k# Y ON X.A = Y.A) ON Z.C = "
     "X.C WHERE Z.D > 0",
     true},
    {"SELECT Z.C FROM #2k# Z WHERE EXISTS (SELECT * FROM (#0k# X FULL OUTER JOIN #1k# Y ON X.A = "
     "Y.A) INNER JOIN #2k# V ON V.B = Y.B WHERE V.C = Z.C AND X.ID IS NULL)",
     true},
    // Joins after a parenthesised join ending in a nested joined table.
    {"SELECT X.ID, Y.B, Z.D, W.ID FROM (#0k# X LEFT OUTER JOIN (#1k# Y INNER JOIN #2k# Z ON Z.B = "
     "Y.B) ON X.A = Y.A) LEFT OUTER JOIN #0k# W ON W.D = Z.D",
     true},
    {"SELECT X.ID, Y.B, Z.D, W.ID FROM (#0k# X LEFT OUTER JOIN (#1k# Y LEFT OUTER JOIN #2k# Z ON "
     "Z.B = Y.B) ON X.A = Y.A) FULL OUTER JOIN #0k# W ON W.C = X.C",
     true},
    {"SELECT X.ID, Y.B, Z.D, W.ID FROM (#0k# X LEFT OUTER JOIN (#1k# Y INNER JOIN #2k# Z ON Z.B = "
     "Y.B) ON X.A = Y.A) RIGHT OUTER JOIN #0k# W ON W.A = Y.A",
     true},
    {"SELECT X.ID, Y.B, Z.D, W.ID FROM (#0k# X INNER JOIN (#1k# Y LEFT OUTER JOIN #2k# Z ON Z.B = "
     "Y.B) ON X.C = Y.C) INNER JOIN #0k# W ON W.ID = X.ID OR W.D = Z.D",
     true},
    // RIGHT and FULL joins inside nested joined tables of three tables.
    {"SELECT X.ID, Y.B, Z.D, W.ID FROM #0k# W LEFT OUTER JOIN ((#0k# X FULL OUTER JOIN #1k# Y ON "
     "X.A = Y.A) LEFT OUTER JOIN #2k# Z ON Z.B = Y.B) ON W.D = Z.D OR W.C = X.C",
     true},
    {"SELECT X.ID, Y.B, Z.D, W.ID FROM #0k# W INNER JOIN ((#0k# X FULL OUTER JOIN #1k# Y ON X.A = "
     "Y.A) INNER JOIN #2k# Z ON Z.C = X.C) ON W.C = Z.C",
     true},
    {"SELECT X.ID, Y.B, Z.D, W.ID FROM #0k# W FULL OUTER JOIN ((#0k# X RIGHT OUTER JOIN #1k# Y ON "
     "X.A = Y.A) LEFT OUTER JOIN #2k# Z ON Z.B = Y.B) ON W.ID = X.ID",
     true},
    {"SELECT * FROM #0k# W LEFT OUTER JOIN (#1k# Y INNER JOIN (#0k# X FULL OUTER JOIN #2k# Z ON "
     "Z.C = X.C) ON Y.A = X.A) ON W.C = Y.C WHERE W.D > 0 OR X.ID IS NULL",
     true},
    // Nested joined tables holding RIGHT or FULL joins after a chain's
    // first table, read as units.
    {"SELECT W.ID, X.ID, Y.B, Z.D FROM (#0k# W INNER JOIN #1k# Y ON Y.C = W.C) LEFT OUTER JOIN "
     "(#0k# X FULL OUTER JOIN #2k# Z ON Z.C = X.C) ON W.D = Z.D OR W.ID = X.ID",
     true},
    {"SELECT W.ID, X.ID, Y.B, Z.D FROM (#0k# W LEFT OUTER JOIN #1k# Y ON Y.A = W.A) LEFT OUTER JOIN "
     "(#2k# Z RIGHT OUTER JOIN #0k# X ON Z.C = X.C) ON W.ID = X.ID",
     true},
    {"SELECT W.ID, X.ID, Y.B, Z.D FROM (#0k# W LEFT OUTER JOIN #1k# Y ON Y.A = W.A) INNER JOIN "
     "(#2k# Z FULL OUTER JOIN #0k# X ON Z.C = X.C) ON W.D = Z.D",
     true},
    {"SELECT W.ID, COUNT(*), MAX(Z.D) FROM (#0k# W INNER JOIN #1k# Y ON Y.C = W.C) LEFT OUTER "
     "JOIN (#2k# Z FULL OUTER JOIN #0k# X ON X.C = Z.C) ON W.C = X.C GROUP BY W.ID",
     true},
    {"SELECT W.ID, X.ID, Y.B, Z.D FROM ((#0k# W FULL OUTER JOIN #1k# Y ON Y.A = W.A) LEFT OUTER "
     "JOIN (#2k# Z FULL OUTER JOIN #0k# X ON Z.C = X.C) ON W.ID = X.ID AND X.ID IS NOT NULL) "
     "LEFT OUTER JOIN #2k# V ON V.D = W.D",
     true},
    {"SELECT W.ID, X.ID, Y.B, Z.D FROM (#0k# W INNER JOIN #1k# Y ON Y.C = W.C) FULL OUTER JOIN "
     "(#2k# Z INNER JOIN #0k# X ON X.C = Z.C) ON W.ID = X.ID",
     true},
    {"SELECT W.ID, X.ID, Y.B, Z.D FROM (#0k# W LEFT OUTER JOIN #1k# Y ON Y.C = W.C) RIGHT OUTER "
     "JOIN (#2k# Z LEFT OUTER JOIN #0k# X ON X.C = Z.C) ON W.D = Z.D",
     true},
    {"SELECT W.ID, X.ID, Y.B, Z.D FROM (#0k# W INNER JOIN #1k# Y ON Y.C = W.C) FULL OUTER JOIN "
     "(#2k# Z FULL OUTER JOIN #0k# X ON X.C = Z.C) ON W.ID = X.ID",
     true},
};

// Takes each query through the engine twice, on the keyed and then on the unkeyed copies, and
// holds each result against the peer's. Keys may change how the engine reads a table but never
// which rows a join gives, so both passes must agree with the peer. `postgresql` tells only
// whether to leave out the queries marked as unfit for it; the peer itself is whatever the
// callback runs.
void OuterJoinTest::Compare(const std::function<sqlshell::Outcome(const std::string&)>& peer,
                            bool postgresql) {
    int index = 0;
    for (const auto& [query, runs_on_postgresql] : kQueries) {
        for (const bool unkeyed : {false, true}) {
            // Skips both passes of the query but still reaches the increment below, so an index
            // means the same query in both tests: PostgreSQL leaves out query 20, and the next one
            // is still 21.
            if (postgresql && !runs_on_postgresql) {
                continue;
            }
            const std::string ours = Resolve(query, Side::kEngine, unkeyed);
            // Side::kSqlite also serves PostgreSQL, whose tables are made by SqliteSetup under the
            // same names. That setup makes a single copy of each table, so the two engine passes
            // are compared with the same peer data.
            const std::string theirs = Resolve(query, Side::kSqlite, unkeyed);
            const sqlshell::Outcome engine = Engine(ours);
            const sqlshell::Outcome other = peer(theirs);
            // No sorted columns are passed, unlike for the generated queries: none of the written
            // queries has an ORDER BY, so SQL promises no row order on either side.
            std::string difference = Difference(engine, other);
            // When both sides fail, Difference can find nothing to report. Without this text a
            // query that neither side accepts would count as agreement and the join would go
            // untested.
            if (difference.empty() && engine.error) {
                difference = "both refused the query";
            }
            // A false result ends the whole comparison, including the unkeyed pass and all later
            // queries, not just this pass.
            if (!Check(index, difference, ours, engine, theirs, other)) {
                return;
            }
        }
        // Counted once per query, after both passes, so the keyed and unkeyed runs of a query
        // share an index; the statement text tells them apart.
        ++index;
    }
}

// With `postgresql` false nothing is skipped, so this is the only check of the query that
// PostgreSQL cannot run.
TEST_P(OuterJoinTest, WrittenJoinsGiveSqlitesRows) {
    Compare([&](const std::string& sql) { return Sqlite(sql); }, false);
}

// Without a connection string the test is skipped with the reason, but a configured database that
// cannot be reached or set up fails it. The peer is a local object, so its schema is dropped on
// every way out after it is made, a failed ASSERT included.
TEST_P(OuterJoinTest, WrittenJoinsGivePostgresqlsRows) {
    const test::TestDatabase database = test::FindTestDatabase("postgresql");
    if (database.connection.empty()) {
        GTEST_SKIP() << database.why;
    }
    // The process id and the file type keep runs that share a database apart: process 4711 makes
    // difftest_4711_temp and difftest_4711_isam. Both parts end up in an unquoted schema name, so
    // a new file type must be made of characters allowed there.
    OdbcPeer postgresql(database.connection,
                        "difftest_" + std::to_string(getpid()) + "_" + std::string(GetParam()));
    ASSERT_TRUE(postgresql.ok()) << postgresql.why();
    // The rows must be the ones the engine's tables hold; DrawRows gives the same rows again for
    // the same seed, so they need not be passed along. SQLite's statements work here unchanged
    // because INTEGER, REAL and TEXT are PostgreSQL types as well, and quarters stay exact in its
    // 32-bit REAL.
    for (const std::string& sql : SqliteSetup(DrawRows(Options().seed))) {
        const sqlshell::Outcome outcome = postgresql.Run(sql);
        // Stops at the first failed statement, since a missing table or row would otherwise show
        // up later as a false difference in the joins.
        ASSERT_FALSE(outcome.error) << sql << ": " << Listing(outcome);
    }
    Compare([&](const std::string& sql) { return postgresql.Run(sql); }, true);
}

// Each test runs once per file type, four runs in all, and the PostgreSQL test makes and fills its
// schema anew in each of its two. The value also becomes part of the schema name through
// GetParam().
INSTANTIATE_TEST_SUITE_P(FileTypes, OuterJoinTest, ::testing::Values("temp", "isam"));

}  // namespace
}  // namespace ks::difftest
