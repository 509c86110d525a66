// Connections served by the test database service: the connect, its
// completed string and information record, refusals, and broken replies
// that end in errors rather than hangs or overruns.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "generator/client/dbsclient.h"
#include "tests/client/client_fixture.h"
#include "tests/support/file_server_setup.h"

namespace {

using ks::peers::Fault;
using ks::test::FileServerSetup;
using ks::test::ScopedQueue;
using ks::test::StatesAndCodes;

// The service name and request number tell SetFault which reply to break.
constexpr const char* kService = "DatabaseService";
constexpr int kConnectRequest = 1;
constexpr int kInfoRequest = 3;

// Passes on the result of DBSConnectS, which is null when the connection fails; the reason, if
// there is one, is then in the queue. Tests that do not look at the completed string leave out the
// buffer.
PDBSCONNECTION_S Connect(DBCHANDLE queue, const char* server, const char* connection,
                         char* out = nullptr, DBCLEN out_max = 0) {
    return DBSConnectS(queue, server, DBC_NTS, connection, DBC_NTS, out, out_max);
}

// Building a std::string from a null pointer is undefined, so a null name is turned into a visible
// word that can be compared.
std::string Text(const KSCHAR_T* text) {
    return text == nullptr ? "(null)" : text;
}

TEST(RemoteConnect, ConnectsAndReceivesTheInformation) {
    FileServerSetup setup;
    ScopedQueue queue;
    char out[64] = {};
    // Trailing blanks of the server name do not count.
    PDBSCONNECTION_S conn = Connect(queue, "SRV  ", "Data=x", out, sizeof out);
    ASSERT_NE(conn, nullptr) << StatesAndCodes(queue);
    EXPECT_STREQ(out, "Data=x;Served=1");
    EXPECT_STREQ(conn->session, "1");
    PDBSINFO_S info = DBSGetConnectInfoS(queue, conn);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->createtable, 1);
    EXPECT_EQ(info->tableconstraints, 0);
    EXPECT_EQ(info->createindex, 1);
    EXPECT_EQ(info->dropindex, 1);
    // Joins eleven names with blanks so that one comparison covers them; the last, decimalname, is
    // expected to be null and appears as "(null)".
    const std::string names =
        Text(info->quotechar) + " " + Text(info->binaryname) + " " + Text(info->charname) + " " +
        Text(info->tinyintname) + " " + Text(info->smallintname) + " " + Text(info->integername) +
        " " + Text(info->realname) + " " + Text(info->floatname) + " " + Text(info->doublename) +
        " " + Text(info->numericname) + " " + Text(info->decimalname);
    EXPECT_EQ(names, "\" BLOB CHAR TINYINT SMALLINT INTEGER REAL FLOAT DOUBLE NUMERIC (null)");
    // What a remote service does not describe stays empty.
    EXPECT_EQ(info->varcharname, nullptr);
    EXPECT_EQ(info->dbmsname, nullptr);
    EXPECT_EQ(info->longvarcharparams, 0);
    EXPECT_EQ(DBSDisconnectS(queue, conn), 0) << StatesAndCodes(queue);
}

TEST(RemoteConnect, CompletedStringIsCutToTheCallersBuffer) {
    FileServerSetup setup;
    ScopedQueue queue;
    char out[8];
    std::memset(out, 'X', sizeof out);
    PDBSCONNECTION_S conn = Connect(queue, "SRV", "Data=x", out, 5);
    // A completed string that does not fit is no reason to refuse the connection.
    ASSERT_NE(conn, nullptr) << StatesAndCodes(queue);
    // Of the five characters announced, four hold text and the fifth the NUL, so out[5] is the
    // first that must keep its 'X'.
    EXPECT_STREQ(out, "Data");
    EXPECT_EQ(out[5], 'X');
    DBSDisconnectS(queue, conn);
}

