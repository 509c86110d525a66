// The API's handling of null handles, server names and failed connects.
#include <cstdio>

#include "tests/dbsclient/client_fixture.h"

namespace {

using ks::test::DrainQueue;
using ks::test::FindTestDatabase;
using ks::test::ScopedQueue;
using ks::test::StatesAndCodes;

TEST(ClientApi, NullHandlesDoNothingAndAnswerTheQueuesCode) {
    ScopedQueue queue;
    // Priming the queue with a code other than success or error shows that each call below hands
    // back the queue's own code and not a fixed answer.
    DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
    // The count of 7 is a marker: a describe call that wrote to the structure despite the null
    // statement would change it, and the check after the loop would see that.
    DBSBINDINGS_S bindings{0, 7, nullptr};
    const DBCRETURN codes[] = {
        DBSDisconnectS(queue, nullptr),
        DBSExecDirectS(queue, nullptr, "SELECT 1", DBC_NTS),
        DBSPrepareS(queue, nullptr, "SELECT 1", DBC_NTS),
        DBSDescribeParamsS(queue, nullptr, &bindings),
        DBSDescribeColumnsS(queue, nullptr, &bindings),
        DBSBindParamsS(queue, nullptr, &bindings),
        DBSBindColumnsS(queue, nullptr, &bindings),
        DBSExecuteS(queue, nullptr),
        DBSTablesS(queue, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0),
        DBSColumnsS(queue, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0),
        DBSStatisticsS(queue, nullptr, nullptr, 0, nullptr, 0, nullptr, 0),
        DBSGetTypeInfoS(queue, nullptr),
        DBSFetchS(queue, nullptr),
        DBSCloseCursorS(queue, nullptr),
        DBSFreeStatementS(queue, nullptr),
    };
    for (DBCRETURN code : codes) {
        EXPECT_EQ(code, DBC_NO_DATA);
    }
    EXPECT_EQ(bindings.count, 7);
    // These two calls return pointers, so their answer to a null handle is null instead of the
    // queue's code.
    EXPECT_EQ(DBSAllocStatementS(queue, nullptr), nullptr);
    EXPECT_EQ(DBSGetConnectInfoS(queue, nullptr), nullptr);
    EXPECT_TRUE(DrainQueue(queue).empty());
}

// SQLite in a scratch file, without the fixture.
std::string SqliteConnection(const ks::os::ScopedTempDirectory& dir) {
    return FindTestDatabase("sqlite").connection +
           ";Database=" + ks::test::HostPath(dir.File("api.db"));
}

TEST(ClientApi, ABlankServerNameConnectsLocally) {
    ks::os::ScopedTempDirectory dir("ksclient");
    std::string connection = SqliteConnection(dir);
    // Both names are passed with DBC_NTS, so the blanks reach the call as a real three-character
    // name that has to count as no name.
    for (const char* server : {"", "   "}) {
        ScopedQueue queue;
        PDBSCONNECTION_S conn =
            DBSConnectS(queue, server, DBC_NTS, connection.c_str(), DBC_NTS, nullptr, 0);
        ASSERT_NE(conn, nullptr) << '"' << server << "\" " << StatesAndCodes(queue);
        // A local connection is recognised by remote being 0 together with a filled local part.
        EXPECT_EQ(conn->remote, 0);
        EXPECT_NE(conn->local, nullptr);
        // The database is made where this program asked for it.
        std::FILE* file = std::fopen(dir.File("api.db").c_str(), "rb");
        EXPECT_NE(file, nullptr);
        if (file != nullptr) {
            std::fclose(file);
        }
        EXPECT_EQ(DBSDisconnectS(queue, conn), DBC_SUCCESS);
    }
    // A null name with length 0 is the third way of naming no server.
    ScopedQueue queue;
    PDBSCONNECTION_S conn = DBSConnectS(queue, nullptr, 0, connection.c_str(), DBC_NTS, nullptr, 0);
    ASSERT_NE(conn, nullptr);
    DBSDisconnectS(queue, conn);
}

TEST(ClientApi, AConnectIntoAQueueHoldingAnErrorFails) {
    ks::os::ScopedTempDirectory dir("ksclient");
    std::string connection = SqliteConnection(dir);
    ScopedQueue queue;
    // The connection string is the one that connects in the test above, so the null result can
    // come only from the error registered here beforehand.
    DBCRegisterMsgCodeS(queue, DBC_ERROR);
    EXPECT_EQ(DBSConnectS(queue, "", 0, connection.c_str(), DBC_NTS, nullptr, 0), nullptr);
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_ERROR);
}

