// WHERE CURRENT OF: the row a cursor of the same session stands on, and the
// cursors that cannot be used.
#include "tests/execution/execution_fixture.h"

namespace ks::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Table A has the rows that the cursors walk, and B exists so that a positioned statement can name
// a table other than the cursor's.
class CurrentOf : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Table("CREATE TABLE A (ID INTEGER, NAME CHAR(6))",
              {"INSERT INTO A VALUES (1, 'one')", "INSERT INTO A VALUES (2, 'two')",
               "INSERT INTO A VALUES (3, 'three')"});
        Table("CREATE TABLE B (ID INTEGER)", {"INSERT INTO B VALUES (1)"});
    }
};

TEST_F(CurrentOf, ChangesTheRowTheCursorStandsOn) {
    // The cursor gets its name from the statement attribute, not from the SQL text. Open and Run
    // both use the fixture's session, which is how the later statements can refer to C1.
    auto cursor = Open("SELECT ID, NAME FROM A FOR UPDATE", "CursorName=C1");
    ASSERT_NE(cursor->unit(), nullptr) << Dump();
    EXPECT_EQ(cursor->Fetch(), (Row{"1", "one"}));
    EXPECT_EQ(cursor->Fetch(), (Row{"2", "two"}));
    EXPECT_EQ(Run("UPDATE A SET NAME = 'zwei' WHERE CURRENT OF C1"), Rows({{"1"}}));
    // The update in between did not move the cursor, so this fetch gives row 3 and not row 2
    // again.
    EXPECT_EQ(cursor->Fetch(), (Row{"3", "three"}));
    EXPECT_EQ(Run("DELETE FROM A WHERE CURRENT OF C1"), Rows({{"1"}}));
    // Row 3 was the last one and is now deleted, so the fetch must end in "no data", not in an
    // error.
    EXPECT_EQ(cursor->Fetch(), (Row{"no data"}));
    cursor.reset();
    EXPECT_EQ(Run("SELECT ID, NAME FROM A"), Rows({{"1", "one"}, {"2", "zwei"}}));
}

TEST_F(CurrentOf, CursorsThatCannotBeUsedChangeNothing) {
    struct Case {
        const char* cursor;      // the cursor's statement
        const char* attributes;  // of the cursor's statement
        // When false, the statement runs while the cursor is open but stands on no row yet.
        bool fetched;
        const char* statement;
        const char* message;
    };
    // Each case breaks one condition: an unknown cursor name, no row fetched, a cursor without FOR
    // UPDATE, and a statement on a table the cursor does not read.
    const Case cases[] = {
        {"SELECT ID FROM A FOR UPDATE", "CursorName=C1", true, "DELETE FROM A WHERE CURRENT OF C2",
         "34000 0 Invalid cursor name  C2"},
        {"SELECT ID FROM A FOR UPDATE", "CursorName=C1", false,
         "UPDATE A SET ID = 9 WHERE CURRENT OF C1", "24000 0 Invalid cursor state"},
        {"SELECT ID FROM A", "CursorName=C1", true, "UPDATE A SET ID = 9 WHERE CURRENT OF C1",
         "24000 0 Cursor is not updatable"},
        {"SELECT ID FROM A FOR UPDATE", "CursorName=C1", true, "DELETE FROM B WHERE CURRENT OF C1",
         "42S02 0 Table not found  B"},
    };
    for (const Case& c : cases) {
        auto cursor = Open(c.cursor, c.attributes);
        ASSERT_NE(cursor->unit(), nullptr) << Dump();
        if (c.fetched) {
            ASSERT_EQ(cursor->Fetch(), (Row{"1"}));
        }
        const std::vector<Row> rows = Run(c.statement);
        // A refused statement still yields its row count, {"0"}, and Execute then appends the
        // "error:" row with the messages. The size is asserted first because both rows are indexed
        // below.
        ASSERT_EQ(rows.size(), 2u) << c.statement;
        EXPECT_EQ(rows[0], Row{"0"}) << c.statement;
        EXPECT_THAT(rows[1], ElementsAre("error:", HasSubstr(c.message))) << c.statement;
        cursor.reset();
        EXPECT_EQ(Run("SELECT ID FROM A"), Rows({{"1"}, {"2"}, {"3"}})) << c.statement;
        EXPECT_EQ(Run("SELECT ID FROM B"), Rows({{"1"}})) << c.statement;
    }
}

}  // namespace
}  // namespace ks::test
