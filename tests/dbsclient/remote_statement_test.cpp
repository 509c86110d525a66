// Statements on the test database service when it misbehaves: broken
// replies end in errors and close the connection (later requests fail at
// once instead of reading out of step), oversized replies stay inside the
// caller's arrays and buffers, and a reply the caller's queue refuses is
// still read, so the connection stays in step.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>

#include "generator/client/dbsclient.h"
#include "tests/dbsclient/client_fixture.h"
#include "tests/support/file_server_setup.h"
#include "tests/support/stalling_server.h"

namespace {

using ks::peers::Fault;
using ks::test::FileServerSetup;
using ks::test::ScopedQueue;
using ks::test::StatesAndCodes;

constexpr const char* kDatabaseService = "DatabaseService";

// A connection to a SQLite database of the test's own through the service.
class Served {
  public:
    // With the defaults the service answers normally; a fault is armed for one request number, so
    // Served(Fault::kSlowReply, 12) delays the fetch and leaves the allocate, execute and bind
    // before it alone. A receive_timeout of 0 keeps whatever FileServerSetup uses.
    explicit Served(Fault fault = Fault::kNone, int request = ks::peers::kAnyRequest,
                    ks::peers::Transport transport = ks::peers::Transport::kTcp,
                    int receive_timeout = 0)
        : setup_(transport) {
        // Timeout and fault go in before DBSConnectS below, so the connection under test is made
        // with both already in place.
        if (receive_timeout > 0) {
            setup_.SetReceiveTimeout(receive_timeout);
        }
        if (fault != Fault::kNone) {
            setup_.SetFault(fault, kDatabaseService, request);
        }
        const std::string connection = ks::test::FindTestDatabase("sqlite").connection +
                                       ";Database=" + ks::test::HostPath(dir_.File("s.db"));
        // A constructor cannot use a fatal ASSERT, so a failed connect is recorded here and leaves
        // conn_ null; tests that cannot go on without a connection assert on conn() themselves.
        conn_ = DBSConnectS(queue_, "SRV", DBC_NTS, connection.c_str(), DBC_NTS, nullptr, 0);
        EXPECT_NE(conn_, nullptr) << StatesAndCodes(queue_);
    }
    // The body runs before any member is destroyed, so the disconnect still has its queue, the
    // service setup and the database directory.
    ~Served() { DBSDisconnectS(queue_, conn_); }

    DBCHANDLE queue() const { return queue_; }
    PDBSCONNECTION_S conn() const { return conn_; }

