// User and privilege maintenance: rows written and read back, renames that
// carry exactly the new privileges, and what only an administrator may do.
#include "tests/inprocess/inprocess_fixture.h"

namespace ks::brisant::testing {
namespace {

// Holds one administrator location open during each test, changes users through it and reads the
// outcome back as short text lines. Privileges start as flag vectors, become list entries of a
// BNUSER_S in MakeUser, pass through the client into the catalog and return through Users and
// Grants. Comparing whole lists shows lost or surplus rows as well as wrong ones. Refused calls
// leave messages on the queue that all locations of a test share, so it is drained before a later
// check reads it.
class UsersTest : public InProcessTest {
  protected:
    void SetUp() override {
        CreateProtected();
        // Users and Grants rely on LoadPrivileges here; the expected lines with table flags would
        // otherwise show ids alone.
        admin_ = Connect(";UID=ADMIN;PWD=s3cret;LoadPrivileges=Yes");
        // A fatal failure here skips the test body, so the tests use admin_ without checking it.
        ASSERT_NE(admin_, nullptr) << ::testing::PrintToString(Drain(queue()));
    }
    // Runs before the fixture's members are destroyed, so the queue and the catalog directory
    // still exist for the disconnect.
    void TearDown() override { BNDisconnectS(queue(), admin_); }

    // "id" ("*" for an administrator) and the grants of every user but
    // ADMIN, in file order.
    std::vector<std::string> Users(DBCHANDLE location) {
        std::vector<std::string> users;
        KSLIST list = BNGetUserListS(queue(), location, heap());
        // A null list gives an empty result. The walk's position is kept in the list, since
        // KS_LS_NEXT is given no element, so the same list must not be walked again inside this
        // loop; Grants walks a different one, the user's own.
        for (void* e = list != nullptr ? ks_lssetpos(list, KS_LS_FIRST, nullptr) : nullptr;
             e != nullptr; e = ks_lssetpos(list, KS_LS_NEXT, nullptr)) {
            const auto* user = static_cast<BNUSER_S*>(e);
            // CreateProtected makes ADMIN in each catalog, so skipping it leaves just the users a
            // test added.
            if (Str(user->userid) == "ADMIN") {
                continue;
            }
            // An administrator U2 without grants becomes "U2*"; U1 with delete and select on
            // ORDERS becomes "U1 ORDERS:D-S-".
            std::string line = Str(user->userid) + (user->administrator ? "*" : "");
            for (const std::string& grant : Grants(user)) {
                line += " " + grant;
            }
            users.push_back(line);
        }
        return users;
    }

    DBCHANDLE admin_ = nullptr;
};

TEST_F(UsersTest, PrivilegesAreWrittenPerFlagAndReadBackPerTable) {
    // The flags run delete, insert, select, update, so {1, 0, 1, 0} reads back as "D-S-" and {0,
    // 1, 0, 1} as "-I-U". The two sets are opposites, so flags mixed up between the tables would
    // show.
    ASSERT_EQ(BNNewUserS(queue(), admin_,
                         MakeUser("U1", "pw1", false,
                                  {{"ORDERS", {1, 0, 1, 0}}, {"ITEMS", {0, 1, 0, 1}}})),
              DBC_SUCCESS)
        << ::testing::PrintToString(Drain(queue()));
    ASSERT_EQ(BNNewUserS(queue(), admin_, MakeUser("U2", "pw2", true)), DBC_SUCCESS);
    EXPECT_EQ(Users(admin_), (std::vector<std::string>{"U1 ORDERS:D-S- ITEMS:-I-U", "U2*"}));
    const BNUSER_S* one = BNLoadUserS(queue(), admin_, heap(), "U1", DBC_NTS);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(Grants(one), (std::vector<std::string>{"ORDERS:D-S-", "ITEMS:-I-U"}));
    // An unknown id is answered with null and no message, as the drained queue confirms.
    EXPECT_EQ(BNLoadUserS(queue(), admin_, heap(), "NOBODY", DBC_NTS), nullptr);
    EXPECT_EQ(Drain(queue()), std::vector<std::string>{"code 0"});

    // Without "LoadPrivileges" the lists stay empty.
    DBCHANDLE plain = Connect(";UID=ADMIN;PWD=s3cret");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Users(plain), (std::vector<std::string>{"U1", "U2*"}));
    EXPECT_EQ(BNDisconnectS(queue(), plain), DBC_SUCCESS);

