// DELETE, UPDATE and INSERT on temporary files: the rows each touches, and
// what the table holds afterwards.
#include "tests/rowfetcher/fetch_fixture.h"

namespace ks::test {
namespace {

using DmlRows = SqlOnTempFiles;

// The cases share one pair of tables and run in order, each starting from the rows its predecessor
// left. Moving, adding or dropping a case changes what the later ones must expect.
TEST_F(DmlRows, StatementsAndTheTableAfterwards) {
    struct Case {
        const char* statement;
        // One row with one cell: the number of rows the statement touched, as text.
        std::vector<Row> touched;
        std::vector<Row> after;  // SELECT ID, NAME FROM A
    };
    const Case cases[] = {
        {"DELETE FROM A WHERE ID = 99", {{"0"}}, {{"1", "one"}, {"2", "two"}, {"3", "-"}}},
        // Only TRUE selects a row: a null name is neither equal nor unequal.
        {"DELETE FROM A WHERE NAME IS NULL", {{"1"}}, {{"1", "one"}, {"2", "two"}}},
        {"UPDATE A SET NAME = NULL WHERE ID = 2", {{"1"}}, {{"1", "one"}, {"2", "-"}}},
        {"UPDATE A SET ID = ID + 10", {{"2"}}, {{"11", "one"}, {"12", "-"}}},
        {"INSERT INTO A VALUES (4, 'four')", {{"1"}}, {{"11", "one"}, {"12", "-"}, {"4", "four"}}},
        {"INSERT INTO A (ID) VALUES (-2147483648)",
         {{"1"}},
         {{"11", "one"}, {"12", "-"}, {"4", "four"}, {"-2147483648", "-"}}},
        {"DELETE FROM A WHERE ID < 5", {{"2"}}, {{"11", "one"}, {"12", "-"}}},
        // Reading its own table, the statement reads the rows there were.
        {"INSERT INTO A SELECT ID + 100, NAME FROM A",
         {{"2"}},
         {{"11", "one"}, {"12", "-"}, {"111", "one"}, {"112", "-"}}},
        {"INSERT INTO A SELECT AID, 'b' FROM B WHERE V > 10",
         {{"2"}},
         {{"11", "one"}, {"12", "-"}, {"111", "one"}, {"112", "-"}, {"1", "b"}, {"3", "b"}}},
        {"DELETE FROM A", {{"6"}}, {}},
    };
    Table("CREATE TABLE A (ID INTEGER, NAME CHAR(6))", {{"1", "one"}, {"2", "two"}, {"3", "-"}});
    // V > 10 takes 11 and 30 but not 10 itself, so the INSERT fed from B adds the AIDs 1 and 3.
    Table("CREATE TABLE B (AID INTEGER, V INTEGER)", {{"1", "10"}, {"1", "11"}, {"3", "30"}});
    for (const Case& c : cases) {
        EXPECT_EQ(Rows(c.statement), c.touched) << c.statement;
        // Read without ORDER BY, so the order is checked too: updated rows keep their place and
        // inserted ones come last. A null name reads as "-".
        EXPECT_EQ(Rows("SELECT ID, NAME FROM A"), c.after) << c.statement;
    }
}

TEST_F(DmlRows, AValueThatDoesNotFitStopsTheStatement) {
    Table("CREATE TABLE S (ID SMALLINT, NAME CHAR(3))", {{"1", "a"}});
    // Four characters for a CHAR(3). The answer is then two rows: the count so far, here 0, and an
    // error row, of which only the first cell is compared.
    const std::vector<Row> rows = Rows("INSERT INTO S VALUES (1, 'abcd')");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], Row{"0"});
    EXPECT_EQ(rows[1][0], "error:");
    EXPECT_EQ(Rows("SELECT ID, NAME FROM S"), (std::vector<Row>{{"1", "a"}}));
}

TEST_F(DmlRows, AFailureHalfWayKeepsTheRowsBeforeItAndTouchesNoneAfter) {
    // The order of the rows matters: 1 * 1000 fits a SMALLINT, 40 * 1000 = 40000 is above its
    // limit of 32767, and the 2 behind it would fit but is no longer reached.
    Table("CREATE TABLE S (ID SMALLINT, NAME CHAR(3))", {{"1", "a"}, {"40", "b"}, {"2", "c"}});
    const std::vector<Row> rows = Rows("UPDATE S SET ID = ID * 1000");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], Row{"1"});
    EXPECT_EQ(rows[1][0], "error:");
    // Nothing is rolled back: the first row keeps its new value.
    EXPECT_EQ(Rows("SELECT ID, NAME FROM S"),
              (std::vector<Row>{{"1000", "a"}, {"40", "b"}, {"2", "c"}}));
}

TEST_F(DmlRows, QueriesThroughTemporaryTablesGiveTheirRows) {
    // One row stands twice and ID 1 has two names, so DISTINCT gives two rows on ID alone but
    // three on ID and NAME.
    Table("CREATE TABLE A (ID INTEGER, NAME CHAR(6))",
          {{"1", "one"}, {"1", "one"}, {"2", "two"}, {"1", "uno"}});
    EXPECT_EQ(Rows("SELECT DISTINCT ID FROM A"), (std::vector<Row>{{"1"}, {"2"}}));
    EXPECT_EQ(Rows("SELECT DISTINCT ID, NAME FROM A ORDER BY NAME"),
              (std::vector<Row>{{"1", "one"}, {"2", "two"}, {"1", "uno"}}));
    EXPECT_EQ(Rows("SELECT ID, COUNT(*) FROM A GROUP BY ID ORDER BY ID DESC"),
              (std::vector<Row>{{"2", "1"}, {"1", "3"}}));
    // An aggregate without GROUP BY gives one row even when no row qualifies.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM A WHERE ID > 5"), (std::vector<Row>{{"0"}}));
    // An INSERT fed by a grouped query writes the groups.
    EXPECT_EQ(Rows("INSERT INTO A SELECT ID + 10, 'g' FROM A GROUP BY ID"),
              (std::vector<Row>{{"2"}}));
    // The groups 1 and 2 were written as 11 and 12; ID > 10 leaves out the four rows there before.
    EXPECT_EQ(Rows("SELECT ID FROM A WHERE ID > 10 ORDER BY ID"),
              (std::vector<Row>{{"11"}, {"12"}}));
}

}  // namespace
}  // namespace ks::test
