// Kinds of location: which implementation a location name reaches, what a
// kind without an implementation answers, and logging on.
#include "lib/brisant/implementation.h"
#include "tests/brisant/brisant_fixture.h"

namespace ks::brisant::testing {
namespace {

// No fake is set up here, so the refusals come from the client's own kinds of location. Connecting
// and creating a catalog must give the same reason for the same name.
TEST(Kinds, AConnectThatCannotBeServedIsRefusedWithTheReason) {
    struct Case {
        const char* location;
        const char* message;
    };
    const Case cases[] = {
        // In process: the catalog attributes name no catalog.
        {"", "HY000 Missing layout information for system tables."},
        // A server location that "kestrum.ini" does not name: the empty
        // connect string names no transport.
        {"SERVER1", "HY000 Missing communication protocol within the connection string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        Queue queue = NewQueue();
        EXPECT_EQ(BNConnectS(queue.get(), nullptr, c.location, DBC_NTS, nullptr, 0, "", DBC_NTS),
                  nullptr);
        // Draining also empties the queue, so the message checked after the next call can only
        // come from that call.
        EXPECT_EQ(Drain(queue.get()), std::vector<std::string>{c.message});
        EXPECT_EQ(BNCreateCatalogS(queue.get(), c.location, DBC_NTS, nullptr, 0, "", 0), DBC_ERROR);
        EXPECT_EQ(Drain(queue.get()), std::vector<std::string>{c.message});
    }
}

// Both kinds are open at once, and each connect must match its own scripted step, in script order.
TEST(Kinds, TheNameChoosesTheKindAndOnlyAServerSeesIt) {
    Queue queue = NewQueue();
    fake::Script script;
    script.connects = {{.location = "", .catalog_attributes = "DBQ=/data"},
                       {.location = "SERVER1", .catalog_attributes = "DBQ=/other"}};
    fake::Fake fake(script);
    // Lengths are honoured even when the text goes on: 9 cuts "DBQ=/data;ignored" to "DBQ=/data",
    // and 7 in the next call cuts "SERVER1xx" to "SERVER1". The script holds the cut forms, so
    // reading up to the terminator would be a mismatch.
    DBCHANDLE local =
        BNConnectS(queue.get(), nullptr, "", DBC_NTS, "Port=1", DBC_NTS, "DBQ=/data;ignored", 9);
    DBCHANDLE remote =
        BNConnectS(queue.get(), nullptr, "SERVER1xx", 7, "Port=1", DBC_NTS, "DBQ=/other", DBC_NTS);
    EXPECT_NE(local, nullptr);
    EXPECT_NE(remote, nullptr);
    EXPECT_EQ(BNDisconnectS(queue.get(), local), DBC_SUCCESS);
    EXPECT_EQ(BNDisconnectS(queue.get(), remote), DBC_SUCCESS);
    EXPECT_TRUE(fake.Finished()) << ::testing::PrintToString(fake.Mismatches());
    // Administration that no implementation serves says so.
    EXPECT_EQ(Drain(queue.get()), std::vector<std::string>());
}

// With an error in the queue nothing reaches the data source, but the
// location is released all the same (the leak checker would see it kept).
TEST(Kinds, ADisconnectAfterAnErrorReleasesWithoutReachingTheDataSource) {
    Queue queue = NewQueue();
    fake::Fake fake(fake::Script{.connects = {{}}});
    DBCHANDLE location = BNConnectS(queue.get(), nullptr, "", DBC_NTS, nullptr, 0, "", 0);
    ASSERT_NE(location, nullptr);
    // Puts the error there by hand, as if an earlier call had lost the connection.
    DBCRegisterMsgS(queue.get(), "08S01", 0, DBC_ERROR, "Communication link failure");
    // The result reports the error already queued, not a failure to release, so the handle must
    // not be used afterwards.
    EXPECT_EQ(BNDisconnectS(queue.get(), location), DBC_ERROR);
    // The connect is the only call recorded: no "Disconnect" was sent.
    ASSERT_EQ(fake.Calls().size(), 1u);
    EXPECT_EQ(fake.Calls()[0].operation, "Connect");
}

TEST(Kinds, AdministrationThatTheFakeDoesNotServeSaysSo) {
    Queue queue = NewQueue();
    fake::Fake fake(fake::Script{.connects = {{}}});
    DBCHANDLE location = BNConnectS(queue.get(), nullptr, "", DBC_NTS, nullptr, 0, "", 0);
    ASSERT_NE(location, nullptr);
    // One text serves both kinds of refused call below. The queue is drained between them, so each
    // call must add its own message, and the final disconnect starts without an error.
    const std::vector<std::string> refused{
        "HY000 Table and user administration is not available for this location"};
    EXPECT_EQ(BNDeleteUserS(queue.get(), location, "U1", DBC_NTS), DBC_ERROR);
    EXPECT_EQ(Drain(queue.get()), refused);
    // An arbitrary starting value, checked after the call: a refused call must leave the output as
    // it was.
    int type = 42;
    KSTCHAR_T attributes[32] = "";
    EXPECT_EQ(BNGetFileInfoS(queue.get(), location, "f.dat", DBC_NTS, "", 0, &type, attributes,
                             sizeof attributes),
              DBC_ERROR);
    EXPECT_EQ(Drain(queue.get()), refused);
    EXPECT_EQ(type, 42);
    EXPECT_EQ(BNDisconnectS(queue.get(), location), DBC_SUCCESS);
}

// The data source answers the connect with DBC_NEED_DATA, asking for more logon data. With no
// dialog to ask for it, the logon gives no location and leaves DBC_NO_DATA in the queue. Only one
// connect is scripted, so a retry would be an unexpected call.
TEST(Logon, ARefusedLogonWithoutADialogEndsAsCancelled) {
    Queue queue = NewQueue();
    fake::Script script;
    script.connects = {{.diagnostics = {{.code = DBC_NEED_DATA}}}};
    fake::Fake fake(script);
    EXPECT_EQ(BNLogonS(queue.get(), nullptr, "UID=x;PWD=y", DBC_NTS, nullptr, 0, 0), nullptr);
    EXPECT_EQ(DBCGetMsgCodeS(queue.get()), DBC_NO_DATA);
    EXPECT_TRUE(fake.Finished());
}

TEST(Logon, ATemporaryDataSourceGetsItsDictionaryOnFirstUse) {
    Queue queue = NewQueue();
    // The logon completes the attribute string before it connects.
    const char* attributes =
        "UID=;PWD=;Variables={};Environment=;Protected=No;FileType=Temp;DBQ=/tmp/x";
    fake::Script script;
    // The first connect fails for want of a dictionary, then the catalog is created, then the
    // second connect succeeds. All three steps must carry the same completed attributes.
    script.connects = {
        {.catalog_attributes = attributes, .diagnostics = {{"HY000", "No data dictionary"}}},
        {.catalog_attributes = attributes}};
    script.catalogs = {{.catalog_attributes = attributes}};
    fake::Fake fake(script);
    KSTCHAR_T output[128] = {};
    DBCHANDLE location = BNLogonS(queue.get(), nullptr, "FileType=Temp;DBQ=/tmp/x", DBC_NTS, output,
                                  sizeof output, 0);
    ASSERT_NE(location, nullptr) << ::testing::PrintToString(Drain(queue.get()));
    // The caller gets back the completed string, with the defaults placed before the two
    // attributes it gave.
    EXPECT_STREQ(output, attributes);
    // The error of the first connect must not remain, since creating the catalog resolved it.
    EXPECT_EQ(Drain(queue.get()), std::vector<std::string>());
    BNDisconnectS(queue.get(), location);
    EXPECT_TRUE(fake.Finished()) << ::testing::PrintToString(fake.Unused());
}

// The connect fails and so does creating the catalog. Only the second reason is reported, because
// it is what stopped the logon. No second connect is scripted, so none may be tried after the
// catalog fails.
TEST(Logon, ATemporaryDataSourceThatCannotBeMadeReportsWhy) {
    Queue queue = NewQueue();
    fake::Script script;
    script.connects = {{.diagnostics = {{"HY000", "No data dictionary"}}}};
    script.catalogs = {{.diagnostics = {{"HY000", "Directory not writable"}}}};
    fake::Fake fake(script);
    EXPECT_EQ(BNLogonS(queue.get(), nullptr, "FileType=Temp", DBC_NTS, nullptr, 0, 0), nullptr);
    EXPECT_EQ(Drain(queue.get()), std::vector<std::string>{"HY000 Directory not writable"});
    EXPECT_TRUE(fake.Finished());
}

}  // namespace
}  // namespace ks::brisant::testing