  private:
    // Members are destroyed in reverse order: the queue first, then the setup, and this directory
    // last, so the folder holding s.db outlives the service setup. Keep it declared first.
    ks::os::ScopedTempDirectory dir_{"ksremote"};
    FileServerSetup setup_;
    ScopedQueue queue_;
    PDBSCONNECTION_S conn_ = nullptr;
};

// Buffers a statement's requests bind.
struct Buffers {
    std::int32_t param = 7;
    // A binding starts with the C type; the third value is namemax, the fifth the name buffer,
    // then come size, indicator and the data pointer. The items point at members of the same
    // object, so a copy of Buffers would still read and write the original; pass it by reference.
    DBSBINDING_S paramItem{4, 0, 0, 0, nullptr, sizeof param, sizeof param, &param};
    DBSBINDINGS_S params{1, 1, &paramItem};
    char text[16] = {};
    DBSBINDING_S columnItem{1, 0, 0, 0, nullptr, sizeof text, 0, text};
    DBSBINDINGS_S columns{1, 1, &columnItem};
};

// Runs request `request` on `stmt`, after the requests it needs first;
// returns the request's code.
DBCRETURN RunRequest(int request, DBCHANDLE q, PDBSSTATEMENT_S stmt, Buffers& b) {
    const char* select = "SELECT 'x'";
    switch (request) {
        case 5:
            return DBSExecDirectS(q, stmt, select, DBC_NTS);
        case 6:
            return DBSPrepareS(q, stmt, select, DBC_NTS);
        case 7:
            // The marker gives the describe one parameter to report, matching the single entry in
            // b.params.
            DBSPrepareS(q, stmt, "SELECT ?", DBC_NTS);
            return DBSDescribeParamsS(q, stmt, &b.params);
        case 8:
            DBSPrepareS(q, stmt, select, DBC_NTS);
            return DBSDescribeColumnsS(q, stmt, &b.columns);
        case 9:
            return DBSBindParamsS(q, stmt, &b.params);
        case 10:
            return DBSBindColumnsS(q, stmt, &b.columns);
        case 11:
            DBSPrepareS(q, stmt, select, DBC_NTS);
            return DBSExecuteS(q, stmt);
        case 12:
            DBSExecDirectS(q, stmt, select, DBC_NTS);
            // The column is bound after the execute and before the fetch, so a good fetch leaves
            // "x" in b.text; callers use that to tell a delivered row from a failed one.
            DBSBindColumnsS(q, stmt, &b.columns);
            return DBSFetchS(q, stmt);
        case 13:
            DBSExecDirectS(q, stmt, select, DBC_NTS);
            return DBSCloseCursorS(q, stmt);
        case 15:
            return DBSTablesS(q, stmt, nullptr, 0, nullptr, 0, "T", DBC_NTS, nullptr, 0);
        default:
            return DBC_SUCCESS;
    }
}

// The service as a program of its own, started by the connect.
TEST(RemoteStatements, ADetachedServiceServesParametersAndRows) {
    Served served(Fault::kNone, ks::peers::kAnyRequest, ks::peers::Transport::kDetached);
    ASSERT_NE(served.conn(), nullptr);
    DBCHANDLE q = served.queue();
    PDBSSTATEMENT_S stmt = DBSAllocStatementS(q, served.conn());
    ASSERT_EQ(DBSExecDirectS(q, stmt, "CREATE TABLE t (n integer, s varchar(10))", DBC_NTS), 0)
        << StatesAndCodes(q);
    std::int32_t n = 42;
    char text[11] = "forty-two";
    // For a parameter the indicator carries the byte length: "forty-two" is 9 bytes without its
    // terminator, in a buffer of 11.
    DBSBINDING_S params[2] = {{4, 0, 0, 0, nullptr, sizeof n, sizeof n, &n},
                              {1, 0, 0, 0, nullptr, sizeof text, 9, text}};
    DBSBINDINGS_S bound{2, 2, params};
    ASSERT_EQ(DBSBindParamsS(q, stmt, &bound), DBC_SUCCESS);
    ASSERT_EQ(DBSExecDirectS(q, stmt, "INSERT INTO t VALUES (?, ?)", DBC_NTS), DBC_SUCCESS)
        << StatesAndCodes(q);
    // Null bindings take the two parameters back before the same statement runs a SELECT that has
    // no markers.
    ASSERT_EQ(DBSBindParamsS(q, stmt, nullptr), DBC_SUCCESS);
    ASSERT_EQ(DBSExecDirectS(q, stmt, "SELECT s, n FROM t", DBC_NTS), DBC_SUCCESS);
    std::int32_t got = 0;
    char gotText[11] = {};
    // Columns are bound by position in the select list, so the text comes first although the table
    // declares the integer first.
    DBSBINDING_S columns[2] = {{1, 0, 0, 0, nullptr, sizeof gotText, 0, gotText},
                               {4, 0, 0, 0, nullptr, sizeof got, 0, &got}};
    DBSBINDINGS_S out{2, 2, columns};
    ASSERT_EQ(DBSBindColumnsS(q, stmt, &out), DBC_SUCCESS);
    EXPECT_EQ(DBSFetchS(q, stmt), DBC_SUCCESS) << StatesAndCodes(q);
    EXPECT_STREQ(gotText, "forty-two");
    EXPECT_EQ(got, 42);
    EXPECT_EQ(DBSFetchS(q, stmt), DBC_NO_DATA);
    // The end of the rows leaves its code in the queue, and a later request would report that code
    // in place of its own success, as the cursor close does in
    // ARefusedReplyIsStillReadSoTheConnectionStaysInStep.
    DBCResetMsgCodeS(q, DBC_NO_DATA);
    EXPECT_EQ(DBSFreeStatementS(q, stmt), DBC_SUCCESS);
}

TEST(RemoteStatements, BrokenRepliesAreErrorsAndCloseTheConnection) {
    for (Fault fault : {Fault::kCloseMidReply, Fault::kGarbage}) {
        for (int request = 5; request <= 15; ++request) {
            SCOPED_TRACE("fault " + std::to_string(static_cast<int>(fault)) + " request " +
                         std::to_string(request));
            // A broken reply ends the connection, so every pair of fault and request gets a new
            // service setup, database and statement.
            Served served(fault, request);
            ASSERT_NE(served.conn(), nullptr);
            DBCHANDLE q = served.queue();
            PDBSSTATEMENT_S stmt = DBSAllocStatementS(q, served.conn());
            ASSERT_NE(stmt, nullptr) << StatesAndCodes(q);
            Buffers b;
            // Request 14 is the free itself, so no statement is left to try afterwards; a new
            // allocation on the same connection shows that it is closed.
            if (request == 14) {
                EXPECT_EQ(DBSFreeStatementS(q, stmt), DBC_ERROR);
                EXPECT_EQ(DBSAllocStatementS(q, served.conn()), nullptr);
                continue;
            }
            EXPECT_EQ(RunRequest(request, q, stmt, b), DBC_ERROR);
            // The queue may hold more than one record, so the link failure 08S01 is searched for,
            // not compared with the whole text.
            EXPECT_NE(StatesAndCodes(q).find("08S01:-1"), std::string::npos);
            // The connection is closed: the next request fails at once.
            ScopedQueue next;
            // A separate queue is needed here: the error already in the first one would make this
            // request fail by itself, and the exact match on 08003, connection not open, needs a
            // queue with nothing else in it.
            EXPECT_EQ(DBSExecDirectS(next, stmt, "SELECT 1", DBC_NTS), DBC_ERROR);
            EXPECT_EQ(StatesAndCodes(next), "08003:-1");
            EXPECT_EQ(DBSFreeStatementS(next, stmt), DBC_ERROR);
        }
    }
}

TEST(RemoteStatements, ASlowServiceIsWaitedFor) {
    Served served(Fault::kSlowReply, 12);
    PDBSSTATEMENT_S stmt = DBSAllocStatementS(served.queue(), served.conn());
    Buffers b;
    // Success alone would not show that the late reply was used; the value checked next proves its
    // row arrived.
    EXPECT_EQ(RunRequest(12, served.queue(), stmt, b), DBC_SUCCESS);
    EXPECT_STREQ(b.text, "x");
    DBSFreeStatementS(served.queue(), stmt);
}

TEST(RemoteStatements, AStallingServiceFailsTheFetchWithinTheReceiveTimeout) {
    for (Fault fault : ks::test::kStallFaults) {
        SCOPED_TRACE(ks::test::StallName(fault));
        Served served(fault, 12, ks::peers::Transport::kTcp, ks::test::kStallTimeoutSeconds);
        ASSERT_NE(served.conn(), nullptr);
        PDBSSTATEMENT_S stmt = DBSAllocStatementS(served.queue(), served.conn());
        Buffers b;
        // The clock starts after the connect and the allocation, so it measures the execute, the
        // bind and the stalled fetch.
        const ks::test::Stopwatch watch;
        EXPECT_EQ(RunRequest(12, served.queue(), stmt, b), DBC_ERROR);
        EXPECT_LT(watch.elapsed(), ks::test::kStallBound);
        // A fetch that gives up must not hand over the row either: the buffer started out empty
        // and may not hold the selected value.
        EXPECT_STRNE(b.text, "x");
        DBSFreeStatementS(served.queue(), stmt);
    }
}

TEST(RemoteStatements, AnOversizedDescribeStaysInsideTheCallersArray) {
    Served served(Fault::kOversizedCount, 8);
    DBCHANDLE q = served.queue();
    PDBSSTATEMENT_S stmt = DBSAllocStatementS(q, served.conn());
    ASSERT_EQ(DBSPrepareS(q, stmt, "SELECT 1 AS first_column, 2 AS second", DBC_NTS), DBC_SUCCESS);
    // Both arrays are longer than the namemax of 8 given below, and the '#' filling marks the
    // bytes behind it. A write past the limit changes names[0][8] without leaving the array.
    std::array<char, 12> names[2];
    for (auto& name : names) {
        name.fill('#');
    }
    // The third entry lies beyond the announced capacity of 2. Its 99 and 9s are marks that must
    // survive the describe.
    DBSBINDING_S items[3] = {{0, 0, 8, 0, names[0].data(), 4, 0, nullptr},
                             {0, 0, 8, 0, names[1].data(), 4, 0, nullptr},
                             {99, 9, 9, 9, nullptr, 9, 9, nullptr}};
    DBSBINDINGS_S columns{2, 2, items};
    // Cutting a name may add a warning with a positive code, so anything from zero up passes and
    // an error, being negative, does not.
    EXPECT_GE(DBSDescribeColumnsS(q, stmt, &columns), 0) << StatesAndCodes(q);
    // The service announced three entries more, longer names and larger
    // buffers: the caller's capacity, namemax and size stay.
    EXPECT_EQ(columns.capacity, 2);
    // The count is what the service announced, 2 + 3 = 5, and may exceed the capacity, so code
    // walking the items must stop at the smaller of the two.
    EXPECT_EQ(columns.count, 5);
    // With namemax 8 the name "first_column" keeps seven characters and its terminator fills the
    // eighth byte.
    EXPECT_EQ(std::string(names[0].data()), "first_c");
    EXPECT_EQ(names[0][8], '#');
    EXPECT_EQ(items[0].namemax, 8);
    EXPECT_EQ(items[0].size, 4);
    EXPECT_EQ(items[2].ctype, 99);
    EXPECT_EQ(items[2].indicator, 9);
    DBSFreeStatementS(q, stmt);
}

TEST(RemoteStatements, OversizedValuesStayInsideTheCallersBuffers) {
    Served served(Fault::kOversizedCount, 12);
    DBCHANDLE q = served.queue();
    PDBSSTATEMENT_S stmt = DBSAllocStatementS(q, served.conn());
    ASSERT_EQ(DBSExecDirectS(q, stmt, "SELECT 'abc', X'0102'", DBC_NTS), DBC_SUCCESS);
    // Both arrays are larger than the sizes bound below, 8 of 12 and 4 of 8 bytes, so the filling
    // behind the bound part reveals an overrun.
    std::array<char, 12> text;
    text.fill('#');
    std::array<unsigned char, 8> bytes;
    bytes.fill(0xEE);
    DBSBINDING_S items[2] = {{1, 0, 0, 0, nullptr, 8, 0, text.data()},
                             {-2, 0, 0, 0, nullptr, 4, 0, bytes.data()}};
    DBSBINDINGS_S columns{2, 2, items};
    ASSERT_EQ(DBSBindColumnsS(q, stmt, &columns), DBC_SUCCESS);
    EXPECT_EQ(DBSFetchS(q, stmt), DBC_SUCCESS) << StatesAndCodes(q);
    // The service lengthens 'abc' with further characters. Seven fit into the bound 8 bytes, the
    // terminator takes index 7, and index 8 must still be '#'.
    EXPECT_EQ(std::string(text.data()), "abcPPPP");
    EXPECT_EQ(text[8], '#');
    // The indicator reports the full length announced for the two-byte value, not the at most 4
    // bytes stored, so a caller must not use it as the number of valid bytes in its buffer.
    EXPECT_EQ(items[1].indicator, 1002);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 2);
    EXPECT_EQ(bytes[4], 0xEE);
    DBSFreeStatementS(q, stmt);
}

