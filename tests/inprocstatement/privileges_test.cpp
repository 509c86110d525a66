// Statements on a protected catalog: a table is opened only with the
// logged-on user's privilege for its mode, and a missing parameter value
// is found before any table is opened.
#include <array>

#include "lib/brisant/records/adminrecords.h"
#include "lib/dbc/messages/dbcheap.h"
#include "tests/inprocstatement/inprocstatement_fixture.h"

namespace ks::brisant::testing {
namespace {

using ::testing::ElementsAre;

// Three locations share one queue: the administrator's, held by db, and one each for a user with
// all four privileges and a user with SELECT only.
class Privileges : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(db.Open(";Protected=Yes;UID=ADMIN;PWD=s3cret"), nullptr);
        db.Table("CREATE TABLE T (ID CHAR(4), QTY INTEGER, PRIMARY KEY (ID))");
        // The administrator's location creates the users, so this comes after Open and before the
        // two connects that log on with them. T exists by then, as the grants name it.
        NewUser("WRITER", {1, 1, 1, 1});
        NewUser("READER", {0, 0, 1, 0});
        writer_ = db.Connect(";UID=WRITER;PWD=pw");
        ASSERT_NE(writer_, nullptr) << ::testing::PrintToString(Drain(db.queue()));
        reader_ = db.Connect(";UID=READER;PWD=pw");
        ASSERT_NE(reader_, nullptr) << ::testing::PrintToString(Drain(db.queue()));
        Stmt insert = db.Run(writer_, "INSERT INTO T VALUES ('a', 1)");
        EXPECT_THAT(Drain(db.queue()), ElementsAre("code 0"));
    }
    // EngineCatalog disconnects only the location it opened itself. These two are ended here,
    // while its queue still exists.
    void TearDown() override {
        BNDisconnectS(db.queue(), reader_);
        BNDisconnectS(db.queue(), writer_);
    }

    // A user with password "pw" and the DELETE, INSERT, SELECT and UPDATE
    // flags of `grants` on T.
    void NewUser(const std::string& id, std::array<int, 4> grants) {
        // The user, the grant, their strings and the password all come from this heap and are
        // released together at the end, after BNNewUserS has used them.
        KSHEAP heap = DBCCreateHeapS(db.queue(), 1024);
        BNUSER_S* user = BNAllocUserS(db.queue(), heap);
        user->userid = Copy(heap, id);
        // The length, the allocation and the size given to the encoding must stay the same 8.
        user->passwordlength = 8;
        user->password = static_cast<KSBYTE_T*>(DBCAllocS(db.queue(), heap, 8));
        // The user id goes into the encoding too, so it must be the id stored above.
        BNEncodePasswordS(id.c_str(), DBC_NTS, "pw", DBC_NTS, user->password, 8);
        BNTABLEPRIVILEGES_S* grant = BNAllocTablePrivilegesS(db.queue(), heap);
        grant->schema = Copy(heap, "");
        grant->table = Copy(heap, "T");
        grant->userid = Copy(heap, id);
        grant->del = grants[0];
        grant->ins = grants[1];
        grant->sel = grants[2];
        grant->upd = grants[3];
        // The grant hangs on the user before the call, so one BNNewUserS passes both.
        ks_lsinsert(user->privileges, KS_LS_TAIL, grant);
        EXPECT_EQ(BNNewUserS(db.queue(), db.location(), user), DBC_SUCCESS)
            << ::testing::PrintToString(Drain(db.queue()));
        DBCDestroyHeapS(heap);
    }
    // Copies the terminating null as well, so an empty text takes one element.
    KSTCHAR_T* Copy(KSHEAP heap, const std::string& text) {
        auto* copy = static_cast<KSTCHAR_T*>(DBCAllocS(db.queue(), heap, text.size() + 1));
        std::copy(text.c_str(), text.c_str() + text.size() + 1, copy);
        return copy;
    }

    EngineCatalog db;
    DBCHANDLE writer_ = nullptr;
    DBCHANDLE reader_ = nullptr;
};

TEST_F(Privileges, ATableIsOpenedOnlyInAModeGranted) {
    {
        Stmt select = db.Run(reader_, "SELECT ID, QTY FROM T");
        EXPECT_THAT(db.Rows(select.get()), ElementsAre("a|1"));
        EXPECT_THAT(Drain(db.queue()), ElementsAre("code 0"));
    }
    Stmt insert = db.Run(reader_, "INSERT INTO T VALUES ('b', 2)");
    EXPECT_THAT(Drain(db.queue()), ElementsAre("42000 No privilege for table  T", "code -1"));
    // Only "a" comes back: the refused INSERT has left no row behind.
    Stmt select = db.Run(writer_, "SELECT ID FROM T");
    EXPECT_THAT(db.Rows(select.get()), ElementsAre("a"));
}

TEST_F(Privileges, AMissingParameterIsFoundBeforeAnyTableIsOpened) {
    std::string key = "b";
    // One value for two markers, sent by the user who may not insert. Had the table been opened
    // first, the 42000 of the test above would come instead of 07002.
    Stmt insert = db.Run(reader_, "INSERT INTO T VALUES (?, ?)", {Char(key)});
    EXPECT_THAT(Drain(db.queue()),
                ElementsAre("07002 Missing value assignment for a dynamic parameter", "code -1"));
}

}  // namespace
}  // namespace ks::brisant::testing
