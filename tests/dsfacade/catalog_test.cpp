// Catalog operations on a server: the requests the facade writes, the
// replies it reads, and replies that refuse, break or do not fit.
#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "tests/dsfacade/facade_fixture.h"
#include "tests/peers/datasource_table.h"
#include "tests/peers/session.h"

namespace ks::test {
namespace {

using ks::peers::Reply;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The replies to a connect announcing `version` and to an open that names
// the catalog "C1".
Reply Opened(int version = 3) {
    // The replies form one stream that the facade reads in order: the version and two message
    // lists for the connect, then the catalog's name and one list for the open. A test appends the
    // replies to its own requests in the order in which it makes them.
    Reply reply;
    reply.Long(version).NoMessages().NoMessages().String("C1").NoMessages();
    return reply;
}

// A small definition of the table T with one column.
class Definition {
  public:
    // The name is allocated from the table's own heap, so it belongs to the table and needs no
    // separate release.
    explicit Definition(DBCHANDLE queue) : table_(DSAllocTableS(queue)) {
        table_->name = DBCStrAllocS(queue, table_->heap, "T", DBC_NTS);
        table_->filetype = 1;
    }
    ~Definition() { DSFreeTableS(nullptr, table_); }
    // A copy would free the same table twice.
    Definition(const Definition&) = delete;
    Definition& operator=(const Definition&) = delete;
    PDSTABLE_S get() const { return table_; }

  private:
    PDSTABLE_S table_;
};

// Gives the bytes with which a server sends the table. They are a copy, so they outlast the
// definition, which is freed on return.
std::string TableImage(DBCHANDLE queue) {
    Definition definition(queue);
    Reply reply;
    ks::peers::AppendTable(reply, definition.get());
    return reply.bytes();
}

class CatalogTest : public FacadeTest {
  protected:
    // Connects to the scripted server answering `reply` and opens "C1".
    void OpenScripted(const Reply& reply) {
        // The script must be set before the connect, which already reads the version from it.
        Script(reply.bytes());
        location_ = DSConnectS(queue_, "SCRIPT", DBC_NTS, "ConnectionPooling=No", DBC_NTS);
        ASSERT_NE(location_, nullptr) << testing::PrintToString(Messages());
        catalog_ = DSOpenCatalogS(queue_, location_, "Qualifier=cat", DBC_NTS);
        ASSERT_NE(catalog_, nullptr) << testing::PrintToString(Messages());
        // The handle carries the name from the server's reply, not the "cat" of the request.
        EXPECT_STREQ(static_cast<DSCATALOGDATA*>(catalog_)->catalog, "C1");
    }
    // Closes what is open; the requests the server received after the
    // version exchange and the open.
    std::string Requests() {
        // Most scripts hold no reply to the close, which then reports an error. A separate queue
        // keeps such messages out of queue_, where a test may still check its own.
        DBCHANDLE quiet = DBCCreateMsgQueueS(nullptr);
        DSCloseCatalogS(quiet, catalog_);
        DSDisconnectS(quiet, location_);
        DBCDestroyMsgQueueS(quiet);
        // Both handles are gone now; cleared, they make the calls in TearDown do nothing.
        catalog_ = location_ = nullptr;
        const std::string received = script().Received();
        // The open request is one code byte, the 13 characters of the attributes and a terminator,
        // 15 bytes in all. The length is given because the text contains a zero byte.
        const std::string opened = std::string("\x05Qualifier=cat\0", 15);
        const std::size_t at = received.find(opened);
        // What follows the open includes the close request made above, so a full comparison ends
        // with "\x06" and "C1". If the open is not found, everything received is returned to make
        // the failure readable.
        return at == std::string::npos ? received : received.substr(at + opened.size());
    }
    void TearDown() override {
        DSCloseCatalogS(queue_, catalog_);
        DSDisconnectS(queue_, location_);
    }

