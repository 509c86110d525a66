// Table events of the DML executors: which rows, which masks, in which
// order around the writes.
#include "lib/datasrc/dsaccess.h"
#include "tests/execution/execution_fixture.h"

namespace ks::test {
namespace {

// "mask:ID" of every event, ID as the handler read it from the row.
std::vector<std::string> seen;

// The ID is read through the handle passed in with the event, so the recorded value shows what the
// row held at that moment. The queue's message code is returned, which passes on an error of the
// read.
DBCRETURN Record(DBCHANDLE queue, PDSTABLE_S table, DBCHANDLE handle, SQLEVENTMASK mask, void*) {
    DBCVALUE id{};
    DSGetDataS(queue, handle, DSGetColumnByNameS(queue, table, "ID", DBC_NTS)->sequence, &id);
    seen.push_back(std::to_string(mask) + ":" + Shown(id));
    return DBCGetMsgCodeS(queue);
}

class Events : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Table("CREATE TABLE A (ID INTEGER, NAME CHAR(6))",
              {"INSERT INTO A VALUES (1, 'one')", "INSERT INTO A VALUES (2, 'two')"});
        Table("CREATE TABLE B (ID INTEGER)", {"INSERT INTO B VALUES (5)"});
        // Created after the tables are filled: Execute passes events_ to each statement, and it is
        // still null during those INSERTs.
        events_ = SQLCreateEventEnvironmentS(queue_);
        ASSERT_NE(events_, nullptr);
        // The mask 15 is 1 + 2 + 4 + 8, which takes in each mask the cases expect. Only table A is
        // registered.
        ASSERT_EQ(SQLRegisterEventHandlerS(queue_, events_, "", DBC_NTS, "A", DBC_NTS, 15, Record,
                                           nullptr),
                  DBC_SUCCESS)
            << Dump();
        // The list is global and would otherwise carry events over from an earlier test.
        seen.clear();
    }
    void TearDown() override {
        // The environment goes first, while the catalog and session that the base class closes are
        // still open.
        SQLDestroyEventEnvironmentS(queue_, events_);
        events_ = nullptr;
        EngineTest::TearDown();
    }
};

TEST_F(Events, EachWrittenRowOfTheTableWithItsMask) {
    struct Case {
        const char* statement;
        std::vector<std::string> events;
    };
    // The cases run in order on the same tables. An update gives two events per row, 4 with the
    // old ID and 8 with the new one, and finishes a row before the next: IDs 1 and 2 times 10 give
    // 4:1, 8:10, 4:2, 8:20. A delete gives 1 with the ID of the row being removed.
    const Case cases[] = {
        {"INSERT INTO A VALUES (3, 'three')", {"2:3"}},
        {"INSERT INTO A SELECT ID + 10, 'x' FROM B", {"2:15"}},
        {"UPDATE A SET ID = ID * 10 WHERE ID < 3", {"4:1", "8:10", "4:2", "8:20"}},
        {"UPDATE A SET NAME = NULL WHERE ID = 99", {}},
        {"DELETE FROM A WHERE ID > 10", {"1:20", "1:15"}},
        // Other tables have no handler.
        {"DELETE FROM B", {}},
        {"DELETE FROM A", {"1:10", "1:3"}},
    };
    for (const Case& c : cases) {
        seen.clear();
        Run(c.statement, "Autocommit=On");
        EXPECT_EQ(seen, c.events) << c.statement;
    }
    EXPECT_EQ(Run("SELECT ID FROM A"), Rows({}));
}

// The positioned forms dispatch no event.
TEST_F(Events, PositionedChangesDispatchNone) {
    // Open executes the cursor without an event environment, but the two Run calls below do pass
    // events_, so the handler on A is in reach of the positioned statements.
    auto cursor = Open("SELECT ID FROM A FOR UPDATE", "CursorName=C1");
    ASSERT_EQ(cursor->Fetch(), Row{"1"});
    EXPECT_EQ(Run("UPDATE A SET ID = 7 WHERE CURRENT OF C1"), Rows({{"1"}}));
    // No fetch comes between the two statements: the cursor still stands on the row whose ID has
    // just become 7.
    EXPECT_EQ(Run("DELETE FROM A WHERE CURRENT OF C1"), Rows({{"1"}}));
    EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace ks::test
