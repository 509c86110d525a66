// Connecting to locations: in process, to servers of each protocol version,
// and to servers that cannot be reached or misbehave.
#include "tests/dsfacade/facade_fixture.h"
#include "tests/peers/session.h"

namespace ks::test {
namespace {

using ks::peers::Fault;
using ks::peers::Reply;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Each round must give its handle back: the count of location handles is 1 while connected and 0
// after the disconnect. A name of three blanks has to act just like the empty one.
TEST_F(FacadeTest, AnEmptyOrBlankLocationIsInProcessWithoutAConnection) {
    for (const char* name : {"", "   "}) {
        DBCHANDLE handle = DSConnectS(queue_, name, DBC_NTS, nullptr, 0);
        ASSERT_NE(handle, nullptr) << "'" << name << "'";
        const auto* location = static_cast<const DSLOCATIONDATA*>(handle);
        EXPECT_EQ(location->type, DS_LOCATION_LOCAL);
        EXPECT_EQ(location->henv, nullptr);
        EXPECT_EQ(location->hconnect, nullptr);
        EXPECT_EQ(HandlesInUse("DataSourceLocationHandle"), 1);
        EXPECT_EQ(DSDisconnectS(queue_, handle), DBC_SUCCESS);
        EXPECT_EQ(HandlesInUse("DataSourceLocationHandle"), 0);
    }
    // Disconnecting a null handle counts as success, and it must not leave a message either.
    EXPECT_EQ(DSDisconnectS(queue_, nullptr), DBC_SUCCESS);
    EXPECT_THAT(Messages(), ElementsAre());
}

TEST_F(FacadeTest, ServersOfVersionTwoAndThreeAreServedAndOneIsRefused) {
    struct Case {
        int version;
        bool served;
    };
    // The announced version is rewritten before each connect, so the handle's protocol_version
    // must follow it: 3, then 2. For 1 and 0 the connect gives null and exactly one message, with
    // the location handle already released. Messages() empties the queue at the end of each round,
    // which keeps one case out of the next.
    for (const Case c : {Case{3, true}, Case{2, true}, Case{1, false}, Case{0, false}}) {
        AnnounceVersion(c.version);
        DBCHANDLE handle = DSConnectS(queue_, "SRV", DBC_NTS, "ConnectionPooling=No", DBC_NTS);
        if (!c.served) {
            EXPECT_EQ(handle, nullptr) << c.version;
            EXPECT_THAT(Messages(), ElementsAre(kIncompatible)) << c.version;
            EXPECT_EQ(HandlesInUse("DataSourceLocationHandle"), 0);
            continue;
        }
        ASSERT_NE(handle, nullptr) << c.version << testing::PrintToString(Messages());
        const auto* location = static_cast<const DSLOCATIONDATA*>(handle);
        EXPECT_EQ(location->type, DS_LOCATION_REMOTE);
        EXPECT_EQ(location->protocol_version, c.version);
        EXPECT_NE(location->hconnect, nullptr);
        EXPECT_EQ(DSDisconnectS(queue_, handle), DBC_SUCCESS);
        EXPECT_THAT(Messages(), ElementsAre());
    }
}

TEST_F(FacadeTest, TheVersionExchangeIsSentAsTheProtocolSays) {
    // The reply is the version number 2, then one empty message list for the version request and
    // one for the version set that follows it.
    Script(Reply().Long(2).NoMessages().NoMessages().bytes());
    DBCHANDLE handle = DSConnectS(queue_, "SCRIPT", DBC_NTS, "ConnectionPooling=No", DBC_NTS);
    ASSERT_NE(handle, nullptr) << testing::PrintToString(Messages());
    DSDisconnectS(queue_, handle);
    // The length is given because the text holds NUL bytes, at which a plain C string would end: 8
    // for "KESTRUM", 11 for "DataSource", two request bytes, then "2" and its NUL make 23. The
    // literal is split before the 2, since "\x652" would be read as a single escape.
    EXPECT_EQ(script().Received(), std::string("KESTRUM\0DataSource\0\x64"
                                               "\x65"
                                               "2\0",
                                               23));
}

TEST_F(FacadeTest, LocationsWithoutAServerFailWithTheVersionMessage) {
    // Assigning directly works because setup_ is still null here; Script() has to reset an older
    // set-up first, so that the environment is restored before the new one changes it.
    setup_ = std::make_unique<FileServerSetup>(ks::peers::Transport::kTcp, kUnreachableServer);
    for (const char* name : {"NOCONN", "DOWN", "NOSECTION"}) {
        EXPECT_EQ(DSConnectS(queue_, name, DBC_NTS, "ConnectionPooling=No", DBC_NTS), nullptr);
        const std::vector<std::string> messages = Messages();
        // At least one message giving the cause must come before the closing version message. The
        // assertion also keeps back() from running on an empty vector.
        ASSERT_GE(messages.size(), 2u) << name;
        EXPECT_EQ(messages.back(), kIncompatible) << name;
        EXPECT_EQ(HandlesInUse("DataSourceLocationHandle"), 0);
    }
}

// Every way the version reply can break ends the connect with an error and
// the handle freed, within the receive timeout.
TEST_F(FacadeTest, ABrokenVersionReplyFailsTheConnect) {
    for (const Fault fault : {Fault::kCloseMidReply, Fault::kGarbage, Fault::kSilent}) {
        // The fault is tied to request 100, which is 0x64, the first request byte of the version
        // exchange. The receive timeout bounds the wait for the silent server.
        setup().SetFault(fault, "DataSource", 100);
        setup().SetReceiveTimeout(kFacadeReceiveTimeout);
        EXPECT_EQ(DSConnectS(queue_, "SRV", DBC_NTS, "ConnectionPooling=No", DBC_NTS), nullptr);
        const std::vector<std::string> messages = Messages();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), kIncompatible);
        EXPECT_EQ(HandlesInUse("DataSourceLocationHandle"), 0);
    }
}

TEST_F(FacadeTest, TheServersMessagesOfTheExchangeReachTheCaller) {
    // The message sits in the first list, after the version, and is only informational, so the
    // connect succeeds and the text stays in the queue.
    Script(Reply().Long(3).Message(1, "01000", 7, "Welcome").NoMessages().bytes());
    DBCHANDLE handle = DSConnectS(queue_, "SCRIPT", DBC_NTS, "ConnectionPooling=No", DBC_NTS);
    ASSERT_NE(handle, nullptr);
    EXPECT_THAT(Messages(), ElementsAre(HasSubstr("Welcome")));
    DSDisconnectS(queue_, handle);
}

TEST_F(FacadeTest, AServerRefusingTheVersionSetFailsTheConnect) {
    // Here the version itself is acceptable, but the second list, which answers the version set,
    // carries an error. The server's own text must come first and the version message last.
    Script(Reply().Long(3).NoMessages().Message(-1, "HY000", 3, "Version refused").bytes());
    EXPECT_EQ(DSConnectS(queue_, "SCRIPT", DBC_NTS, "ConnectionPooling=No", DBC_NTS), nullptr);
    EXPECT_THAT(Messages(), ElementsAre(HasSubstr("Version refused"), kIncompatible));
    EXPECT_EQ(HandlesInUse("DataSourceLocationHandle"), 0);
}

}  // namespace
}  // namespace ks::test