TEST(RemoteStatements, AFixedValueLargerThanItsBufferIsRefused) {
    Served served;
    DBCHANDLE q = served.queue();
    PDBSSTATEMENT_S stmt = DBSAllocStatementS(q, served.conn());
    ASSERT_EQ(DBSExecDirectS(q, stmt, "SELECT 2.5", DBC_NTS), DBC_SUCCESS);
    unsigned char buffer[8];
    // The array really has the 8 bytes of a double while the binding admits 4, so a wrong copy
    // would stay in the test's memory and show in the first byte.
    std::memset(buffer, 0xEE, sizeof buffer);
    DBSBINDING_S item{8, 0, 0, 0, nullptr, 4, 0, buffer};  // a double into 4 bytes
    DBSBINDINGS_S columns{1, 1, &item};
    ASSERT_EQ(DBSBindColumnsS(q, stmt, &columns), DBC_SUCCESS);
    // Text and binary values are cut to fit, but part of a double is no value, so the fetch fails
    // with HY090, invalid buffer length, and writes nothing.
    EXPECT_EQ(DBSFetchS(q, stmt), DBC_ERROR);
    EXPECT_EQ(StatesAndCodes(q), "HY090:-1");
    EXPECT_EQ(buffer[0], 0xEE);
    DBSFreeStatementS(q, stmt);
}

