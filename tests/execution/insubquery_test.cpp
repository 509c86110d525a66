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

// A key's values from a subquery, of each type at its edges: every value
// repeated, out of order, beside a NULL and a value no record holds, finds
// its record once. The values are kept by the subquery and handed to the key
// as they are.
TEST_F(InSubquery, KeyValuesOfEveryTypeAtTheirEdgesFindTheirRecordsOnce) {
    struct Case {
        const char* type;
        std::vector<std::string> edges;  // held by the key's records
        const char* absent;              // held by none
    };
    const Case cases[] = {
        {"INTEGER", {"-2147483648", "0", "2147483647"}, "5"},
        {"SMALLINT", {"-32768", "0", "32767"}, "5"},
        {"DECIMAL(9,2)", {"-9999999.99", "0.01", "9999999.99"}, "0.02"},
        {"DOUBLE", {"-1.5E300", "-0.5", "1E-300", "1.5E300"}, "2.5"},
        {"CHAR(6)", {"'!'", "'A'", "'AB CD'", "'ZZZZZZ'"}, "'AB'"},
        {"VARCHAR(6)", {"'A'", "'A B'", "'zzzzzz'"}, "'B'"},
        {"DATE",
         {"DATE '0001-01-01'", "DATE '2000-02-29'", "DATE '9999-12-31'"},
         "DATE '2000-03-01'"},
        {"TIME", {"TIME '00:00:00'", "TIME '23:59:59'"}, "TIME '12:00:00'"},
        {"TIMESTAMP",
         {"TIMESTAMP '0001-01-01 00:00:00'", "TIMESTAMP '9999-12-31 23:59:59'"},
         "TIMESTAMP '2000-01-01 00:00:00'"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string keys = "KE" + std::to_string(n);
        const std::string values = "VE" + std::to_string(n++);
        std::vector<std::string> records;
        std::vector<std::string> rows;
        for (const std::string& edge : c.edges) {
            records.push_back("INSERT INTO " + keys + " VALUES (" + edge + ")");
        }
        for (int round = 0; round < 3; ++round) {
            for (auto e = c.edges.rbegin(); e != c.edges.rend(); ++e) {
                rows.push_back("INSERT INTO " + values + " VALUES (" + *e + ")");
            }
            rows.push_back("INSERT INTO " + values + " VALUES (" + std::string(c.absent) + ")");
            rows.push_back("INSERT INTO " + values + " VALUES (NULL)");
        }
        Table("CREATE TABLE " + keys + " (K " + c.type + ", PRIMARY KEY (K))", records);
        Table("CREATE TABLE " + values + " (V " + c.type + ")", rows);
        const std::string count = std::to_string(c.edges.size());
        EXPECT_EQ(
            Run("SELECT COUNT(*) FROM " + keys + " WHERE K IN (SELECT V FROM " + values + ")"),
            (std::vector<Row>{{count}}))
            << c.type;
        EXPECT_EQ(Run("SELECT COUNT(*) FROM " + keys + " WHERE K NOT IN (SELECT V FROM " + values +
                      " WHERE V IS NOT NULL)"),
                  (std::vector<Row>{{"0"}}))
            << c.type;
    }
}

// Texts among many rows, first mostly repeats, then each new: more rows
// than the subquery keeps before it first drops its repeats, so that later
// texts take the places of dropped ones; with blanks that tell texts apart
// by their bytes but not by the comparison, and texts the key's field
// cannot hold.
TEST_F(InSubquery, TextKeyValuesAmongManyRepeatsFindTheirRecordsOnce) {
    Table("CREATE TABLE KC (CK CHAR(4), PRIMARY KEY (CK))",
          {"INSERT INTO KC VALUES ('A')", "INSERT INTO KC VALUES ('AB')",
           "INSERT INTO KC VALUES ('ABCD')", "INSERT INTO KC VALUES ('B')",
           "INSERT INTO KC VALUES ('N151')", "INSERT INTO KC VALUES ('N299')",
           "INSERT INTO KC VALUES ('ZZZZ')"});
    const char* texts[] = {"'AB'", "'ABCDE'", "'A  '", "'B'", "''", "'AB '", "'Q'", "NULL"};
    std::vector<std::string> rows;
    for (int i = 0; i < 300; ++i) {
        const std::string text =
            i < 150 ? texts[(i * 5) % std::size(texts)] : "'N" + std::to_string(450 - i) + "'";
        rows.push_back("INSERT INTO VC VALUES (" + std::to_string(i) + ", " + text + ")");
    }
    Table("CREATE TABLE VC (N INTEGER, T VARCHAR(6))", rows);
    struct Case {
        const char* query;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {"SELECT CK FROM KC WHERE CK IN (SELECT T FROM VC) ORDER BY CK",
         {{"A"}, {"AB"}, {"B"}, {"N151"}, {"N299"}}},
        {"SELECT CK FROM KC WHERE CK IN (SELECT T FROM VC WHERE N < 150) ORDER BY CK",
         {{"A"}, {"AB"}, {"B"}}},
        {"SELECT CK FROM KC WHERE CK NOT IN (SELECT T FROM VC WHERE T IS NOT NULL) ORDER BY CK",
         {{"ABCD"}, {"ZZZZ"}}},
        {"SELECT COUNT(*) FROM KC WHERE CK IN (SELECT T FROM VC WHERE N < 2)", {{"1"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.query), c.rows) << c.query;
    }
}

// A prepared statement executed again reads its subquery again: the values
// of an earlier execution are not taken for the next one's, and values the
// key's field cannot hold (fractions, numbers past an INTEGER) leave no
// report behind, in the execution that put them nor in the next.
TEST_F(InSubquery, APreparedStatementTakesEachExecutionsOwnKeyValues) {
    std::vector<std::string> records;
    for (int i = 1; i <= 20; ++i) {
        records.push_back("INSERT INTO KP VALUES (" + std::to_string(i) + ")");
    }
    Table("CREATE TABLE KP (K INTEGER, PRIMARY KEY (K))", records);
    Table("CREATE TABLE VP (V DOUBLE)",
          {"INSERT INTO VP VALUES (2.5)", "INSERT INTO VP VALUES (3)",
           "INSERT INTO VP VALUES (1E10)", "INSERT INTO VP VALUES (7)"});
    Prepared statement(queue_, handle_,
                       "SELECT COUNT(*), SUM(K) FROM KP WHERE K IN (SELECT V FROM VP)", "");
    struct Step {
        const char* change;  // run before the execution; null: none
        Row result;
    };
    const Step steps[] = {
        {nullptr, {"2", "10"}},
        {nullptr, {"2", "10"}},
        {"INSERT INTO VP VALUES (20)", {"3", "30"}},
        {"INSERT INTO VP VALUES (-2147483649)", {"3", "30"}},
        {"DELETE FROM VP WHERE V = 3", {"2", "27"}},
        {"UPDATE VP SET V = 1 WHERE V = 2.5", {"3", "28"}},
        {"DELETE FROM VP", {"0", "-"}},
    };
    for (const Step& step : steps) {
        if (step.change != nullptr) {
            ASSERT_EQ(Run(step.change).size(), 1u) << step.change;
        }
        std::vector<std::string> messages;
        EXPECT_EQ(Execute(statement.get(), nullptr, &messages), (std::vector<Row>{step.result}))
            << (step.change != nullptr ? step.change : "again");
        EXPECT_EQ(messages, std::vector<std::string>{}) << (step.change ? step.change : "again");
    }
}

}  // namespace
}  // namespace ks::test
