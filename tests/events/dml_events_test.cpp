// Table events around SQL statements: INSERT after each row, DELETE before
// each row, UPDATE before and after each row; each handler reads the row
// through the table handle. DDL statements made the table.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "lib/datasrc/dsaccess.h"
#include "tests/execution/execution_fixture.h"

namespace {

using ks::test::Row;
using ks::test::Rows;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// "mask:ID" per call, the row's first column as the handler read it.
std::vector<std::string>& Seen() {
    static std::vector<std::string> seen;
    return seen;
}

DBCRETURN Watch(DBCHANDLE queue, PDSTABLE_S, DBCHANDLE handle, SQLEVENTMASK mask, void* param) {
    DBCVALUE value{};
    DSGetDataS(queue, handle, 1, &value);
    Seen().push_back(std::string(static_cast<const char*>(param)) + std::to_string(mask) + ":" +
                     ks::test::Shown(value));
    return 0;
}

char kFirst[] = "a";
char kSecond[] = "b";

class DmlEvents : public ks::test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Seen().clear();
        events_ = SQLCreateEventEnvironmentS(queue_);
        ASSERT_NE(events_, nullptr);
        ASSERT_EQ(Run("CREATE TABLE T (ID INTEGER, NAME CHAR(6))", "FileType=Temp"), Rows({}));
    }
    void TearDown() override {
        SQLDestroyEventEnvironmentS(queue_, events_);
        events_ = nullptr;
        EngineTest::TearDown();
    }
    void Watch(SQLEVENTMASK mask, char* param, const char* table = "T") {
        ASSERT_EQ(SQLRegisterEventHandlerS(queue_, events_, "", DBC_NTS, table, DBC_NTS, mask,
                                           ::Watch, param),
                  DBC_SUCCESS);
    }
};

TEST_F(DmlEvents, EachStatementCallsItsHandlersRowByRow) {
    Watch(SQL_EVENT_INSERT | SQL_EVENT_DELETE, kFirst);
    Watch(SQL_EVENT_BEFORE_UPDATE | SQL_EVENT_AFTER_UPDATE, kSecond);
    EXPECT_EQ(Run("INSERT INTO T VALUES (1, 'one')"), Rows({{"1"}}));
    EXPECT_EQ(Run("INSERT INTO T VALUES (2, 'two')"), Rows({{"1"}}));
    EXPECT_THAT(Seen(), ElementsAre("a2:1", "a2:2"));
    Seen().clear();
    EXPECT_EQ(Run("UPDATE T SET ID = ID + 10 WHERE ID = 2"), Rows({{"1"}}));
    EXPECT_THAT(Seen(), ElementsAre("b4:2", "b8:12"));
    Seen().clear();
    EXPECT_EQ(Run("DELETE FROM T"), Rows({{"2"}}));
    EXPECT_THAT(Seen(), ElementsAre("a1:1", "a1:12"));
}

TEST_F(DmlEvents, HandlersRunInRegistrationOrderAndOnlyForTheirTable) {
    ASSERT_EQ(Run("CREATE TABLE U (ID INTEGER)", "FileType=Temp"), Rows({}));
    Watch(SQL_EVENT_INSERT, kSecond);
    Watch(SQL_EVENT_INSERT, kFirst);
    Watch(SQL_EVENT_INSERT, kFirst, "U");
    EXPECT_EQ(Run("INSERT INTO T VALUES (7, 'seven')"), Rows({{"1"}}));
    EXPECT_THAT(Seen(), ElementsAre("b2:7", "a2:7"));
    Seen().clear();
    // A dropped table has no rows to report; one made again under the name
    // reports to the handlers still registered for it.
    EXPECT_EQ(Run("DROP TABLE U"), Rows({}));
    ASSERT_EQ(Run("CREATE TABLE U (ID INTEGER)", "FileType=Temp"), Rows({}));
    EXPECT_EQ(Run("INSERT INTO U VALUES (8)"), Rows({{"1"}}));
    EXPECT_THAT(Seen(), ElementsAre("a2:8"));
}

TEST_F(DmlEvents, AQueryCallsNoHandler) {
    Watch(15, kFirst);
    EXPECT_EQ(Run("INSERT INTO T VALUES (1, 'one')"), Rows({{"1"}}));
    Seen().clear();
    EXPECT_EQ(Run("SELECT ID FROM T"), Rows({{"1"}}));
    EXPECT_THAT(Seen(), IsEmpty());
}

}  // namespace
