// RIGHT and FULL outer joins on the engine and on SQLite over the same rows: a table of
// written queries, each on the keyed and on the unkeyed copies.
#include <string>
#include <vector>

#include "tests/difftest/difftest_fixture.h"

namespace ks::difftest {
namespace {

using OuterJoinTest = DifferentialTest;

// #0# is T1 (ID, A, D, C), #1# T2 (A, B, C), #2# T3 (B, D, C).
const std::vector<std::string> kQueries{
    "SELECT X.ID, Y.B FROM #0k# X RIGHT OUTER JOIN #1k# Y ON X.A = Y.A",
    "SELECT * FROM #0k# X RIGHT OUTER JOIN #1k# Y ON X.A = Y.A",
    "SELECT X.ID, Y.B FROM #0k# X RIGHT OUTER JOIN #1k# Y ON X.A < Y.B AND X.C <> Y.C",
    "SELECT X.C, Y.C FROM #1k# X RIGHT OUTER JOIN #2k# Y ON X.C = Y.C",
    "SELECT X.ID, Y.B FROM #0k# X RIGHT OUTER JOIN #1k# Y ON X.A = Y.A WHERE X.ID IS NULL",
    "SELECT X.ID, Y.B FROM #0k# X RIGHT OUTER JOIN #1k# Y ON X.A = Y.A WHERE Y.B > 0",
    "SELECT X.ID, Y.B FROM #0k# X RIGHT OUTER JOIN #1k# Y ON X.A = Y.A WHERE X.D >= 0 OR Y.C = 'A'",
    "SELECT X.ID, Y.B, Z.D FROM (#0k# X RIGHT OUTER JOIN #1k# Y ON X.A = Y.A) "
    "LEFT OUTER JOIN #2k# Z ON Z.B = Y.B",
    "SELECT X.ID, Y.B, Z.D FROM (#0k# X RIGHT OUTER JOIN #1k# Y ON X.A = Y.A) "
    "INNER JOIN #2k# Z ON Z.B = Y.B",
    "SELECT X.ID, Y.B, Z.D FROM #2k# Z RIGHT OUTER JOIN (#0k# X INNER JOIN #1k# Y ON X.A = Y.A) "
    "ON Z.B = Y.B",
    "SELECT X.ID, Y.B, Z.D FROM #2k# Z RIGHT OUTER JOIN (#0k# X LEFT OUTER JOIN #1k# Y "
    "ON X.A = Y.A) ON Z.B = Y.B",
    "SELECT X.ID, Y.B, Z.D FROM #2k# Z LEFT OUTER JOIN (#0k# X RIGHT OUTER JOIN #1k# Y "
    "ON X.A = Y.A) ON Z.B = Y.B",
    "SELECT X.ID, Y.B, Z.C FROM #0k# X RIGHT OUTER JOIN #1k# Y ON X.A = Y.A, #2k# Z "
    "WHERE Z.C = Y.C",
    "SELECT Y.B, COUNT(*) FROM #0k# X RIGHT OUTER JOIN #1k# Y ON X.A = Y.A GROUP BY Y.B",
    "SELECT DISTINCT X.C FROM #0k# X RIGHT OUTER JOIN #1k# Y ON X.ID = Y.B",
    "SELECT X.ID, Y.B FROM #0k# X FULL OUTER JOIN #1k# Y ON X.A = Y.A",
    "SELECT * FROM #0k# X FULL OUTER JOIN #2k# Y ON X.C = Y.C",
    "SELECT X.C, Y.C FROM #1k# X FULL OUTER JOIN #2k# Y ON X.B > Y.B AND Y.D < 0",
    "SELECT X.ID, Y.B FROM #0k# X FULL OUTER JOIN #1k# Y ON X.A = Y.A WHERE X.ID IS NULL "
    "OR Y.B IS NULL",
    "SELECT X.ID, Y.B FROM #0k# X FULL OUTER JOIN #1k# Y ON X.A = Y.A WHERE Y.B > 0",
    "SELECT X.ID, Y.B FROM #0k# X FULL OUTER JOIN #1k# Y ON X.A = Y.A WHERE X.D >= 0",
    "SELECT Y.B, COUNT(*) FROM #0k# X FULL OUTER JOIN #1k# Y ON X.A = Y.A GROUP BY Y.B",
    "SELECT DISTINCT X.C, Y.C FROM #1k# X FULL OUTER JOIN #2k# Y ON X.C = Y.C",
    "SELECT Z.C FROM #2k# Z WHERE EXISTS (SELECT * FROM #0k# X FULL OUTER JOIN #1k# Y "
    "ON X.A = Y.A WHERE Y.C = Z.C OR X.C = Z.C)",
    "SELECT Y.A FROM #1k# Y WHERE EXISTS (SELECT * FROM #0k# X RIGHT OUTER JOIN #2k# Z "
    "ON X.A = Z.B WHERE Z.C = Y.C AND X.ID IS NULL)",
};

TEST_P(OuterJoinTest, WrittenJoinsGiveSqlitesRows) {
    int index = 0;
    for (const std::string& query : kQueries) {
        for (const bool unkeyed : {false, true}) {
            const std::string ours = Resolve(query, Side::kEngine, unkeyed);
            const std::string theirs = Resolve(query, Side::kSqlite, unkeyed);
            const sqlshell::Outcome engine = Engine(ours);
            const sqlshell::Outcome sqlite = Sqlite(theirs);
            std::string difference = Difference(engine, sqlite);
            if (difference.empty() && engine.error) {
                difference = "both refused the query";
            }
            if (!Check(index, difference, ours, engine, theirs, sqlite)) {
                return;
            }
        }
        ++index;
    }
}

INSTANTIATE_TEST_SUITE_P(FileTypes, OuterJoinTest, ::testing::Values("temp", "isam"));

}  // namespace
}  // namespace ks::difftest
