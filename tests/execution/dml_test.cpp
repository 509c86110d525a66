// DELETE, INSERT, UPDATE and SELECT executed end to end.
#include "tests/execution/execution_fixture.h"

namespace ks::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using Dml = EngineTest;

TEST_F(Dml, StatementsAndTheTableAfterwards) {
    struct Case {
        const char* statement;
        std::vector<Row> result;
        // Rows in the order the table gives them, as the query has no ORDER BY; a null NAME shows
        // as "-".
        std::vector<Row> after;  // SELECT ID, NAME FROM A
    };
    // The cases share one table and build on each other, so their order matters. For example, ID +
    // 10 meets only rows 1 and 2, because the second case removed row 3, and leaves 11 and 12. The
    // INSERT from A into itself must copy just the two rows present at its start, giving 111 and
    // 112; reading its own new rows would raise the count above 2.
    const Case cases[] = {
        {"DELETE FROM A WHERE ID = 99", {{"0"}}, {{"1", "one"}, {"2", "two"}, {"3", "-"}}},
        {"DELETE FROM A WHERE NAME IS NULL", {{"1"}}, {{"1", "one"}, {"2", "two"}}},
        {"UPDATE A SET NAME = NULL WHERE ID = 2", {{"1"}}, {{"1", "one"}, {"2", "-"}}},
        {"UPDATE A SET ID = ID + 10", {{"2"}}, {{"11", "one"}, {"12", "-"}}},
        {"INSERT INTO A VALUES (4, 'four')", {{"1"}}, {{"11", "one"}, {"12", "-"}, {"4", "four"}}},
        {"INSERT INTO A (ID) VALUES (-2147483648)",
         {{"1"}},
         {{"11", "one"}, {"12", "-"}, {"4", "four"}, {"-2147483648", "-"}}},
        {"DELETE FROM A WHERE ID < 5", {{"2"}}, {{"11", "one"}, {"12", "-"}}},
        {"INSERT INTO A SELECT ID + 100, NAME FROM A",
         {{"2"}},
         {{"11", "one"}, {"12", "-"}, {"111", "one"}, {"112", "-"}}},
        {"DELETE FROM A", {{"4"}}, {}},
    };
    // The third INSERT leaves out NAME, which gives the null that the IS NULL case deletes.
    Table("CREATE TABLE A (ID INTEGER, NAME CHAR(6))",
          {"INSERT INTO A VALUES (1, 'one')", "INSERT INTO A VALUES (2, 'two')",
           "INSERT INTO A (ID) VALUES (3)"});
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.statement), c.result) << c.statement;
        EXPECT_EQ(Run("SELECT ID, NAME FROM A"), c.after) << c.statement;
    }
}

}  // namespace
}  // namespace ks::test