    DBCHANDLE location_ = nullptr;
    DBCHANDLE catalog_ = nullptr;
};

TEST_F(CatalogTest, BelowVersionThreeReorganisingSendsNothing) {
    // The script has a single message list after the open, meant for the update. Had one of the
    // refused calls sent a request, its bytes would also show in the comparison at the end.
    OpenScripted(Opened(2).NoMessages());
    EXPECT_EQ(DSReorgTableDefinitionS(queue_, catalog_, "S", DBC_NTS, "T", DBC_NTS), DBC_ERROR);
    EXPECT_THAT(Messages(), ElementsAre(kIncompatible));
    EXPECT_EQ(DSReorgTableDefinitionsS(queue_, catalog_), DBC_ERROR);
    EXPECT_THAT(Messages(), ElementsAre(kIncompatible));
    // The next request is answered by its own reply.
    EXPECT_EQ(DSUpdateCatalogS(queue_, catalog_), DBC_SUCCESS);
    // The code bytes stand in literals of their own because C is a hexadecimal digit: "\x07C1"
    // would be read as one long escape. The eight bytes are the update, 07, and the close, 06,
    // each followed by "C1" and a zero byte.
    EXPECT_EQ(Requests(), std::string("\x07"
                                      "C1\0\x06"
                                      "C1\0",
                                      8));
}

TEST_F(CatalogTest, AtVersionThreeReorganisingIsSent) {
    // One empty message list answers each of the two requests.
    OpenScripted(Opened(3).NoMessages().NoMessages());
    EXPECT_EQ(DSReorgTableDefinitionS(queue_, catalog_, "S", DBC_NTS, "T", DBC_NTS), DBC_SUCCESS);
    EXPECT_EQ(DSReorgTableDefinitionsS(queue_, catalog_), DBC_SUCCESS);
    // The request for one table takes 1 + 3 + 2 + 2 = 8 bytes, the one for all tables 4 and the
    // close 4, which makes 16.
    EXPECT_EQ(Requests(), std::string("\x13"
                                      "C1\0S\0T\0\x14"
                                      "C1\0\x06"
                                      "C1\0",
                                      16));
}

TEST_F(CatalogTest, RefusedOpensGiveNoHandle) {
    struct Case {
        const char* what;
        Reply open;
        std::string message;
    };
    // A catalog named "0" is a refusal without a message. A proper name followed by an error
    // message is refused too, and so is a name of 40 characters, which is reported as 08S01.
    const Case cases[] = {
        {"named 0", Reply().String("0").NoMessages(), ""},
        {"with an error", Reply().String("C9").Message(-1, "42S02", 5, "No catalog"), "No catalog"},
        {"with a name too long", Reply().String(std::string(40, 'N')).NoMessages(), "08S01"},
    };
    for (const Case& c : cases) {
        Script(Reply().Long(3).NoMessages().NoMessages().Raw(c.open.bytes()).bytes());
        location_ = DSConnectS(queue_, "SCRIPT", DBC_NTS, "ConnectionPooling=No", DBC_NTS);
        ASSERT_NE(location_, nullptr);
        EXPECT_EQ(DSOpenCatalogS(queue_, location_, "Qualifier=x", DBC_NTS), nullptr) << c.what;
        // The failed open must not leave its handle behind.
        EXPECT_EQ(HandlesInUse("DataSourceCatalogHandle"), 0) << c.what;
        const std::vector<std::string> messages = Messages();
        if (c.message.empty()) {
            EXPECT_THAT(messages, ElementsAre()) << c.what;
        } else {
            EXPECT_THAT(messages, ElementsAre(HasSubstr(c.message))) << c.what;
        }
        DSDisconnectS(queue_, location_);
        // Cleared so that TearDown does not disconnect it a second time, should a later round fail
        // before its own connect.
        location_ = nullptr;
    }
    EXPECT_EQ(DSOpenCatalogS(queue_, nullptr, "Qualifier=x", DBC_NTS), nullptr);
}

TEST_F(CatalogTest, LoadedDefinitionsAndTheirAttributes) {
    const std::string image = TableImage(queue_);
    // Each load reads a table image, an attribute string and a message list. There are three such
    // replies, one for each round of the loop and a last one that carries an error.
    OpenScripted(Opened()
                     .Raw(image)
                     .String("ReadOnly=Yes")
                     .NoMessages()
                     .Raw(image)
                     .String("ReadOnly=Yes")
                     .NoMessages()
                     .Raw(image)
                     .String("")
                     .Message(-1, "HY000", 9, "Damaged definition"));
    struct Case {
        DBCLEN capacity;
        std::string attributes;
        std::vector<std::string> messages;
    };
    // A definition whose attributes do not fit still arrives, with "01004".
    const Case cases[] = {{100, "ReadOnly=Yes", {}}, {1, "", {"01004 Data truncated "}}};
    for (const Case& c : cases) {
        // The initial text shows whether the call wrote to the buffer. With a capacity of 1 there
        // is room for the terminator only, so an empty string is expected in place of "unchanged".
        KSTCHAR_T attributes[100] = "unchanged";
        PDSTABLE_S table = DSLoadTableDefinitionS(queue_, catalog_, "S", DBC_NTS, "T", DBC_NTS,
                                                  attributes, c.capacity);
        ASSERT_NE(table, nullptr) << c.capacity;
        EXPECT_STREQ(table->name, "T");
        EXPECT_EQ(attributes, c.attributes);
        std::vector<std::string> messages = Messages();
        for (std::string& m : messages) {
            // Keeps the state with its space, six characters, and the text from "Data" on,
            // dropping whatever prefix lies between. A message without that word makes substr
            // throw, which fails the test.
            m = m.substr(0, 6) + m.substr(m.find("Data"));
        }
        EXPECT_EQ(messages, c.messages);
        DSFreeTableS(queue_, table);
    }
    // An error among the server's messages frees the definition.
    KSTCHAR_T attributes[10];
    EXPECT_EQ(DSLoadTableDefinitionS(queue_, catalog_, "S", DBC_NTS, "T", DBC_NTS, attributes, 10),
              nullptr);
    EXPECT_THAT(Messages(), ElementsAre(HasSubstr("Damaged definition")));
    // Only the first of the three load requests is compared: code 09, then catalog, schema and
    // table, each ended by a zero byte.
    EXPECT_EQ(Requests().substr(0, 8), std::string("\x09"
                                                   "C1\0S\0T\0",
                                                   8));
}

TEST_F(CatalogTest, CountsAndRightsAreTakenOnlyFromCleanReplies) {
    // The first two replies are the limits of a signed 32-bit number, to show that a row count
    // keeps its value and sign. The other three answer the questions about rights.
    OpenScripted(Opened()
                     .Long(2147483647)
                     .NoMessages()
                     .Long(-2147483648LL)
                     .NoMessages()
                     .Long(1)
                     .NoMessages()
                     .Long(2)
                     .NoMessages()
                     .Long(1)
                     .Message(-1, "HY000", 4, "No such grantee"));
    Definition table(queue_);
    EXPECT_EQ(DSNumTableRowsS(queue_, catalog_, table.get()), 2147483647L);
    EXPECT_EQ(DSNumTableRowsS(queue_, catalog_, table.get()), -2147483648L);
    const char* mode = "Select";
    // Only the answer 1 grants the right. The 2 in the next reply counts as no, and so does the
    // last 1, because an error message comes with it.
    EXPECT_EQ(DSVerifyTableModeS(queue_, catalog_, "S", 1, "T", 1, "U", 1, mode, DBC_NTS), 1);
    EXPECT_EQ(DSVerifyTableModeS(queue_, catalog_, "S", 1, "T", 1, "U", 1, mode, DBC_NTS), 0);
    EXPECT_EQ(DSVerifyTableModeS(queue_, catalog_, "S", 1, "T", 1, "U", 1, mode, DBC_NTS), 0);
    EXPECT_THAT(Messages(), ElementsAre(HasSubstr("No such grantee")));
    const std::string requests = Requests();
    EXPECT_EQ(requests.substr(0, 4), std::string("\x0d"
                                                 "C1\0",
                                                 4));
    // The names are sent in the order of the arguments, without their lengths: 1 + 3 + 2 + 2 + 2 +
    // 7 = 17 bytes.
    EXPECT_NE(requests.find(std::string("\x0f"
                                        "C1\0S\0T\0U\0Select\0",
                                        17)),
              std::string::npos);
}

TEST_F(CatalogTest, AnEarlierErrorInTheQueueDoesNotLeaveARepyUnread) {
    OpenScripted(Opened().NoMessages().Long(5).NoMessages());
    // This error is in the queue before the update starts, so the update returns DBC_ERROR
    // although its own reply has no messages. It still has to read that reply; otherwise the row
    // count below would start at the leftover message list instead of at the 5.
    DBCRegisterMsgS(queue_, "HY000", 0, DBC_ERROR, "An earlier failure");
    EXPECT_EQ(DSUpdateCatalogS(queue_, catalog_), DBC_ERROR);
    Messages();
    Definition table(queue_);
    EXPECT_EQ(DSNumTableRowsS(queue_, catalog_, table.get()), 5);
    EXPECT_THAT(Messages(), ElementsAre());
}

TEST_F(CatalogTest, SchemasAndSystemTableDefinitions) {
    const std::string image = TableImage(queue_);
    // The leading 1 says that a schema follows, with name, owner and number. The single empty list
    // answers the creation, the 0 says that "NONE" was not found, and the image with its list is
    // the system table.
    OpenScripted(Opened()
                     .Long(1)
                     .String("SALES")
                     .String("ANN")
                     .Long(42)
                     .NoMessages()
                     .NoMessages()
                     .Long(0)
                     .Message(100, "02000", 0, "No schema")
                     .Raw(image)
                     .NoMessages());
    // The loaded schema is placed with this heap, which therefore stays until the schema has been
    // used for the last time.
    KSHEAP heap = DBCCreateHeapS(queue_, 1024);
    PDS_SCHEMA_S schema = DSLoadSchemaS(queue_, catalog_, heap, "SALES", DBC_NTS);
    ASSERT_NE(schema, nullptr);
    EXPECT_STREQ(schema->schema_name, "SALES");
    EXPECT_STREQ(schema->schema_owner, "ANN");
    EXPECT_EQ(schema->schema_id, 42);
    EXPECT_EQ(DSCreateSchemaS(queue_, catalog_, schema), DBC_SUCCESS);
    EXPECT_EQ(DSLoadSchemaS(queue_, catalog_, heap, "NONE", DBC_NTS), nullptr);
    // Drops the "No schema" message, so that a failure of the next call prints only its own.
    Messages();
    // Works on the location rather than the catalog, which is why its request further down carries
    // no "C1".
    PDSTABLE_S sys = DSGetSysTableDefinitionS(queue_, location_, "Layout=Version3", DBC_NTS,
                                              "SYSTABLES", DBC_NTS);
    ASSERT_NE(sys, nullptr) << testing::PrintToString(Messages());
    DSFreeTableS(queue_, sys);
    DBCDestroyHeapS(heap);
    const std::string requests = Requests();
    EXPECT_EQ(requests.substr(0, 9), std::string("\x12"
                                                 "C1\0SALES\0",
                                                 9));
    // Numbers travel as decimal text. The literals are split before "1" and "42" because a digit
    // after \0 would join the octal escape: "\042" is a quotation mark.
    EXPECT_NE(requests.find(std::string("\x10"
                                        "C1\0"
                                        "1\0SALES\0ANN\0"
                                        "42\0",
                                        19)),
              std::string::npos);
    EXPECT_NE(requests.find(std::string("\x0e"
                                        "Layout=Version3\0SYSTABLES\0",
                                        27)),
              std::string::npos);
}

TEST_F(CatalogTest, ACloseTheServerDoesNotAnswerStillFreesTheHandle) {
    // The script ends with the open, so the close finds no reply. It reports the error but must
    // release the handle all the same.
    OpenScripted(Opened());
    EXPECT_EQ(HandlesInUse("DataSourceCatalogHandle"), 1);
    EXPECT_EQ(DSCloseCatalogS(queue_, catalog_), DBC_ERROR);
    // The handle is already freed, so TearDown must not close it again.
    catalog_ = nullptr;
    EXPECT_EQ(HandlesInUse("DataSourceCatalogHandle"), 0);
    EXPECT_FALSE(Messages().empty());
}

TEST_F(CatalogTest, NullHandlesSendNothing) {
    // No server is scripted and nothing is connected, so any attempt to send would have no
    // partner. Without a handle, the calls that return a status succeed, the loads give null, and
    // the row count and the question about rights give 0.
    Definition table(queue_);
    EXPECT_EQ(DSCloseCatalogS(queue_, nullptr), DBC_SUCCESS);
    EXPECT_EQ(DSUpdateCatalogS(queue_, nullptr), DBC_SUCCESS);
    EXPECT_EQ(DSNumTableRowsS(queue_, nullptr, table.get()), 0);
    EXPECT_EQ(DSLoadTableDefinitionS(queue_, nullptr, "S", 1, "T", 1, nullptr, 0), nullptr);
    EXPECT_EQ(DSCreateCatalogS(queue_, nullptr, "", 0), DBC_SUCCESS);
    EXPECT_EQ(DSGetSysTableDefinitionS(queue_, nullptr, "", 0, "T", 1), nullptr);
    EXPECT_EQ(DSVerifyTableModeS(queue_, nullptr, "S", 1, "T", 1, "U", 1, "Select", 6), 0);
}

}  // namespace
}  // namespace ks::test
