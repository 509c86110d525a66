// IN, NOT IN, = ANY and <> ALL over a subquery's rows: the rows they select,
// with nulls, duplicates, blanks, numbers of both kinds and correlated
// subqueries, and the records an uncorrelated subquery reads: its rows once,
// not once per outer row.
#include <cstdint>

#include "lib/datasrc/recordsread.h"
#include "tests/execution/execution_fixture.h"

namespace ks::test {
namespace {

constexpr int kOuter = 200;
constexpr int kInner = 50;

class InSubquery : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::vector<std::string> outer;
        for (int i = 1; i <= kOuter; ++i) {
            outer.push_back("INSERT INTO A VALUES (" + std::to_string(i) + ", 'a" +
                            std::to_string(i % 7) + "', " + std::to_string(i) + ".5)");
        }
        outer.push_back("INSERT INTO A (ID) VALUES (-1)");
        Table("CREATE TABLE A (ID INTEGER, S CHAR(6), D DOUBLE)", outer);
        std::vector<std::string> inner;
        for (int k = kInner; k >= 1; --k) {
            inner.push_back("INSERT INTO B VALUES (" + std::to_string(2 * k) + ", 'a" +
                            std::to_string(k % 3) + "', " + std::to_string(k) + ")");
        }
        inner.push_back("INSERT INTO B VALUES (4, 'a1', 2)");
        Table("CREATE TABLE B (AID INTEGER, T VARCHAR(6), N INTEGER)", inner);
        Table("CREATE TABLE NB (AID INTEGER, T VARCHAR(6))",
              {"INSERT INTO NB VALUES (3, 'x')", "INSERT INTO NB (T) VALUES ('y')"});
    }
};

TEST_F(InSubquery, SelectsTheSameRowsAsAPassOverTheRows) {
    struct Case {
        const char* query;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        // Even numbers up to 100, each once though 4 is listed twice.
        {"SELECT COUNT(*) FROM A WHERE ID IN (SELECT AID FROM B)", {{"50"}}},
        {"SELECT COUNT(*) FROM A WHERE ID = ANY (SELECT AID FROM B)", {{"50"}}},
        {"SELECT COUNT(*) FROM A WHERE ID NOT IN (SELECT AID FROM B)", {{"151"}}},
        {"SELECT COUNT(*) FROM A WHERE ID <> ALL (SELECT AID FROM B)", {{"151"}}},
        {"SELECT ID FROM A WHERE ID IN (SELECT AID FROM B WHERE N > 48) ORDER BY ID",
         {{"98"}, {"100"}}},
        {"SELECT COUNT(*) FROM A WHERE ID IN (SELECT AID FROM B WHERE N > 1000)", {{"0"}}},
        {"SELECT COUNT(*) FROM A WHERE ID NOT IN (SELECT AID FROM B WHERE N > 1000)", {{"201"}}},
        // Text compares without trailing blanks: CHAR(6) against VARCHAR.
        {"SELECT COUNT(*) FROM A WHERE S IN (SELECT T FROM B)", {{"86"}}},
        // An integer against doubles: 2.5 = 2.5 is not among whole numbers.
        {"SELECT COUNT(*) FROM A WHERE D IN (SELECT N FROM B)", {{"0"}}},
        {"SELECT COUNT(*) FROM A WHERE ID + 0.0 IN (SELECT N FROM B)", {{"50"}}},
        // A null among the rows equals a null value (the dialect's order).
        {"SELECT ID FROM A WHERE ID IN (SELECT AID FROM NB) ORDER BY ID", {{"3"}}},
        {"SELECT COUNT(*) FROM A WHERE ID NOT IN (SELECT AID FROM NB)", {{"200"}}},
        // Correlated: the rows differ per outer row.
        {"SELECT ID FROM A WHERE ID IN (SELECT AID FROM B WHERE B.N = A.ID / 2) AND ID < 9 "
         "ORDER BY ID",
         {{"2"}, {"4"}, {"6"}, {"8"}}},
        {"SELECT COUNT(*) FROM A WHERE ID NOT IN (SELECT AID FROM B WHERE B.N = A.ID)", {{"201"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.query), c.rows) << c.query;
    }
}

TEST_F(InSubquery, UncorrelatedRowsAreReadOnceNotPerOuterRow) {
    auto reads = [this](const std::string& query, const std::string& rows) {
        const std::uint64_t before = datasrc::ThreadRecordsRead();
        EXPECT_EQ(Run(query), (std::vector<Row>{{rows}})) << query;
        return datasrc::ThreadRecordsRead() - before;
    };
    // Both read the catalog, every outer row and the inner rows once: the
    // first test keeps the inner values for the tests that follow. A pass
    // per outer row would read 10,251 inner records, a second reading 51
    // more.
    // Each runs once before it is counted: the first run of a statement
    // also reads what the catalog holds of its columns.
    const std::string none_query =
        "SELECT COUNT(*) FROM A WHERE ID IN (SELECT AID FROM B WHERE N > 1000)";
    const std::string in_query = "SELECT COUNT(*) FROM A WHERE ID IN (SELECT AID FROM B)";
    reads(none_query, "0");
    reads(in_query, "50");
    const std::uint64_t none = reads(none_query, "0");
    const std::uint64_t in = reads(in_query, "50");
    EXPECT_GE(in, none);
    EXPECT_LT(in - none, static_cast<std::uint64_t>(kInner + 1));
}

// A subquery that gives a key its values is read once for them, and its
// values are kept for the re-check of the rows the key finds, which reads
// no row of it again.
TEST_F(InSubquery, RowsGivingAKeyItsValuesAreReadOnce) {
    std::vector<std::string> rows;
    for (int i = 1; i <= kOuter; ++i) {
        rows.push_back("INSERT INTO KA VALUES (" + std::to_string(i) + ")");
    }
    Table("CREATE TABLE KA (ID INTEGER, PRIMARY KEY (ID))", rows);
    auto reads = [this](const std::string& query, const std::string& count) {
        const std::uint64_t before = datasrc::ThreadRecordsRead();
        EXPECT_EQ(Run(query), (std::vector<Row>{{count}})) << query;
        return datasrc::ThreadRecordsRead() - before;
    };
    // The same reading of the subquery's 51 rows, whose values find no row.
    const std::uint64_t none =
        reads("SELECT COUNT(*) FROM KA WHERE ID IN (SELECT AID + 1000 FROM B)", "0");
    const std::uint64_t in = reads("SELECT COUNT(*) FROM KA WHERE ID IN (SELECT AID FROM B)", "50");
    // Beyond that, at most the 50 keyed rows found; a second reading of the
    // subquery would add its 51.
    EXPECT_LE(in - none, 50u);
}

}  // namespace
}  // namespace ks::test
