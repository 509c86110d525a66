// The row fetcher over compiled queries on temporary files: nested-loop
// joins, outer-join null rows, filters that pass only TRUE, and the joins
// it refuses.
#include "tests/rowfetcher/fetch_fixture.h"

namespace ks::test {
namespace {

using RowFetcher = SqlOnTempFiles;

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(RowFetcher, ScanFilterAndJoins) {
    Table("CREATE TABLE A (ID INTEGER, NAME CHAR(6))", {{"1", "one"}, {"2", "two"}, {"3", "-"}});
    Table("CREATE TABLE B (AID INTEGER, V INTEGER)", {{"1", "10"}, {"1", "11"}, {"3", "30"}});
    Table("CREATE TABLE E (X INTEGER)", {});
    struct Case {
        const char* select;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {"SELECT ID, NAME FROM A", {{"1", "one"}, {"2", "two"}, {"3", "-"}}},
        {"SELECT ID FROM A WHERE ID > 1", {{"2"}, {"3"}}},
        {"SELECT ID FROM A WHERE NAME IS NULL", {{"3"}}},
        {"SELECT ID, NAME FROM A WHERE NAME IS NOT NULL AND ID <> 1", {{"2", "two"}}},
        {"SELECT ID FROM A WHERE ID > 5", {}},
        {"SELECT A.ID, B.V FROM A, B WHERE A.ID = B.AID", {{"1", "10"}, {"1", "11"}, {"3", "30"}}},
        // The last member empty for every row: nothing, and the loop ends.
        {"SELECT A.ID FROM A, B, E", {}},
        {"SELECT A.ID, B.V FROM A LEFT OUTER JOIN B ON A.ID = B.AID",
         {{"1", "10"}, {"1", "11"}, {"2", "-"}, {"3", "30"}}},
        {"SELECT A.ID, B.V FROM A LEFT OUTER JOIN B ON A.ID = B.AID AND B.V > 10",
         {{"1", "11"}, {"2", "-"}, {"3", "30"}}},
        {"SELECT A.ID, E.X FROM A LEFT OUTER JOIN E ON A.ID = E.X",
         {{"1", "-"}, {"2", "-"}, {"3", "-"}}},
        {"SELECT A.ID, B.V FROM A INNER JOIN B ON A.ID = B.AID WHERE B.V < 30",
         {{"1", "10"}, {"1", "11"}}},
        // RIGHT: the mirrored LEFT join, read from B. FULL: the LEFT join's
        // rows, then the rows of the right table nothing matched.
        {"SELECT A.ID, B.V FROM A RIGHT OUTER JOIN B ON A.ID = B.AID AND B.V > 10",
         {{"-", "10"}, {"1", "11"}, {"3", "30"}}},
        {"SELECT A.ID, E.X FROM A RIGHT OUTER JOIN E ON A.ID = E.X", {}},
        {"SELECT A.ID, B.V FROM A FULL OUTER JOIN B ON A.ID = B.AID AND B.V > 10",
         {{"1", "11"}, {"2", "-"}, {"3", "30"}, {"-", "10"}}},
        {"SELECT A.ID, E.X FROM A FULL OUTER JOIN E ON A.ID = E.X",
         {{"1", "-"}, {"2", "-"}, {"3", "-"}}},
        {"SELECT E.X, A.ID FROM E FULL OUTER JOIN A ON A.ID = E.X",
         {{"-", "1"}, {"-", "2"}, {"-", "3"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rows(c.select), c.rows) << c.select;
    }
}

// A RIGHT join inside a chain and FULL joins beside other tables read the
// chain before them as the side they join; a FULL join inside a nested
// joined table of more than two tables is refused before any read.
TEST_F(RowFetcher, RightAndFullOuterJoinsInLongerChains) {
    Table("CREATE TABLE A (ID INTEGER, NAME CHAR(6))", {{"1", "one"}});
    Table("CREATE TABLE B (AID INTEGER, V INTEGER)", {{"2", "20"}});
    Table("CREATE TABLE E (X INTEGER)", {{"20"}});
    struct Case {
        const char* select;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {"SELECT A.ID, B.V, E.X, A2.ID FROM ((A LEFT OUTER JOIN B ON A.ID = B.AID) RIGHT OUTER "
         "JOIN E ON E.X = B.V) LEFT OUTER JOIN A A2 ON A2.ID = E.X",
         {{"-", "-", "20", "-"}}},
        {"SELECT A.ID, B.V, E.X FROM A FULL OUTER JOIN B ON A.ID = B.AID, E",
         {{"1", "-", "20"}, {"-", "20", "20"}}},
        {"SELECT A.ID, B.V, E.X FROM (A FULL OUTER JOIN B ON A.ID = B.AID) INNER JOIN E "
         "ON E.X = B.V",
         {{"-", "20", "20"}}},
        {"SELECT A.ID, B.V, E.X FROM (A FULL OUTER JOIN B ON A.ID = B.AID) FULL OUTER JOIN E "
         "ON E.X = A.ID",
         {{"1", "-", "-"}, {"-", "20", "-"}, {"-", "-", "20"}}},
        {"SELECT A.ID, B.V, E.X FROM E LEFT OUTER JOIN (A FULL OUTER JOIN B ON A.ID = B.AID) "
         "ON E.X = B.V",
         {{"-", "20", "20"}}},
        {"SELECT A.ID, B.V FROM E LEFT OUTER JOIN ((A FULL OUTER JOIN B ON A.ID = B.AID) "
         "INNER JOIN A A2 ON A2.ID = B.V) ON E.X = B.V",
         {{"-", "-"}}},
        {"SELECT A.ID, B.V FROM (E INNER JOIN A A2 ON A2.ID < E.X) LEFT OUTER JOIN (A FULL OUTER "
         "JOIN B ON A.ID = B.AID) ON E.X = B.V",
         {{"-", "20"}}},
        {"SELECT A.ID, B.V FROM (E INNER JOIN A A2 ON A2.ID < E.X) FULL OUTER JOIN (A INNER "
         "JOIN B ON A.ID < B.AID) ON E.X = B.V",
         {{"1", "20"}}},
        {"SELECT A.ID, B.V FROM (E INNER JOIN A A2 ON A2.ID < E.X) FULL OUTER JOIN (A INNER "
         "JOIN B ON A.ID < B.AID) ON E.X = B.V + 1",
         {{"-", "-"}, {"1", "20"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rows(c.select), c.rows) << c.select;
    }
}

}  // namespace
}  // namespace ks::test
