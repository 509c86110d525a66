// The bytes the server kind of location sends, exactly: a scripted server
// sends every reply of a call sequence at once and records the requests.
#include <functional>
#include <variant>

#include "lib/base/platform/process/environment.h"
#include "lib/base/containers/list.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/dbc/messages/dbcheap.h"
#include "tests/inprocstatement/inprocstatement_fixture.h"
#include "tests/support/scratch_files.h"
#include "tests/support/scripted_server.h"

namespace ks::brisant::testing {
namespace {

// Wire fields: each text ends with its byte 0; a request code is one byte.
struct Code {
    // Wire cuts this to a char, so a code has to fit in one byte. The wrapper type keeps codes and
    // digits apart: Code{6} becomes the byte 6, while "6" becomes the digit character and a byte
    // 0.
    int value;
};
// Wire({Code{6}, "7"}) gives three bytes: 06, '7', 00. An empty text still adds its one byte 0.
// Since texts come in as const char*, a field with a 0 inside would be cut there; value images and
// passwords are therefore joined on outside Wire, as a std::string built with an explicit length.
std::string Wire(std::initializer_list<std::variant<const char*, Code>> fields) {
    std::string bytes;
    for (const auto& field : fields) {
        if (const Code* code = std::get_if<Code>(&field)) {
            bytes += static_cast<char>(code->value);
        } else {
            bytes += std::get<const char*>(field);
            // Appending a const char* stops before its terminator, so the 0 has to be added as a
            // char of its own.
            bytes += '\0';
        }
    }
    return bytes;
}
// A reply's message queue without messages: code 0, the end marker.
std::string NoMessages() {
    // Six bytes: '0', 00, '1', '0', '0', 00. The first field is the queue's code, so the same form
    // with another code reports another outcome: Wire({"100", "100"}) below is an empty queue with
    // code 100.
    return Wire({"0", "100"});
}

DBCRETURN IgnoreEvent(DBCHANDLE, DBCHANDLE, const KSTCHAR_T*, DBCLEN, const KSTCHAR_T*, DBCLEN,
                      BNEVENTMASK, void*) {
    // Used where only the registration matters: the replies of that script announce no event, so
    // nothing there calls it.
    return DBC_SUCCESS;
}

// "mask table value value" of each event: column 1 read twice, the second
// time from what the first read kept.
DBCRETURN ReadTwice(DBCHANDLE queue, DBCHANDLE table_handle, const KSTCHAR_T*, DBCLEN,
                    const KSTCHAR_T* table, DBCLEN, BNEVENTMASK mask, void* parameter) {
    DBCVALUE first{}, second{};
    // This read costs a request 31 with the event's id and the column number. The one below must
    // send nothing: the expected requests hold a single 31, so a second would show up as extra
    // bytes and also take a reply meant for a later call.
    BNGetDataS(queue, table_handle, 1, &first);
    BNGetDataS(queue, table_handle, 1, &second);
    static_cast<std::vector<std::string>*>(parameter)->push_back(
        std::to_string(mask) + " " + table + " " + Show(&first) + " " + Show(&second));
    return DBC_SUCCESS;
}

// One call sequence with both sides of its traffic. The replies are laid down in advance, so their
// order must match the order in which the calls read them; a call that reads one field too many or
// too few shifts every reply after it.
struct Script {
    const char* name;
    std::string replies;
    // Gets the message queue alone and must open and close its own locations, because the requests
    // are compared as soon as it returns.
    std::function<void(DBCHANDLE queue)> calls;
    // All that the client sends on the connection, from the greeting to the last request, with
    // nothing left out.
    std::string requests;
};

TEST(ServerWire, EachCallSendsItsRequestsByteForByte) {
    // Replies of a prepare: the statement id "7", no parameters, no columns.
    const std::string prepared = Wire({"7"}) + NoMessages() + Wire({"0", "0"}) + NoMessages() +
                                 Wire({"0", "0"}) + NoMessages();
    // The client sends this before its first request. The scripts hold no reply to it: their first
    // bytes already answer the request that follows.
    const std::string greeting = Wire({"KESTRUM", "Brisant"});
    // In these scripts the connect reply "1" is the location's id and the prepare reply "7" the
    // statement's id, and later requests repeat them, as in Code{4}, "7" and Code{2}, "1". The
    // closing Code{2} has no scripted reply, so a disconnect must not depend on one.
    const Script scripts[] = {
        {"an empty catalog attribute string is one byte 0; trailing blanks are not counted",
         Wire({"1"}) + NoMessages() + prepared + NoMessages(),
         [](DBCHANDLE queue) {
             // The server name picks the ini section and is not sent. The attribute string is the
             // third text of request 1.
             DBCHANDLE location = BNConnectS(queue, nullptr, "SRV", DBC_NTS, nullptr, 0, "", 0);
             ASSERT_NE(location, nullptr) << ::testing::PrintToString(Drain(queue));
             // The length field goes out as 8, the length of "SELECT 1", yet the text itself keeps
             // its two blanks. One prepare makes three requests: 3 for the statement id, 6 for the
             // parameters and 11 for the columns, which is the order of the replies in prepared.
             DBCHANDLE statement =
                 BNPrepareS(queue, location, "SELECT 1  ", DBC_NTS, "Timeout=3", DBC_NTS);
             ASSERT_NE(statement, nullptr) << ::testing::PrintToString(Drain(queue));
             BNFreeStatementHandleS(queue, statement);
             BNDisconnectS(queue, location);
         },
         greeting + Wire({Code{1}, "", "", ""}) +
             Wire({Code{3}, "1", "8", "SELECT 1  ", "Timeout=3"}) + Wire({Code{6}, "7"}) +
             Wire({Code{11}, "7"}) + Wire({Code{4}, "7"}) + Wire({Code{2}, "1"})},
        {"with a client environment: 28, one 30 per handler with its number, then 1",
         Wire({"9"}) + NoMessages() + NoMessages() + NoMessages() + Wire({"1"}) + NoMessages(),
         [](DBCHANDLE queue) {
             DBCHANDLE environment = BNCreateEnvironmentS(queue);
             // No connection is open yet, so the registration is kept until BNConnectS and goes
             // out between 28 and 1. The fields of request 30 are schema, table, mask and the
             // handler's number, here "S", "A", "2", "1", and then "0".
             BNRegisterEventHandlerS(queue, environment, "S", DBC_NTS, "A", DBC_NTS, 2, IgnoreEvent,
                                     nullptr);
             // Registered with a parameter, unlike the first handler, and its request still ends
             // in "0": the pointer does not reach the wire. Being the second handler, it gets
             // number 2.
             BNRegisterEventHandlerS(queue, environment, "", DBC_NTS, "B", DBC_NTS, 5, IgnoreEvent,
                                     &environment);
             DBCHANDLE location =
                 BNConnectS(queue, environment, "SRV", DBC_NTS, nullptr, 0, "UID=u", DBC_NTS);
             ASSERT_NE(location, nullptr) << ::testing::PrintToString(Drain(queue));
             // There is no BNDisconnectS before this, yet the requests end with Code{2}, "1":
             // destroying the environment also disconnects its location.
             BNDestroyEnvironmentS(queue, environment);
         },
         greeting + Wire({Code{28}}) + Wire({Code{30}, "S", "A", "2", "1", "0"}) +
             Wire({Code{30}, "", "B", "5", "2", "0"}) + Wire({Code{1}, "", "", "UID=u"}) +
             Wire({Code{2}, "1"})},
        {"an execute sends the stored values, a scroll makes the fetch ask the position first",
         Wire({"1"}) + NoMessages() +
             // Prepare: two parameters, no columns.
             Wire({"7"}) + NoMessages() +
             Wire({"2", "1", "4", "4", "10", "0", "1", "2", "1", "5", "5", "0", "1", "0"}) +
             NoMessages() + Wire({"0", "0"}) + NoMessages() +
             // 7, 8 (no events), 11, 34, then 35 and 12 (the end at once).
             NoMessages() + Wire({"0"}) + NoMessages() + Wire({"0", "0"}) + NoMessages() +
             NoMessages() + Wire({"4"}) + NoMessages() + Wire({"1", "100", "0"}) + NoMessages() +
             NoMessages(),
         [](DBCHANDLE queue) {
             DBCHANDLE location = BNConnectS(queue, nullptr, "SRV", DBC_NTS, nullptr, 0, "", 0);
             ASSERT_NE(location, nullptr) << ::testing::PrintToString(Drain(queue));
             DBCHANDLE statement = BNPrepareS(queue, location, "X", DBC_NTS, "", 0);
             ASSERT_NE(statement, nullptr) << ::testing::PrintToString(Drain(queue));
             DBCVALUE second = Integer(-2);
             // Entry n belongs to parameter n, so entry 0 is unused and the array has one entry
             // more than there are parameters. Entry 1 is null, so parameter 1 is left out of
             // request 7: after the statement id come the count 2, the number 2, the value image
             // of -2 and the closing "0".
             PDBCVALUE values[] = {nullptr, nullptr, &second};
             BNPutParamsS(queue, statement, 2, values);
             EXPECT_EQ(BNExecuteS(queue, statement), DBC_SUCCESS)
                 << ::testing::PrintToString(Drain(queue));
             // Sends request 34 with position 4. The fetch after it asks with 35, gets the "4"
             // back, and only then sends 12.
             EXPECT_EQ(BNSetCursorPositionS(queue, statement, 4), DBC_SUCCESS);
             // The reply to 12 carries code 100 and no values. A null row alone does not tell the
             // end from an error, so the queue's code is checked as well.
             EXPECT_EQ(BNFetchS(queue, statement), nullptr);
             EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_NO_DATA);
             BNFreeStatementHandleS(queue, statement);
             BNDisconnectS(queue, location);
         },
         greeting + Wire({Code{1}, "", "", ""}) + Wire({Code{3}, "1", "1", "X", ""}) +
             Wire({Code{6}, "7"}) + Wire({Code{11}, "7"}) +
             // The value image of -2: present, type 1, four bytes.
             Wire({Code{7}, "7", "2", "2"}) + std::string("\x01\x01\x04\xff\xff\xff\xfe", 7) +
             Wire({"0"}) + Wire({Code{8}, "7"}) + Wire({Code{11}, "7"}) +
             Wire({Code{34}, "7", "4"}) + Wire({Code{35}, "7"}) + Wire({Code{12}, "7"}) +
             Wire({Code{4}, "7"}) + Wire({Code{2}, "1"})},
        {"a file name goes without its server part; the table list leaves out empty names",
         Wire({"1"}) + NoMessages() + Wire({"8", "FileType=MF"}) + NoMessages() +
             Wire({"1", "S", "", "1", "S", "T", "0"}) + NoMessages(),
         [](DBCHANDLE queue) {
             DBCHANDLE location = BNConnectS(queue, nullptr, "SRV", DBC_NTS, nullptr, 0, "", 0);
             ASSERT_NE(location, nullptr) << ::testing::PrintToString(Drain(queue));
             // Goes both ways: the 3 is sent in request 36 and the reply's 8 replaces it.
             int type = 3;
             // Its size is sent as the "16" of request 36. The reply's "FileType=MF" needs 12
             // bytes with its terminator, so it fits whole.
             KSTCHAR_T attributes[16] = {};
             EXPECT_EQ(BNGetFileInfoS(queue, location, "//SRV/dir/f.dat", DBC_NTS, "r", DBC_NTS,
                                      &type, attributes, sizeof attributes),
                       DBC_SUCCESS);
             EXPECT_EQ(type, 8);
             EXPECT_STREQ(attributes, "FileType=MF");
             KSHEAP heap = DBCCreateHeapS(queue, 1024);
             KSLIST list = BNGetTableListS(queue, location, heap, 0);
             // In the reply a "1" stands before each entry and a "0" ends the list. Two entries
             // arrive, ("S", "") and ("S", "T"); the one with no table name is dropped, which
             // leaves one. The check is fatal because the entry is dereferenced next.
             ASSERT_EQ(ks_lscount(list), 1);
             const auto* entry =
                 static_cast<BNTABLEENTRY_S*>(ks_lssetpos(list, KS_LS_FIRST, nullptr));
             EXPECT_STREQ(entry->table, "T");
             // The list was asked for on this heap, so its entry is read before the heap is
             // destroyed.
             DBCDestroyHeapS(heap);
             BNDisconnectS(queue, location);
         },
         greeting + Wire({Code{1}, "", "", ""}) +
             Wire({Code{36}, "1", "dir/f.dat", "r", "3", "16"}) + Wire({Code{5}, "1", "0"}) +
             Wire({Code{2}, "1"})},
        {"an event inside the execute reply: its column read once (31), its end (33); then a "
         "next result of 100 asks for no descriptions, a row count, a close",
         Wire({"9"}) + NoMessages() + NoMessages() + Wire({"1"}) + NoMessages() + prepared +
             // 7, then 8: one event whose handler reads column 1, its
             // value (31: an integer 5), the end of the events, the queue.
             NoMessages() + Wire({"2", "E1", "", "T", "1", "0"}) +
             std::string("\x01\x01\x01\x05", 4) + NoMessages() + Wire({"0"}) + NoMessages() +
             // 11, 9 (code 100), 13, 10, 4.
             Wire({"0", "0"}) + NoMessages() + Wire({"100", "100"}) + Wire({"3"}) +
             NoMessages() + NoMessages() + NoMessages(),
         [](DBCHANDLE queue) {
             std::vector<std::string> seen;
             DBCHANDLE environment = BNCreateEnvironmentS(queue);
             // Sent at connect as number 1 with mask 2. The event in the reply to 8 carries the
             // same "2", "", "T", "1", with its id "E1" after the mask; request 31 names that id.
             BNRegisterEventHandlerS(queue, environment, "", DBC_NTS, "T", DBC_NTS, BN_EVENT_INSERT,
                                     ReadTwice, &seen);
             DBCHANDLE location =
                 BNConnectS(queue, environment, "SRV", DBC_NTS, nullptr, 0, "", 0);
             ASSERT_NE(location, nullptr) << ::testing::PrintToString(Drain(queue));
             DBCHANDLE statement = BNPrepareS(queue, location, "X", DBC_NTS, "", 0);
             ASSERT_NE(statement, nullptr) << ::testing::PrintToString(Drain(queue));
             // The handler runs inside this call, while the reply to 8 is still being read. After
             // it returns, the client sends 33 with a message queue of its own, reads the "0" that
             // ends the events, and only then asks for the columns with 11.
             EXPECT_EQ(BNExecuteS(queue, statement), DBC_SUCCESS)
                 << ::testing::PrintToString(Drain(queue));
             // Mask 2, table T and the value 5 twice. The value image is one byte long here, where
             // the parameter above was sent in four, so the client has to take the length from the
             // image.
             EXPECT_EQ(seen, (std::vector<std::string>{"2 T 5 5"}));
             // The reply to 9 is only a queue with code 100. No request 11 follows, as there is no
             // further result to describe.
             EXPECT_EQ(BNNextResultS(queue, statement), DBC_NO_DATA);
             DBCFreeMsgsS(queue);
             EXPECT_EQ(BNRowCountS(queue, statement), 3);
             EXPECT_EQ(BNCloseResultS(queue, statement), DBC_SUCCESS);
             BNFreeStatementHandleS(queue, statement);
             BNDisconnectS(queue, location);
             BNDestroyEnvironmentS(queue, environment);
         },
         greeting + Wire({Code{28}}) + Wire({Code{30}, "", "T", "2", "1", "0"}) +
             Wire({Code{1}, "", "", ""}) + Wire({Code{3}, "1", "1", "X", ""}) +
             Wire({Code{6}, "7"}) + Wire({Code{11}, "7"}) + Wire({Code{7}, "7", "0", "0"}) +
             Wire({Code{8}, "7"}) + Wire({Code{31}, "E1", "1"}) +
             Wire({Code{33}}) + NoMessages() + Wire({Code{11}, "7"}) + Wire({Code{9}, "7"}) +
             Wire({Code{13}, "7"}) + Wire({Code{10}, "7"}) + Wire({Code{4}, "7"}) +
             Wire({Code{2}, "1"})},
        {"a catalog is created on a connection of its own",
         NoMessages(),
         [](DBCHANDLE queue) {
             // Request 24 comes straight after the greeting, with no 1 before it and no 2 after
             // it. The attribute string keeps its trailing blanks.
             EXPECT_EQ(BNCreateCatalogS(queue, "SRV", DBC_NTS, nullptr, 0, "Qualifier=c  ",
                                        DBC_NTS),
                       DBC_SUCCESS)
                 << ::testing::PrintToString(Drain(queue));
         },
         greeting + Wire({Code{24}, "", "", "Qualifier=c  "})},
        {"administration: records in their wire forms, raw password bytes, absent records",
         Wire({"1"}) + NoMessages() +
             // 14 (no table), 15, 16, 17, 18 (five rows).
             Wire({"0"}) + NoMessages() + NoMessages() + NoMessages() + NoMessages() +
             Wire({"5"}) + NoMessages() +
             // 19: one user with one privilege, then the end.
             Wire({"1", "U", "2"}) + std::string("\x00\xff", 2) +
             Wire({"1", "1", "S", "T", "U", "1", "0", "1", "0", "0", "0"}) + NoMessages() +
             // 20 (no user), 21, 22, 23.
             Wire({"0"}) + NoMessages() + NoMessages() + NoMessages() + NoMessages(),
         [](DBCHANDLE queue) {
             DBCHANDLE location = BNConnectS(queue, nullptr, "SRV", DBC_NTS, nullptr, 0, "", 0);
             ASSERT_NE(location, nullptr) << ::testing::PrintToString(Drain(queue));
             Heap heap{DBCCreateHeapS(queue, 1024)};
             auto* h = static_cast<KSHEAP>(heap.get());
             // The reply "0" means that there is no such record. It gives null without being an
             // error, as does the BNLoadUserS further down.
             EXPECT_EQ(BNLoadTableS(queue, location, h, "S", DBC_NTS, "T", DBC_NTS), nullptr);
             // A null record is sent as the single field "0" in place of its contents, here and in
             // the update and the row count below.
             EXPECT_EQ(BNNewTableS(queue, location, nullptr), DBC_SUCCESS);
             EXPECT_EQ(BNUpdateTableS(queue, location, "S", DBC_NTS, "T", DBC_NTS, nullptr),
                       DBC_SUCCESS);
             EXPECT_EQ(BNDeleteTableS(queue, location, "", 0, "T", DBC_NTS), DBC_SUCCESS);
             EXPECT_EQ(BNNumTableRowsS(queue, location, nullptr), 5);
             KSLIST users = BNGetUserListS(queue, location, h);
             ASSERT_EQ(ks_lscount(users), 1);
             const auto* listed = static_cast<BNUSER_S*>(ks_lssetpos(users, KS_LS_FIRST, nullptr));
             EXPECT_STREQ(listed->userid, "U");
             // Built from the stored length, because the password begins with a byte 0 and would
             // compare as empty if it were read as a C string.
             EXPECT_EQ(std::string(reinterpret_cast<const char*>(listed->password),
                                   static_cast<std::size_t>(listed->passwordlength)),
                       std::string("\x00\xff", 2));
             EXPECT_EQ(listed->administrator, 1);
             // The flags arrive as 1, 0, 1, 0 and show as D-S-. In the reply they are followed by
             // two zeros: the first ends the user's privileges, the second the user list.
             EXPECT_EQ(Grants(listed), std::vector<std::string>{"T:D-S-"});
             EXPECT_EQ(BNLoadUserS(queue, location, h, "U", DBC_NTS), nullptr);
             // This one record is sent twice, by 21 for the new user and by 22 after the old name
             // "OLD", so both requests must end in the same bytes.
             BNUSER_S* user = MakeUser(queue, h, "U", "pw", false, {{"T", {1, 0, 1, 0}}});
             EXPECT_EQ(BNNewUserS(queue, location, user), DBC_SUCCESS);
             EXPECT_EQ(BNUpdateUserS(queue, location, "OLD", DBC_NTS, user), DBC_SUCCESS);
             EXPECT_EQ(BNDeleteUserS(queue, location, "U", DBC_NTS), DBC_SUCCESS);
             // Drain lists the messages and then the code, so this single entry means that no
             // message is left.
             EXPECT_EQ(Drain(queue), std::vector<std::string>{"code 0"});
             BNDisconnectS(queue, location);
         },
         [&greeting] {
             // The stored form of "pw" for "U", 8 bytes.
             KSBYTE_T stored[8] = {};
             // The record carries the encoded password and not "pw", so the expected bytes are
             // computed by the library. The lambda around this is called on the spot, and the
             // script holds a finished string.
             BNEncodePasswordS("U", DBC_NTS, "pw", DBC_NTS, stored, 8);
             const std::string user = Wire({"1", "U", "8"}) +
                                      std::string(reinterpret_cast<const char*>(stored), 8) +
                                      Wire({"0", "1", "", "T", "U", "1", "0", "1", "0", "0"});
             return greeting + Wire({Code{1}, "", "", ""}) + Wire({Code{14}, "1", "S", "T"}) +
                    Wire({Code{15}, "1", "0"}) + Wire({Code{16}, "1", "S", "T", "0"}) +
                    Wire({Code{17}, "1", "", "T"}) + Wire({Code{18}, "1", "0"}) +
                    Wire({Code{19}, "1"}) + Wire({Code{20}, "1", "U"}) + Wire({Code{21}, "1"}) +
                    user + Wire({Code{22}, "1", "OLD"}) + user + Wire({Code{23}, "1", "U"}) +
                    Wire({Code{2}, "1"});
         }()},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        // Each script gets a new server, directory and ini file, so nothing is carried over from
        // the one before. The ini must be written before the calls, since BNConnectS looks up SRV
        // there.
        ks::test::ScriptedServer server(script.replies);
        ks::os::ScopedTempDirectory windir("kswin");
        ks::os::ScopedEnv windir_env("KESTRUM_WINDIR", windir.path());
        ks::test::WriteFileBytes(windir.path() + "/kestrum.ini",
                                 "[SRV]\nConnect='" + server.ConnectString() + "'\n");
        Queue queue{DBCCreateMsgQueueS(nullptr)};
        // A failed ASSERT inside the calls leaves only their lambda, so the requests are still
        // compared and show how far the client got.
        script.calls(queue.get());
        // Printed forms are compared so that a failure shows zeros and other control bytes as
        // readable escapes.
        EXPECT_EQ(::testing::PrintToString(server.Received()),
                  ::testing::PrintToString(script.requests));
    }
}

// Replies beyond the client's bounds: each ends the call with "08S01", and
// the location's next call fails at once without reading.
TEST(ServerWire, CountsAndNumbersBeyondTheBoundsAreProtocolErrors) {
    const std::string connected = Wire({"1"}) + NoMessages();
    // A count of 0, then the "0" that ends the descriptions.
    const std::string no_parameters = Wire({"0", "0"}) + NoMessages();
    // A result of one column, executed: 7, 8 (no events), 11.
    const std::string one_column =
        Wire({"1", "1", "S", "T", "C", "C", "4", "4", "10", "0", "1", "0"}) + NoMessages();
    // The replies to 7, 8 and 11. The column description comes a second time here, because both
    // the prepare and the execute ask for it.
    const std::string executed = NoMessages() + Wire({"0"}) + NoMessages() + one_column;
    // 35, then the rows of 12.
    const std::string fetching = Wire({"0"}) + NoMessages();
    struct Case {
        const char* name;
        std::string replies;  // after the connect and the statement id
        // False when the bad reply arrives within the prepare, which then gives no statement; true
        // when prepare and execute succeed and the row is what breaks the rules.
        bool fetch;
    };
    // In the fourth case the count is 1 and one whole description follows, but then a "1"
    // announces another where "0" should end them. In the last, the row announces one value, and
    // after the 5 a second "1" brings a 6.
    const Case cases[] = {
        {"a negative parameter count", Wire({"-1"}), false},
        {"more parameters than the client takes", Wire({"40000"}), false},
        {"a parameter number beyond the count", Wire({"1", "2"}), false},
        {"more parameter descriptions than the count",
         Wire({"1", "1", "4", "4", "10", "0", "1", "1"}), false},
        {"a column number beyond the count", no_parameters + Wire({"1", "5"}), false},
        {"a long that is no number", Wire({"many"}), false},
        {"a row with more values than the result has columns",
         no_parameters + one_column + executed + fetching + Wire({"1", "0", "2"}), true},
        {"more values in a row than it announced",
         no_parameters + one_column + executed + fetching + Wire({"1", "0", "1", "1"}) +
             std::string("\x01\x01\x01\x05", 4) + Wire({"1"}) + std::string("\x01\x01\x01\x06", 4),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ks::test::ScriptedServer server(connected + Wire({"7"}) + NoMessages() + c.replies);
        ks::os::ScopedTempDirectory windir("kswin");
        ks::os::ScopedEnv windir_env("KESTRUM_WINDIR", windir.path());
        ks::test::WriteFileBytes(windir.path() + "/kestrum.ini",
                                 "[SRV]\nConnect='" + server.ConnectString() + "'\n");
        Queue queue{DBCCreateMsgQueueS(nullptr)};
        DBCHANDLE location = BNConnectS(queue.get(), nullptr, "SRV", DBC_NTS, nullptr, 0, "", 0);
        ASSERT_NE(location, nullptr) << ::testing::PrintToString(Drain(queue.get()));
        DBCHANDLE statement = BNPrepareS(queue.get(), location, "X", DBC_NTS, "", 0);
        if (c.fetch) {
            ASSERT_NE(statement, nullptr) << ::testing::PrintToString(Drain(queue.get()));
            ASSERT_EQ(BNExecuteS(queue.get(), statement), DBC_SUCCESS)
                << ::testing::PrintToString(Drain(queue.get()));
            // Null is also what a fetch gives at the end of the rows, so it is the message checked
            // below that shows the error.
            EXPECT_EQ(BNFetchS(queue.get(), statement), nullptr);
        } else {
            EXPECT_EQ(statement, nullptr);
        }
        const std::vector<std::string> messages = Drain(queue.get());
        // Fatal, because front() on an empty vector is undefined.
        ASSERT_FALSE(messages.empty());
        EXPECT_TRUE(messages.front().starts_with("08S01")) << ::testing::PrintToString(messages);
        // Emptied so that the next Drain shows only what the second prepare reports.
        DBCFreeMsgsS(queue.get());
        EXPECT_EQ(BNPrepareS(queue.get(), location, "Y", DBC_NTS, "", 0), nullptr);
        EXPECT_EQ(Drain(queue.get()),
                  (std::vector<std::string>{
                      "08S01 The connection to the data-access server is closed", "code -1"}));
        DBCFreeMsgsS(queue.get());
        // The fetch cases still hold a statement, and its handle is freed although the connection
        // is closed; the other cases never got one.
        if (statement != nullptr) {
            BNFreeStatementHandleS(queue.get(), statement);
        }
        BNDisconnectS(queue.get(), location);
    }
}

// A user list whose reply stops after its first user is an error, and no
// list is handed out as if it were whole; the connection is given up.
TEST(ServerWire, AUserListThatBreaksOffIsNone) {
    // The user is complete: "1", the name "U", password length 0, no administrator, no privileges.
    // What is missing is the next field, either a "1" for another user or the "0" that ends the
    // list.
    ks::test::ScriptedServer server(Wire({"1"}) + NoMessages() + Wire({"1", "U", "0", "0", "0"}));
    ks::os::ScopedTempDirectory windir("kswin");
    ks::os::ScopedEnv windir_env("KESTRUM_WINDIR", windir.path());
    // With the receive timeout the wait for that field ends in an error; without it the client
    // could wait on a server that has nothing more to send.
    ks::test::WriteFileBytes(windir.path() + "/kestrum.ini",
                             "[SRV]\nConnect='" + server.ConnectString() + ";ReceiveTimeout=1'\n");
    Queue queue{DBCCreateMsgQueueS(nullptr)};
    DBCHANDLE location = BNConnectS(queue.get(), nullptr, "SRV", DBC_NTS, nullptr, 0, "", 0);
    ASSERT_NE(location, nullptr) << ::testing::PrintToString(Drain(queue.get()));
    Heap heap{DBCCreateHeapS(queue.get(), 1024)};
    EXPECT_EQ(BNGetUserListS(queue.get(), location, static_cast<KSHEAP>(heap.get())), nullptr);
    // Tells the broken list from a reply that merely holds nothing: null comes with an error code.
    EXPECT_EQ(DBCGetMsgCodeS(queue.get()), DBC_ERROR);
    DBCFreeMsgsS(queue.get());
    // An unknown user would give null too, but with code 0 and no message. The messages below show
    // that this call failed on the closed connection.
    EXPECT_EQ(BNLoadUserS(queue.get(), location, static_cast<KSHEAP>(heap.get()), "U", DBC_NTS),
              nullptr);
    EXPECT_EQ(Drain(queue.get()),
              (std::vector<std::string>{"08S01 The connection to the data-access server is closed",
                                        "code -1"}));
    BNDisconnectS(queue.get(), location);
}

}  // namespace
}  // namespace ks::brisant::testing