TEST(RemoteStatements, ARefusedReplyIsStillReadSoTheConnectionStaysInStep) {
    Served served;
    DBCHANDLE q = served.queue();
    PDBSSTATEMENT_S stmt = DBSAllocStatementS(q, served.conn());
    char text[8] = {};
    DBSBINDING_S item{1, 0, 0, 0, nullptr, sizeof text, 0, text};
    DBSBINDINGS_S columns{1, 1, &item};
    ASSERT_EQ(DBSExecDirectS(q, stmt, "SELECT 'one' UNION ALL SELECT 'two'", DBC_NTS), 0);
    ASSERT_EQ(DBSBindColumnsS(q, stmt, &columns), DBC_SUCCESS);
    // With an error in the queue the row's values are not the caller's.
    DBCRegisterMsgS(q, "HY000", 0, DBC_ERROR, "earlier failure");
    // This fetch uses up the row 'one' although the caller gets nothing. Had its reply been left
    // unread, the next fetch would pick it up and return "one" instead of "two".
    EXPECT_EQ(DBSFetchS(q, stmt), DBC_ERROR);
    EXPECT_STREQ(text, "");
    DBCFreeMsgsS(q);
    EXPECT_EQ(DBSFetchS(q, stmt), DBC_SUCCESS) << StatesAndCodes(q);
    EXPECT_STREQ(text, "two");
    // The no-data code left by a fetch loop does the same to the next request.
    EXPECT_EQ(DBSFetchS(q, stmt), DBC_NO_DATA);
    EXPECT_EQ(DBSCloseCursorS(q, stmt), DBC_NO_DATA);
    DBCResetMsgCodeS(q, DBC_NO_DATA);
    ASSERT_EQ(DBSExecDirectS(q, stmt, "SELECT 'three'", DBC_NTS), DBC_SUCCESS) << StatesAndCodes(q);
    // The column binding made before the first fetch still holds after the cursor was closed and
    // another SELECT executed.
    EXPECT_EQ(DBSFetchS(q, stmt), DBC_SUCCESS);
    EXPECT_STREQ(text, "three");
    EXPECT_EQ(StatesAndCodes(q), "");
    DBSFreeStatementS(q, stmt);
}

}  // namespace