    // A second user of the same id is refused, and the first keeps its rows.
    EXPECT_EQ(BNNewUserS(queue(), admin_, MakeUser("U1", "other", true)), DBC_ERROR);
    Drain(queue());
    // The refused record was an administrator without grants, so any trace of it would show as
    // "U1*" or as missing tables.
    EXPECT_EQ(Users(admin_), (std::vector<std::string>{"U1 ORDERS:D-S- ITEMS:-I-U", "U2*"}));
}

// Takes BNUpdateUserS through a new id, the same id and a taken id. The id argument names the user
// to change, while the record carries the complete new state, so privileges are replaced and not
// merged.
TEST_F(UsersTest, ARenameCarriesExactlyTheNewPrivileges) {
    ASSERT_EQ(BNNewUserS(queue(), admin_,
                         MakeUser("U1", "pw1", false,
                                  {{"ORDERS", {1, 1, 1, 1}}, {"ITEMS", {0, 0, 1, 0}}})),
              DBC_SUCCESS);
    ASSERT_EQ(BNUpdateUserS(queue(), admin_, "U1", DBC_NTS,
                            MakeUser("U9", "pw9", false, {{"ORDERS", {0, 0, 1, 0}}})),
              DBC_SUCCESS)
        << ::testing::PrintToString(Drain(queue()));
    // ITEMS is gone and ORDERS went from all four flags to select alone, so nothing of U1's grants
    // was carried over.
    EXPECT_EQ(Users(admin_), (std::vector<std::string>{"U9 ORDERS:--S-"}));
    EXPECT_EQ(BNLoadUserS(queue(), admin_, heap(), "U1", DBC_NTS), nullptr);
    // The renamed user logs on with the new record's password.
    DBCHANDLE renamed = Connect(";UID=U9;PWD=pw9");
    EXPECT_NE(renamed, nullptr);
    EXPECT_EQ(BNDisconnectS(queue(), renamed), DBC_SUCCESS);

    // Unchanged id: privileges replaced, flags and password taken.
    ASSERT_EQ(BNUpdateUserS(queue(), admin_, "U9", DBC_NTS,
                            MakeUser("U9", "new", true, {{"ITEMS", {1, 0, 0, 0}}})),
              DBC_SUCCESS);
    EXPECT_EQ(Users(admin_), (std::vector<std::string>{"U9* ITEMS:D---"}));
    // The password was replaced along with the flags, so the one that worked before this update is
    // now refused.
    EXPECT_EQ(Connect(";UID=U9;PWD=pw9"), nullptr);
    Drain(queue());

    // A rename onto a taken id changes nothing.
    ASSERT_EQ(BNNewUserS(queue(), admin_, MakeUser("U3", "pw3", false)), DBC_SUCCESS);
    EXPECT_EQ(BNUpdateUserS(queue(), admin_, "U3", DBC_NTS, MakeUser("U9", "x", false)), DBC_ERROR);
    Drain(queue());
    // U9 keeps its star and its grant, and U3 keeps its id.
    EXPECT_EQ(Users(admin_), (std::vector<std::string>{"U9* ITEMS:D---", "U3"}));
}

TEST_F(UsersTest, DeletingAUserRemovesItsPrivilegesEvenWithoutItsRow) {
    ASSERT_EQ(BNNewUserS(queue(), admin_, MakeUser("U1", "pw", false, {{"T", {1, 0, 1, 0}}})),
              DBC_SUCCESS);
    ASSERT_EQ(BNDeleteUserS(queue(), admin_, "U1", DBC_NTS), DBC_SUCCESS);
    // Empty because Users leaves out ADMIN, the one user that remains.
    EXPECT_EQ(Users(admin_), std::vector<std::string>());
    // Rows of an id without a user row go too: the update of a missing
    // user leaves only its privilege rows, and a user made again under that
    // id starts without them.
    ASSERT_EQ(BNUpdateUserS(queue(), admin_, "U2", DBC_NTS,
                            MakeUser("U2", "pw", false, {{"T", {0, 0, 1, 0}}})),
              DBC_SUCCESS);
    ASSERT_EQ(BNNewUserS(queue(), admin_, MakeUser("U2", "pw", false)), DBC_SUCCESS);
    // The U2 just added had no grants, so "T:--S-" can only come from the row that the earlier
    // update left behind.
    EXPECT_EQ(Users(admin_), std::vector<std::string>{"U2 T:--S-"});
    ASSERT_EQ(BNDeleteUserS(queue(), admin_, "U2", DBC_NTS), DBC_SUCCESS);
    ASSERT_EQ(BNUpdateUserS(queue(), admin_, "U2", DBC_NTS,
                            MakeUser("U2", "pw", false, {{"T", {0, 0, 1, 0}}})),
              DBC_SUCCESS);
    // At this point U2 has a privilege row but no user row; the delete still succeeds and takes
    // that row away, as the bare "U2" below shows.
    ASSERT_EQ(BNDeleteUserS(queue(), admin_, "U2", DBC_NTS), DBC_SUCCESS);
    ASSERT_EQ(BNNewUserS(queue(), admin_, MakeUser("U2", "pw", false)), DBC_SUCCESS);
    EXPECT_EQ(Users(admin_), std::vector<std::string>{"U2"});
    EXPECT_EQ(Drain(queue()), std::vector<std::string>{"code 0"});
}

TEST_F(UsersTest, OnlyAnAdministratorChangesUsersAndTables) {
    ASSERT_EQ(BNNewUserS(queue(), admin_, MakeUser("CLERK", "pw", false)), DBC_SUCCESS);
    DBCHANDLE clerk = Connect(";UID=CLERK;PWD=pw");
    ASSERT_NE(clerk, nullptr);
    // Gives the table calls a record to point at; the refusal expected from them concerns the user
    // and not its contents.
    BNTABLE_S table{};
    struct Case {
        const char* what;
        std::function<DBCRETURN()> call;
    };
    // The lambdas capture by reference and run only in the loop below, so clerk and table must
    // stay in scope and connected until then.
    const Case cases[] = {
        {"new user", [&] { return BNNewUserS(queue(), clerk, MakeUser("X", "pw", false)); }},
        {"update user",
         [&] {
             // The record would turn CLERK into an administrator, so this row covers a user
             // raising its own rights.
             return BNUpdateUserS(queue(), clerk, "CLERK", DBC_NTS, MakeUser("CLERK", "pw", true));
         }},
        {"delete user", [&] { return BNDeleteUserS(queue(), clerk, "ADMIN", DBC_NTS); }},
        {"new table", [&] { return BNNewTableS(queue(), clerk, &table); }},
        {"update table",
         [&] { return BNUpdateTableS(queue(), clerk, "", 0, "T", DBC_NTS, &table); }},
        {"delete table", [&] { return BNDeleteTableS(queue(), clerk, "", 0, "T", DBC_NTS); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), DBC_ERROR);
        EXPECT_EQ(Drain(queue()),
                  (std::vector<std::string>{"28000 You are not permitted to execute this function.",
                                            "code -1"}));
    }
    EXPECT_EQ(BNDisconnectS(queue(), clerk), DBC_SUCCESS);
    // There is no X, and CLERK has no star, so the refused calls left no new user and no raised
    // rights.
    EXPECT_EQ(Users(admin_), std::vector<std::string>{"CLERK"});
}

TEST_F(UsersTest, NobodyLocksThemselvesOutEvenAfterARename) {
    EXPECT_EQ(BNDeleteUserS(queue(), admin_, "ADMIN", DBC_NTS), DBC_ERROR);
    EXPECT_EQ(Drain(queue()),
              (std::vector<std::string>{
                  "28000 The user id you are logged in with cannot be deleted.", "code -1"}));
    // The id stays the same and the administrator flag goes from set to clear, which is what the
    // expected message names.
    EXPECT_EQ(BNUpdateUserS(queue(), admin_, "ADMIN", DBC_NTS, MakeUser("ADMIN", "x", false)),
              DBC_ERROR);
    EXPECT_EQ(Drain(queue()),
              (std::vector<std::string>{"28000 The \"Administrator\" property cannot be changed "
                                        "for the user id you are currently logged in with.",
                                        "code -1"}));
    // The location's user follows its own rename, so the guards still hold.
    ASSERT_EQ(BNUpdateUserS(queue(), admin_, "ADMIN", DBC_NTS, MakeUser("BOSS", "x", true)),
              DBC_SUCCESS)
        << ::testing::PrintToString(Drain(queue()));
    // If the location still went by ADMIN, BOSS would look like some other user and the catalog's
    // only administrator could be deleted.
    EXPECT_EQ(BNDeleteUserS(queue(), admin_, "BOSS", DBC_NTS), DBC_ERROR);
    EXPECT_EQ(Drain(queue()),
              (std::vector<std::string>{
                  "28000 The user id you are logged in with cannot be deleted.", "code -1"}));
    DBCHANDLE boss = Connect(";UID=BOSS;PWD=x");
    EXPECT_NE(boss, nullptr);
    EXPECT_EQ(BNDisconnectS(queue(), boss), DBC_SUCCESS);
}

}  // namespace
}  // namespace ks::brisant::testing