TEST(ClientApi, AFailedDriverConnectReportsTheDriverManagersDiagnostics) {
    ScopedQueue queue;
    EXPECT_EQ(DBSConnectS(queue, "", 0, "DRIVER={No Such Kestrum Driver};KSDBPrompt=No", DBC_NTS,
                          nullptr, 0),
              nullptr);
    auto records = DrainQueue(queue);
    // unixODBC names the missing driver (with "01000" under ODBC 2 behaviour).
    ASSERT_FALSE(records.empty());
    EXPECT_NE(records[0].text.find("No Such Kestrum Driver"), std::string::npos) << records[0].text;
    for (const auto& r : records) {
        EXPECT_EQ(r.code, DBC_ERROR) << r.state << " " << r.text;  // the call's result
    }
}

TEST(ClientApi, TheCompletedConnectionStringIsCutWithAWarning) {
    ks::os::ScopedTempDirectory dir("ksclient");
    std::string connection = SqliteConnection(dir);
    char full[1024] = {};
    ScopedQueue queue;
    // 1024 bytes leave room for the whole completed string, so the code stays at success; this
    // text is then the reference for the cut one below.
    PDBSCONNECTION_S conn =
        DBSConnectS(queue, "", 0, connection.c_str(), DBC_NTS, full, sizeof full);
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_SUCCESS);
    EXPECT_NE(std::string(full).find("api.db"), std::string::npos) << full;
    DBSDisconnectS(queue, conn);

    char cut[8] = {};
    conn = DBSConnectS(queue, "", 0, connection.c_str(), DBC_NTS, cut, sizeof cut);
    ASSERT_NE(conn, nullptr);
    // Eight bytes hold seven characters and the terminating NUL, hence the comparison with the
    // first seven of the full string.
    EXPECT_EQ(std::string(cut), std::string(full).substr(0, 7));
    // A cut string is only a warning: one record with state 01004 and code 1, and the connection
    // is still made and has to be disconnected.
    EXPECT_EQ(StatesAndCodes(queue), "01004:1");
    DBSDisconnectS(queue, conn);
}

}  // namespace

namespace {

// A statement record of a database service connection whose transport is
// gone (as after a broken reply), built by hand.
TEST(ClientApi, CatalogCallsOfARemoteStatementSendNothing) {
    ScopedQueue queue;
    // Zero-initialising leaves every field but the ones set below empty, so the records claim to
    // be remote without having a transport. They live on the stack and are therefore not passed to
    // the free or disconnect calls.
    DBSCONNECTION_S conn{};
    conn.remote = 1;
    DBSSTATEMENT_S stmt{};
    stmt.connection = &conn;
    stmt.remote = 1;
    // As with null handles, getting this code back from the catalog calls shows that they neither
    // succeeded nor failed on their own account.
    DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
    EXPECT_EQ(DBSColumnsS(queue, &stmt, nullptr, 0, nullptr, 0, "T", DBC_NTS, nullptr, 0),
              DBC_NO_DATA);
    EXPECT_EQ(DBSStatisticsS(queue, &stmt, nullptr, 0, nullptr, 0, "T", DBC_NTS), DBC_NO_DATA);
    EXPECT_EQ(DBSGetTypeInfoS(queue, &stmt), DBC_NO_DATA);
    EXPECT_TRUE(DrainQueue(queue).empty());
    // Requests fail for want of a service, never succeed.
    EXPECT_EQ(DBSExecDirectS(queue, &stmt, "SELECT 1", DBC_NTS), DBC_ERROR);
    auto records = DrainQueue(queue);
    // The size is asserted first because the next line indexes the record. State 08003 is ODBC's
    // "connection not open".
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, "08003");
}

}  // namespace
