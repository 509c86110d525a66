// Generated queries run on the engine and on SQLite over the same rows: the
// same result, and no query of the dialect refused.
#include "tests/difftest/difftest_fixture.h"

namespace ks::difftest {
namespace {

using OracleTest = DifferentialTest;

TEST_P(OracleTest, GeneratedQueriesGiveSqlitesRows) {
    QueryGenerator generator(Options().seed);
    for (int i = 0; i < Options().queries; ++i) {
        const Query query = generator.Next();
        const std::string ours = Render(query, Side::kEngine);
        const std::string theirs = Render(query, Side::kSqlite);
        fprintf(stderr, "%d: %s\n", i, ours.c_str());
        const sqlshell::Outcome engine = Engine(ours);
        const sqlshell::Outcome sqlite = Sqlite(theirs);
        std::string difference = Difference(engine, sqlite, SortedColumns(query));
        if (difference.empty() && engine.error) {
            difference = "both refused the query";
        }
        if (!Check(i, difference, ours, engine, theirs, sqlite)) {
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FileTypes, OracleTest, ::testing::Values("temp", "isam"));

}  // namespace
}  // namespace ks::difftest
