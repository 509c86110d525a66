// Connections served by the test database service: the connect, its
// completed string and information record, refusals, and broken replies
// that end in errors rather than hangs or overruns. The service's sessions
// are SQLite databases of the test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "generator/client/dbsclient.h"
#include "tests/dbsclient/client_fixture.h"
#include "tests/support/file_server_setup.h"
#include "tests/support/stalling_server.h"

namespace {

using ks::peers::Fault;
using ks::test::FileServerSetup;
using ks::test::ScopedQueue;
using ks::test::StatesAndCodes;

// The service name and request number tell SetFault which reply to spoil. A single DBSConnectS
// sends both requests, first the connect and then the one for the information, so a fault in
// either shows up in the connect.
constexpr const char* kService = "DatabaseService";
constexpr int kConnectRequest = 1;
constexpr int kInfoRequest = 3;

// Without an out buffer the completed connection string is not asked for. A connection that is
// returned has to be closed by the caller with DBSDisconnectS.
PDBSCONNECTION_S Connect(DBCHANDLE queue, const char* server, const std::string& connection,
                         char* out = nullptr, DBCLEN out_max = 0) {
    return DBSConnectS(queue, server, DBC_NTS, connection.c_str(), DBC_NTS, out, out_max);
}

std::string Text(const KSCHAR_T* text) {
    return text == nullptr ? "(null)" : text;
}

// The names a database service carries, as one text.
std::string ServedNames(const DBSINFO_S& info) {
    // Four flag digits come first, then each name after a blank, with "(null)" for a missing one.
    // Two records can so be compared in one step, and a failure prints both in full. Fields that
    // the service does not carry, such as varcharname, must stay out, since a local connection may
    // fill them.
    std::string names = std::to_string(info.createtable) + std::to_string(info.tableconstraints) +
                        std::to_string(info.createindex) + std::to_string(info.dropindex);
    for (const KSCHAR_T* name : {info.quotechar, info.binaryname, info.charname, info.tinyintname,
                                 info.smallintname, info.integername, info.realname, info.floatname,
                                 info.doublename, info.numericname, info.decimalname}) {
        names += " " + Text(name);
    }
    return names;
}

// A SQLite database in a private directory.
class SqliteFile {
  public:
    const std::string& connection() const { return connection_; }

