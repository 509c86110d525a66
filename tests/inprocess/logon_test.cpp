// Logging on to a protected catalog: who is let in, what a refusal says,
// and passwords stored in the legacy form.
#include "lib/brisant/records/storedpassword.h"
#include "tests/inprocess/inprocess_fixture.h"
#include "tests/support/hex_bytes.h"

namespace ks::brisant::testing {
namespace {

using ks::test::ToHex;

// Creates a protected catalog for each test and tries logons on it through Connect, which returns
// null for a refusal. The 8-byte result of BNEncodePasswordS serves as the reference for the
// legacy form, both as stored bytes and, in hex, as a password that must fail. Two tests use the
// fixture's default layout and the last one Version3, where a logon must leave the stored form
// alone. The queue is drained after a refusal so that its code is not taken for that of a later
// step.
TEST_F(InProcessTest, OnlyTheRightPasswordLogsOnAndEveryRefusalLooksAlike) {
    CreateProtected();
    std::vector<KSBYTE_T> legacy(8);
    // The same encoding that MakeUser stores, with the id as an input beside the password.
    BNEncodePasswordS("ADMIN", DBC_NTS, "s3cret", DBC_NTS, legacy.data(), 8);
    struct Case {
        std::string attributes;
        bool admitted;
    };
    // Both id and password are case-sensitive: "admin" and "S3CRET" are refused. An empty value
    // and a missing one are refused alike.
    const Case cases[] = {
        {";UID=ADMIN;PWD=s3cret", true},
        {";UID=ADMIN;PWD=s3cret;Protected=Yes", true},
        {";UID=ADMIN;PWD=S3CRET", false},
        {";UID=ADMIN;PWD=", false},
        {";UID=ADMIN", false},
        {";UID=;PWD=s3cret", false},
        {";UID=GHOST;PWD=s3cret", false},
        {";UID=admin;PWD=s3cret", false},
        // The stored form is no password.
        {";UID=ADMIN;PWD=" + ToHex(legacy), false},
        // The catalog is protected by its files, not by what a client says.
        {";UID=ADMIN;PWD=wrong;Protected=No", false},
        {";Protected=No", false},
    };
    std::vector<std::string> refusal;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        DBCHANDLE location = Connect(c.attributes);
        EXPECT_EQ(location != nullptr, c.admitted);
        const std::vector<std::string> queue_records = Drain(queue());
        if (c.admitted) {
            EXPECT_EQ(queue_records, std::vector<std::string>{"code 0"});
            EXPECT_EQ(BNDisconnectS(queue(), location), DBC_SUCCESS);
        } else {
            // No record text, only the code, and the same for an unknown id as for a wrong
            // password, so the answer does not tell which ids exist.
            EXPECT_EQ(queue_records, std::vector<std::string>{"code 99"});
        }
    }
}

TEST_F(InProcessTest, ALegacyPasswordLogsOnAndIsStoredAgainAsAHash) {
    CreateProtected();
    DBCHANDLE admin = Connect(";UID=ADMIN;PWD=s3cret");
    ASSERT_NE(admin, nullptr);
    ASSERT_EQ(BNNewUserS(queue(), admin, MakeUser("OLD", "legacy pw", false)), DBC_SUCCESS)
        << ::testing::PrintToString(Drain(queue()));
    const BNUSER_S* before = BNLoadUserS(queue(), admin, heap(), "OLD", DBC_NTS);
    ASSERT_NE(before, nullptr);
    // Fixes the starting point: the new user's row is not hashed yet, so a hash seen later comes
    // from what happens in between.
    EXPECT_FALSE(
        IsHashedForm({before->password, static_cast<std::size_t>(before->passwordlength)}));

    // This logon and its disconnect are the only calls between the two loads, which ties the
    // rewriting of the password to the logon.
    DBCHANDLE old = Connect(";UID=OLD;PWD=legacy pw");
    ASSERT_NE(old, nullptr) << ::testing::PrintToString(Drain(queue()));
    EXPECT_EQ(BNDisconnectS(queue(), old), DBC_SUCCESS);
    const BNUSER_S* after = BNLoadUserS(queue(), admin, heap(), "OLD", DBC_NTS);
    ASSERT_NE(after, nullptr);
    // The length is taken from the reloaded record, since the hashed form need not be 8 bytes
    // long.
    EXPECT_TRUE(IsHashedForm({after->password, static_cast<std::size_t>(after->passwordlength)}));

    // The hash takes the same password, and still no other.
    DBCHANDLE again = Connect(";UID=OLD;PWD=legacy pw");
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(BNDisconnectS(queue(), again), DBC_SUCCESS);
    // A prefix of the right password, which a comparison stopping at the shorter text would let
    // in.
    EXPECT_EQ(Connect(";UID=OLD;PWD=legacy"), nullptr);
    EXPECT_EQ(Drain(queue()), std::vector<std::string>{"code 99"});
    EXPECT_EQ(BNDisconnectS(queue(), admin), DBC_SUCCESS);
}

TEST_F(InProcessTest, ACatalogWithEightBytePasswordsKeepsTheLegacyForm) {
    // The layout must be repeated on each Connect, whose default is Version5.
    CreateProtected("Version3");
    DBCHANDLE admin = Connect(";UID=ADMIN;PWD=s3cret", "Version3");
    ASSERT_NE(admin, nullptr) << ::testing::PrintToString(Drain(queue()));
    const BNUSER_S* user = BNLoadUserS(queue(), admin, heap(), "ADMIN", DBC_NTS);
    ASSERT_NE(user, nullptr);
    std::vector<KSBYTE_T> legacy(8);
    BNEncodePasswordS("ADMIN", DBC_NTS, "s3cret", DBC_NTS, legacy.data(), 8);
    // The copy spans passwordlength bytes, so a stored value of another length fails just as
    // different bytes do.
    EXPECT_EQ(std::vector<KSBYTE_T>(user->password, user->password + user->passwordlength), legacy);
    EXPECT_EQ(Connect(";UID=ADMIN;PWD=" + ToHex(legacy), "Version3"), nullptr);
    EXPECT_EQ(Drain(queue()), std::vector<std::string>{"code 99"});
    EXPECT_EQ(BNDisconnectS(queue(), admin), DBC_SUCCESS);
}

}  // namespace
}  // namespace ks::brisant::testing