TEST(RemoteConnect, StatementsAreAllocatedClosedAndFreedUntilTheServiceRefuses) {
    FileServerSetup setup;
    ScopedQueue queue;
    PDBSCONNECTION_S conn = Connect(queue, "SRV", "Data=x");
    ASSERT_NE(conn, nullptr) << StatesAndCodes(queue);
    PDBSSTATEMENT_S first = DBSAllocStatementS(queue, conn);
    PDBSSTATEMENT_S second = DBSAllocStatementS(queue, conn);
    ASSERT_NE(first, nullptr) << StatesAndCodes(queue);
    ASSERT_NE(second, nullptr) << StatesAndCodes(queue);
    EXPECT_STREQ(second->statement, "2");
    // The service's third statement is "0": refused, without a message.
    EXPECT_EQ(DBSAllocStatementS(queue, conn), nullptr);
    // The refused statement shows only as a null result; a caller cannot rely on finding a
    // message.
    EXPECT_EQ(StatesAndCodes(queue), "");
    EXPECT_EQ(DBSCloseCursorS(queue, first), 0);
    // Requests with SQL, bindings or values are not served yet.
    ScopedQueue unserved;
    // Uses its own queue, so the expected error does not mix with the checks on the main one.
    EXPECT_LT(DBSPrepareS(unserved, first, "SELECT 1", DBC_NTS), 0);
    EXPECT_EQ(StatesAndCodes(unserved), "HYC00:-1");
    EXPECT_EQ(DBSFreeStatementS(queue, first), 0) << StatesAndCodes(queue);
    EXPECT_EQ(DBSFreeStatementS(queue, second), 0) << StatesAndCodes(queue);
    EXPECT_EQ(DBSDisconnectS(queue, conn), 0) << StatesAndCodes(queue);
}

struct RefusalCase {
    const char* server;
    const char* connection;
    const char* states;  // the caller's queue afterwards; "*" any error
};

TEST(RemoteConnect, RefusalsGiveNoConnection) {
    const RefusalCase cases[] = {
        {"SRV", "Refuse", ""},            // session "0" alone refuses
        {"SRV", "Fail", "08001:-1"},      // the service's message arrives
        {"NOCONN", "Data=x", "*"},        // no "Connect": the transport's error
        {"NOSUCHSERVER", "Data=x", "*"},  // no section at all
    };
    FileServerSetup setup;
    // The cases share one running setup, so a refusal must not keep the service from answering the
    // next connect.
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(std::string(c.server) + " " + c.connection);
        ScopedQueue queue;
        EXPECT_EQ(Connect(queue, c.server, c.connection), nullptr);
        // For "*" only a negative code is required, as the exact state is left to the transport.
        // The conversion to std::string compares characters rather than pointers.
        if (std::string(c.states) == "*") {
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
    // Connecting includes the information request: when that second reply is broken, the caller
    // gets no connection even though the connect request itself was not disturbed.
    const FaultCase cases[] = {
        {Fault::kCloseMidReply, kConnectRequest},
        {Fault::kCloseMidReply, kInfoRequest},
        {Fault::kGarbage, kInfoRequest},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.request);
        // A new setup for each case keeps a fault from reaching the next one.
        FileServerSetup setup;
        setup.SetFault(c.fault, kService, c.request);
        ScopedQueue queue;
        EXPECT_EQ(Connect(queue, "SRV", "Data=x"), nullptr);
        EXPECT_LT(DBCGetMsgCodeS(queue), 0);
    }
}

// Breaks one of the two replies per round. The connection must still succeed, with the overlong
// text cut.
TEST(RemoteConnect, OversizedFieldsAreCutToTheirBuffers) {
    for (int request : {kConnectRequest, kInfoRequest}) {
        SCOPED_TRACE(request);
        FileServerSetup setup;
        setup.SetFault(Fault::kOversizedCount, kService, request);
        ScopedQueue queue;
        PDBSCONNECTION_S conn = Connect(queue, "SRV", "Data=x");
        ASSERT_NE(conn, nullptr) << StatesAndCodes(queue);
        // Only the reply with the fault is cut: session then has 32 characters, otherwise it is
        // "1" with length 1. The quote character below works the same way with 255 and 1.
        EXPECT_EQ(std::strlen(conn->session), request == kConnectRequest ? 32u : 1u);
        PDBSINFO_S info = DBSGetConnectInfoS(queue, conn);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(std::strlen(info->quotechar), request == kInfoRequest ? 255u : 1u);
        DBSDisconnectS(queue, conn);
    }
}

}  // namespace