  private:
    // Must be declared before connection_: members are initialised in the order of declaration,
    // and the connection string takes its path from this directory.
    ks::os::ScopedTempDirectory dir_{"ksremote"};
    std::string connection_ = ks::test::FindTestDatabase("sqlite").connection +
                              ";Database=" + ks::test::HostPath(dir_.File("served.db"));
};

TEST(RemoteConnect, ConnectsAndReceivesTheInformation) {
    FileServerSetup setup;
    SqliteFile db;
    ScopedQueue queue;
    char local_out[1024] = {};
    // An empty server name opens the database in this process. The string and information of this
    // connection are the reference for the remote one, which opens the same database file.
    PDBSCONNECTION_S local = Connect(queue, "", db.connection(), local_out, sizeof local_out);
    ASSERT_NE(local, nullptr) << StatesAndCodes(queue);
    char out[1024] = {};
    // Trailing blanks of the server name do not count.
    PDBSCONNECTION_S conn = Connect(queue, "SRV  ", db.connection(), out, sizeof out);
    ASSERT_NE(conn, nullptr) << StatesAndCodes(queue);
    EXPECT_EQ(conn->remote, 1);
    EXPECT_STREQ(out, local_out);
    // The service numbers its sessions from "1"; "0" stands for a refusal.
    EXPECT_STREQ(conn->session, "1");
    PDBSINFO_S info = DBSGetConnectInfoS(queue, conn);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(ServedNames(*info), ServedNames(*DBSGetConnectInfoS(queue, local)));
    EXPECT_NE(info->charname, nullptr);
    // What a remote service does not describe stays empty.
    EXPECT_EQ(info->varcharname, nullptr);
    EXPECT_EQ(info->dbmsname, nullptr);
    EXPECT_EQ(info->longvarcharparams, 0);
    EXPECT_EQ(DBSDisconnectS(queue, conn), 0) << StatesAndCodes(queue);
    EXPECT_EQ(DBSDisconnectS(queue, local), 0) << StatesAndCodes(queue);
}

TEST(RemoteConnect, CompletedStringIsCutToTheCallersBuffer) {
    FileServerSetup setup;
    SqliteFile db;
    ScopedQueue queue;
    char full[1024] = {};
    // This first connection only supplies the full completed string and is closed at once.
    DBSDisconnectS(queue, Connect(queue, "SRV", db.connection(), full, sizeof full));
    char out[8];
    // Only 5 of the 8 bytes are offered. Four characters and the terminator fill out[0] to out[4],
    // so out[5] must still be 'X'.
    std::memset(out, 'X', sizeof out);
    PDBSCONNECTION_S conn = Connect(queue, "SRV", db.connection(), out, 5);
    ASSERT_NE(conn, nullptr) << StatesAndCodes(queue);
    EXPECT_EQ(std::string(out), std::string(full).substr(0, 4));
    EXPECT_EQ(out[5], 'X');
    DBSDisconnectS(queue, conn);
}

TEST(RemoteConnect, StatementsAreAllocatedClosedAndFreedUntilTheServiceRefuses) {
    FileServerSetup setup;
    SqliteFile db;
    ScopedQueue queue;
    PDBSCONNECTION_S conn = Connect(queue, "SRV", db.connection());
    ASSERT_NE(conn, nullptr) << StatesAndCodes(queue);
    std::vector<PDBSSTATEMENT_S> statements;
    // Allocates until the service gives null. The bound of 100 ends the test if no refusal ever
    // comes.
    for (PDBSSTATEMENT_S stmt; (stmt = DBSAllocStatementS(queue, conn)) != nullptr;) {
        statements.push_back(stmt);
        ASSERT_LT(statements.size(), 100u);
    }
    // The service holds 16 statements at a time; the next is "0": refused,
    // without a message.
    EXPECT_EQ(statements.size(), 16u);
    // Statement numbers start at "1", so the second entry is "2".
    EXPECT_STREQ(statements[1]->statement, "2");
    EXPECT_EQ(StatesAndCodes(queue), "");
    // Closing the cursor of a statement that was never executed must succeed as well.
    EXPECT_EQ(DBSCloseCursorS(queue, statements[0]), 0);
    for (PDBSSTATEMENT_S stmt : statements) {
        EXPECT_EQ(DBSFreeStatementS(queue, stmt), 0) << StatesAndCodes(queue);
    }
    // Freed statements make room again.
    PDBSSTATEMENT_S again = DBSAllocStatementS(queue, conn);
    ASSERT_NE(again, nullptr);
    // Numbers are not used again: after sixteen statements the next is "17", although all were
    // freed. The refused attempt did not use up a number either.
    EXPECT_STREQ(again->statement, "17");
    DBSFreeStatementS(queue, again);
    EXPECT_EQ(DBSDisconnectS(queue, conn), 0) << StatesAndCodes(queue);
}

struct RefusalCase {
    const char* server;
    const char* connection;  // "" for a SQLite database
    const char* states;      // the caller's queue afterwards; "*" any error
};

TEST(RemoteConnect, RefusalsGiveNoConnection) {
    // An empty states text means that the connect gives null without any message. Where the
    // wording depends on the driver manager or the transport, only the presence of an error is
    // checked.
    const RefusalCase cases[] = {
        {"SRV", "Refuse", ""},                            // session "0" alone refuses
        {"SRV", "Fail", "08001:-1"},                      // the service's message arrives
        {"SRV", "DRIVER={No Such Kestrum Driver}", "*"},  // the driver manager's error
        {"NOCONN", "", "*"},                              // no "Connect": the transport's error
        {"NOSUCHSERVER", "", "*"},                        // no section at all
    };
    FileServerSetup setup;
    SqliteFile db;
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(std::string(c.server) + " " + c.connection);
        // A new queue for each case, so that the messages of one refusal are not found in the
        // next.
        ScopedQueue queue;
        const std::string connection = *c.connection != '\0' ? c.connection : db.connection();
        EXPECT_EQ(Connect(queue, c.server, connection), nullptr);
        if (std::string(c.states) == "*") {
            // Error codes are negative, as the -1 in "08001:-1" shows, so any value below zero
            // counts as an error.
            EXPECT_LT(DBCGetMsgCodeS(queue), 0);
        } else {
            EXPECT_EQ(StatesAndCodes(queue), c.states);
        }
    }
}

