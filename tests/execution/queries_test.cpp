// Queries through the executors: temporary-table passes, UNION, outer
// joins, and conditions that are UNKNOWN.
#include "tests/execution/execution_fixture.h"

namespace ks::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class Queries : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Table("CREATE TABLE A (ID INTEGER, NAME CHAR(6))",
              {"INSERT INTO A VALUES (2, 'two')", "INSERT INTO A VALUES (1, 'one')",
               "INSERT INTO A VALUES (2, 'two')", "INSERT INTO A (ID) VALUES (3)"});
        Table("CREATE TABLE B (AID INTEGER, V INTEGER)",
              {"INSERT INTO B VALUES (1, 10)", "INSERT INTO B VALUES (1, 11)",
               "INSERT INTO B VALUES (4, 40)"});
    }
};

TEST_F(Queries, RowsOfEachKindOfQuery) {
    struct Case {
        const char* query;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {"SELECT DISTINCT ID FROM A ORDER BY ID", {{"1"}, {"2"}, {"3"}}},
        {"SELECT ID, NAME FROM A ORDER BY ID DESC",
         {{"3", "-"}, {"2", "two"}, {"2", "two"}, {"1", "one"}}},
        {"SELECT COUNT(*) FROM A WHERE 1 = 0", {{"0"}}},
        {"SELECT ID, COUNT(*) FROM A GROUP BY ID ORDER BY ID",
         {{"1", "1"}, {"2", "2"}, {"3", "1"}}},
        {"SELECT A.ID, B.V FROM A LEFT OUTER JOIN B ON A.ID = B.AID WHERE A.ID < 3 ORDER BY 1, 2",
         {{"1", "10"}, {"1", "11"}, {"2", "-"}, {"2", "-"}}},
        // UNION drops the duplicates of every member up to the last UNION,
        // the first member's own ones too; UNION ALL keeps them.
        {"SELECT ID FROM A UNION SELECT AID FROM B", {{"2"}, {"1"}, {"3"}, {"4"}}},
        {"SELECT ID FROM A UNION ALL SELECT AID FROM B",
         {{"2"}, {"1"}, {"2"}, {"3"}, {"1"}, {"1"}, {"4"}}},
        {"SELECT ID FROM A UNION ALL SELECT AID FROM B UNION SELECT 9 FROM B",
         {{"2"}, {"1"}, {"3"}, {"4"}, {"9"}}},
        // Subqueries, correlated or not.
        {"SELECT ID FROM A WHERE ID IN (SELECT AID FROM B)", {{"1"}}},
        {"SELECT ID FROM A WHERE EXISTS (SELECT V FROM B WHERE B.AID = A.ID)", {{"1"}}},
        {"SELECT ID FROM A WHERE NOT EXISTS (SELECT V FROM B WHERE B.AID = A.ID)",
         {{"2"}, {"2"}, {"3"}}},
        {"SELECT ID FROM A WHERE ID = (SELECT MAX(AID) FROM B WHERE AID < 3)", {{"1"}}},
        {"SELECT ID FROM A WHERE ID > ALL (SELECT AID FROM B WHERE V > 100)",
         {{"2"}, {"1"}, {"2"}, {"3"}}},
        {"SELECT ID FROM A WHERE ID > ANY (SELECT AID FROM B WHERE V > 100)", {}},
        // A null is less than every other value and equal to a null.
        {"SELECT ID FROM A WHERE NOT (NAME = 'one')", {{"2"}, {"2"}, {"3"}}},
        {"SELECT ID FROM A WHERE NAME < 'one'", {{"3"}}},
    };
    for (const Case& c : cases) {
        if (std::string(c.query).find("ORDER BY") != std::string::npos) {
            EXPECT_EQ(Run(c.query), c.rows) << c.query;
        } else {
            EXPECT_THAT(Run(c.query), ::testing::UnorderedElementsAreArray(c.rows)) << c.query;
        }
    }
}

// Only TRUE selects a row: a comparison with an undefined value is UNKNOWN,
// and so is its negation.
TEST_F(Queries, UnknownConditionsTouchNoRow) {
    EXPECT_EQ(Run("SELECT ID FROM A WHERE ID = ASCII('')"), Rows({}));
    // A subquery without rows gives no value: nothing equals it.
    EXPECT_EQ(Run("DELETE FROM A WHERE ID = (SELECT AID FROM B WHERE V > 100)"), Rows({{"0"}}));
    EXPECT_EQ(Run("UPDATE A SET NAME = 'x' WHERE NOT (ID = (SELECT AID FROM B WHERE V > 100))"),
              Rows({{"0"}}));
    EXPECT_EQ(Run("DELETE FROM A WHERE NOT (ID = ASCII(''))"), Rows({{"0"}}));
    EXPECT_EQ(Run("UPDATE A SET ID = 0 WHERE ID <> ASCII('') OR NAME = 'x'"), Rows({{"0"}}));
    EXPECT_EQ(Run("SELECT ID, NAME FROM A"),
              Rows({{"2", "two"}, {"1", "one"}, {"2", "two"}, {"3", "-"}}));
}

// A RIGHT join gives the rows of the LEFT join it mirrors; a FULL join the
// LEFT join's rows and the right rows with a null left side.
TEST_F(Queries, RightAndFullOuterJoinsGiveTheirSqlRows) {
    const std::vector<Row> left = Run("SELECT A.ID, B.V FROM A LEFT OUTER JOIN B ON A.ID = B.AID");
    const std::vector<Row> right =
        Run("SELECT A.ID, B.V FROM A RIGHT OUTER JOIN B ON A.ID = B.AID");
    ASSERT_FALSE(right.empty());
    ASSERT_NE(right[0][0], "error:");
    EXPECT_THAT(right, ::testing::UnorderedElementsAreArray(
                           Run("SELECT A.ID, B.V FROM B LEFT OUTER JOIN A ON A.ID = B.AID")));
    std::vector<Row> full = left;
    for (const Row& row : right) {
        if (row[0] == "-") {
            full.push_back(row);
        }
    }
    ASSERT_GT(full.size(), left.size()) << "the fixture has right rows without a partner";
    EXPECT_THAT(Run("SELECT A.ID, B.V FROM A FULL OUTER JOIN B ON A.ID = B.AID"),
                ::testing::UnorderedElementsAreArray(full));
}

}  // namespace
}  // namespace ks::test