struct FaultCase {
    Fault fault;
    int request;
};

TEST(RemoteConnect, BrokenRepliesAreErrorsWithoutConnection) {
    // In the two cases on the information request the connect itself has already been answered.
    // The caller must still get null and an error rather than a connection without its
    // information.
    const FaultCase cases[] = {
        {Fault::kCloseMidReply, kConnectRequest},
        {Fault::kCloseMidReply, kInfoRequest},
        {Fault::kGarbage, kInfoRequest},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.request);
        // Each case starts its own setup, so a fault set for one does not reach the next.
        FileServerSetup setup;
        SqliteFile db;
        // The fault must be in place before Connect, which sends both requests before it returns.
        setup.SetFault(c.fault, kService, c.request);
        ScopedQueue queue;
        EXPECT_EQ(Connect(queue, "SRV", db.connection()), nullptr);
        EXPECT_LT(DBCGetMsgCodeS(queue), 0);
    }
}

TEST(RemoteConnect, AStallingServiceFailsTheConnectWithinTheReceiveTimeout) {
    // Every kind of stall is tried on both requests, since each waits for a reply of its own.
    for (Fault fault : ks::test::kStallFaults) {
        for (int request : {kConnectRequest, kInfoRequest}) {
            SCOPED_TRACE(std::string(ks::test::StallName(fault)) + " on " +
                         std::to_string(request));
            FileServerSetup setup;
            SqliteFile db;
            // The receive timeout is set before the connect. It is what ends the wait for a reply
            // that does not come.
            setup.SetReceiveTimeout(ks::test::kStallTimeoutSeconds);
            setup.SetFault(fault, kService, request);
            ScopedQueue queue;
            // The watch starts after the setup, so only the connect is timed. An error alone would
            // not be enough: it must also arrive within the bound.
            const ks::test::Stopwatch watch;
            EXPECT_EQ(Connect(queue, "SRV", db.connection()), nullptr);
            EXPECT_LT(DBCGetMsgCodeS(queue), 0);
            EXPECT_LT(watch.elapsed(), ks::test::kStallBound);
        }
    }
}

TEST(RemoteConnect, OversizedFieldsAreCutToTheirBuffers) {
    // Unlike the faults above, an oversized field does not fail the connect; the text is cut and
    // the connection stays usable.
    for (int request : {kConnectRequest, kInfoRequest}) {
        SCOPED_TRACE(request);
        FileServerSetup setup;
        SqliteFile db;
        setup.SetFault(Fault::kOversizedCount, kService, request);
        ScopedQueue queue;
        PDBSCONNECTION_S conn = Connect(queue, "SRV", db.connection());
        ASSERT_NE(conn, nullptr) << StatesAndCodes(queue);
        // With the fault on the connect request the session text is cut to 32 characters;
        // otherwise it is the usual "1", of length 1. The quote character works the other way
        // round, 255 characters or 1. Checking both in each round shows that the fault touched
        // only the chosen reply.
        EXPECT_EQ(std::strlen(conn->session), request == kConnectRequest ? 32u : 1u);
        PDBSINFO_S info = DBSGetConnectInfoS(queue, conn);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(std::strlen(info->quotechar), request == kInfoRequest ? 255u : 1u);
        DBSDisconnectS(queue, conn);
    }
}

}  // namespace
