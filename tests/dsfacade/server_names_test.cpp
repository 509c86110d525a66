// Table and file names of a directory on a data-source server: asked of the
// test file server's "DataSource" service, whose naming rule differs from
// the local one (tests/peers/datasource_names.h), beside the local rule.
#include <filesystem>
#include <string>

#include "lib/datasrc/tables/dsnames.h"
#include "tests/dsfacade/facade_fixture.h"
#include "tests/peers/session.h"

namespace ks::test {
namespace {

using ks::peers::Fault;
using ks::peers::Reply;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

constexpr int kFileNameOfTable = 1;
constexpr int kTableOfFileName = 2;

// What one call gave: its code, the name, and the messages it left.
struct Named {
    DBCRETURN code;
    std::string name;
    std::vector<std::string> messages;
};

class ServerNames : public FacadeTest {
  protected:
    Named FileOf(const char* qualifier, const char* schema, const char* table, int filetype = 7,
                 DBCLEN capacity = 512) {
        std::string name(static_cast<std::size_t>(capacity) + 1, '\0');
        name.replace(0, 9, "unchanged");
        const DBCRETURN code =
            DSFileNameFromTableS(queue_, qualifier, DBC_NTS, schema, DBC_NTS, table, DBC_NTS,
                                 filetype, name.data(), capacity);
        return {code, name.c_str(), Messages()};
    }
    Named TableOf(const char* file, DBCLEN capacity = 256) {
        std::string name(static_cast<std::size_t>(capacity) + 1, '\0');
        name.replace(0, 9, "unchanged");
        const DBCRETURN code =
            DSTableFromFileNameS(queue_, file, DBC_NTS, 7, name.data(), capacity);
        return {code, name.c_str(), Messages()};
    }
};

TEST_F(ServerNames, TheServerOfTheDirectoryNamesItsFilesAndLocalOnesAreNamedHere) {
    setup();
    struct Case {
        const char* qualifier;
        const char* schema;
        const char* table;
        int filetype;
        const char* file;
    };
    const Case cases[] = {
        // Local directories, and a server section without "Connect".
        {"", "", "ORDER LINES", 7, "ORDER_LINES"},
        {"/data/cat", "0000001A", "ORDER LINES", 7, "0000001A_ORDER_LINES"},
        {"//NOCONN/cat", "", "ORDER LINES", 7, "ORDER_LINES"},
        {"//NOCONN/cat", "", "SYSTABLES", 1, "SYSTABLE.dat"},
        {"//NOSECTION/cat", "", "SYSTABLES", 1, "SYSTABLE.dat"},
        {"//SRV", "", "ORDERS", 7, "ORDERS"},  // a server without a path on it
        // The server's own rule, for its system tables too.
        {"//SRV/cat", "", "ORDER LINES", 7, "t7_order-lines"},
        {"//SRV/cat", "0000001A", "ORDERS", 8, "t8_0000001a.orders"},
        {"//SRV/cat", "", "SYSTABLES", 1, "t1_systables"},
        {"\\\\SRV\\cat\\sub", "", "ORDERS", 1, "t1_orders"},
        {"'//SRV/cat'", "", "ORDERS", 11, "t11_orders"},
        {"//SRV/cat", "", "../../x", 7, "t7_------x"},
        // An empty table name asks nobody.
        {"//SRV/cat", "", "", 7, ""},
    };
    for (const Case& c : cases) {
        const Named named = FileOf(c.qualifier, c.schema, c.table, c.filetype);
        EXPECT_EQ(named.code, DBC_SUCCESS) << c.qualifier << " " << c.table;
        EXPECT_EQ(named.name, c.file) << c.qualifier << " " << c.table;
        EXPECT_THAT(named.messages, IsEmpty()) << c.qualifier << " " << c.table;
    }
}

TEST_F(ServerNames, TheServerOfAFileNamesItsTableAndLocalFilesAreNamedHere) {
    setup();
    const struct {
        const char* file;
        const char* table;
    } cases[] = {
        {"C:\\DATA\\orders.dat.bak", "ORDERS"},
        {"//NOCONN/data/order lines.dat", "ORDER_LINES"},
        {"//SRV/data/order-lines.dat", "ORDER_LINES_DAT"},
        {"\\\\SRV\\data\\orders", "ORDERS"},
        {"//SRV/t7_order-lines", "T7_ORDER_LINES"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const Named named = TableOf(c.file);
        EXPECT_EQ(named.code, DBC_SUCCESS) << c.file;
        EXPECT_EQ(named.name, c.table) << c.file;
        EXPECT_THAT(named.messages, IsEmpty()) << c.file;
    }
}

// The requests go on a connection of their own: the service's name, the
// request byte, the path without its server part, and the fields.
TEST_F(ServerNames, TheRequestsCarryThePathWithoutItsServerPart) {
    Script(Reply().String("orders.dat").NoMessages().bytes());
    Named named = FileOf("//SCRIPT/dir/cat", "SALES", "ORDERS", 8);
    EXPECT_EQ(named.code, DBC_SUCCESS);
    EXPECT_EQ(named.name, "orders.dat");
    EXPECT_EQ(script().Received(), std::string("KESTRUM\0DataSource\0\x01"
                                               "dir/cat\0SALES\0ORDERS\0"
                                               "8\0",
                                               43));
    Script(Reply().String("ORDERS").NoMessages().bytes());
    named = TableOf("\\\\SCRIPT\\dir\\orders.dat");
    EXPECT_EQ(named.code, DBC_SUCCESS);
    EXPECT_EQ(named.name, "ORDERS");
    EXPECT_EQ(script().Received(), std::string("KESTRUM\0DataSource\0\x02"
                                               "dir\\orders.dat\0"
                                               "7\0",
                                               37));
}

TEST_F(ServerNames, TheServersMessagesLandInTheCallersQueue) {
    setup();
    // A warning the caller's queue held before stays, and does not stop
    // the request.
    DBCRegisterMsgS(queue_, "01000", 0, DBC_SUCCESS_WITH_INFO, "Earlier warning");
    Named named = FileOf("//SRV/cat", "", "BAD*", 7);
    EXPECT_EQ(named.code, DBC_ERROR);
    EXPECT_EQ(named.name, "");
    EXPECT_THAT(named.messages,
                ElementsAre(HasSubstr("Earlier warning"), "HY000 Invalid table name BAD*"));
    struct Case {
        const char* path;
        bool file;
        const char* message;
    };
    const Case refused[] = {
        {"//SRV/../up", false, "HY000 Invalid catalog directory ../up"},
        {"//SRV//abs", false, "HY000 Invalid catalog directory /abs"},
        {"//SRV/../up.dat", true, "HY000 Invalid file name ../up.dat"},
    };
    for (const Case& c : refused) {
        named = c.file ? TableOf(c.path) : FileOf(c.path, "", "ORDERS");
        EXPECT_EQ(named.code, DBC_ERROR) << c.path;
        EXPECT_EQ(named.name, "") << c.path;
        EXPECT_THAT(named.messages, ElementsAre(c.message)) << c.path;
    }
}

// A name that does not fit the caller's buffer is an error, never a cut.
TEST_F(ServerNames, ANameLongerThanTheBufferIsAnError) {
    setup();
    // "t7_order-lines" is 14 characters.
    Named named = FileOf("//SRV/cat", "", "ORDER LINES", 7, 15);
    EXPECT_EQ(named.code, DBC_SUCCESS);
    EXPECT_EQ(named.name, "t7_order-lines");
    named = FileOf("//SRV/cat", "", "ORDER LINES", 7, 14);
    EXPECT_EQ(named.code, DBC_ERROR);
    EXPECT_EQ(named.name, "");
    EXPECT_THAT(named.messages,
                ElementsAre("HY000 The data-source server gave a name longer than 13 characters: "
                            "t7_order-line..."));
    // "ORDERS_DAT" is 10 characters.
    named = TableOf("//SRV/data/orders.dat", 11);
    EXPECT_EQ(named.name, "ORDERS_DAT");
    named = TableOf("//SRV/data/orders.dat", 10);
    EXPECT_EQ(named.code, DBC_ERROR);
    EXPECT_EQ(named.name, "");
    EXPECT_THAT(named.messages, ElementsAre(HasSubstr("longer than 9 characters: ORDERS_DA...")));
    // Names far beyond any buffer; the server's messages after them are
    // still read, and the next request is answered.
    for (const int request : {kFileNameOfTable, kTableOfFileName}) {
        setup().SetFault(Fault::kOversizedCount, "DataSource", request);
        named = request == kFileNameOfTable ? FileOf("//SRV/cat", "", "BAD*", 7)
                                            : TableOf("//SRV/data/orders.dat");
        EXPECT_EQ(named.code, DBC_ERROR) << request;
        EXPECT_EQ(named.name, "") << request;
        EXPECT_THAT(named.messages, testing::Contains(HasSubstr("longer than"))) << request;
        if (request == kFileNameOfTable) {
            EXPECT_THAT(named.messages, testing::Contains("HY000 Invalid table name BAD*"));
        }
        setup().SetFault(Fault::kNone, "DataSource");
        EXPECT_EQ(FileOf("//SRV/cat", "", "ORDERS").name, "t7_orders");
    }
}

// A server that is down, stops, or drops the connection gives an error with
// the transport's reason, and no name.
TEST_F(ServerNames, AServerThatCannotAnswerGivesAnError) {
    setup_ = std::make_unique<FileServerSetup>(ks::peers::Transport::kTcp, kUnreachableServer);
    for (const char* qualifier : {"//DOWN/cat", "\\\\DOWN\\cat"}) {
        const Named named = FileOf(qualifier, "", "ORDERS");
        EXPECT_EQ(named.code, DBC_ERROR) << qualifier;
        EXPECT_EQ(named.name, "") << qualifier;
        EXPECT_THAT(named.messages, testing::Not(IsEmpty())) << qualifier;
    }
    const Named table = TableOf("//DOWN/cat/orders.dat");
    EXPECT_EQ(table.code, DBC_ERROR);
    EXPECT_EQ(table.name, "");
    for (const int request : {kFileNameOfTable, kTableOfFileName}) {
        for (const Fault fault : {Fault::kCloseMidReply, Fault::kGarbage}) {
            setup().SetFault(fault, "DataSource", request);
            const Named named = request == kFileNameOfTable ? FileOf("//SRV/cat", "", "ORDER LINES")
                                                            : TableOf("//SRV/cat/orders.dat");
            EXPECT_EQ(named.code, DBC_ERROR) << request << " " << static_cast<int>(fault);
            EXPECT_EQ(named.name, "") << request << " " << static_cast<int>(fault);
            EXPECT_THAT(named.messages, testing::Contains(StartsWith("08S01")))
                << request << " " << static_cast<int>(fault);
        }
    }
    setup().SetFault(Fault::kNone, "DataSource");
    setup().StopServer();
    const Named stopped = FileOf("//SRV/cat", "", "ORDERS");
    EXPECT_EQ(stopped.code, DBC_ERROR);
    EXPECT_EQ(stopped.name, "");
}

// Each request releases its connection and environment, answered or not:
// more requests of each kind than the transport has handles (500) all work.
TEST_F(ServerNames, EveryRequestReleasesItsConnection) {
    // A scripted server answers at once, which keeps many requests cheap.
    script_ = std::make_unique<ScriptedServer>(Reply().String("orders.dat").NoMessages().bytes());
    setup_ = std::make_unique<FileServerSetup>(
        ks::peers::Transport::kTcp,
        "[SCRIPT]\nConnect='" + script_->ConnectString() + "'\n" + kUnreachableServer);
    constexpr int kMoreThanTheTransportsHandles = 510;
    int named = 0;
    int refused = 0;
    for (int i = 0; i < kMoreThanTheTransportsHandles; ++i) {
        named += FileOf("//SCRIPT/cat", "", "ORDERS").name == "orders.dat" ? 1 : 0;
        refused += TableOf("//DOWN/cat/x.dat").code == DBC_ERROR ? 1 : 0;
    }
    EXPECT_EQ(named, kMoreThanTheTransportsHandles);
    EXPECT_EQ(refused, kMoreThanTheTransportsHandles);
}

// A catalog in process whose directory lies on the server: its system
// tables' files are named by the server, and it opens again.
TEST_F(ServerNames, ACatalogInProcessOnAServersDirectoryHasItsFilesNamedThere) {
    std::filesystem::create_directories(setup().root() / "cat");
    const struct {
        const char* type;
        const char* systables;  // a file the server's name gave; none in memory
    } cases[] = {
        {"C-ISAM", "t7_systables.dat"},
        {"D-ISAM", "t8_systables.dat"},
        {"Micro Focus", nullptr},  // the test server keeps these in memory
    };
    for (const auto& c : cases) {
        const std::string attributes =
            std::string("Qualifier=//SRV/cat;FileType=") + c.type + ";Layout=Version3";
        DBCHANDLE here = DSConnectS(queue_, "", DBC_NTS, nullptr, 0);
        EXPECT_EQ(DSCreateCatalogS(queue_, here, attributes.c_str(), DBC_NTS), DBC_SUCCESS)
            << c.type << testing::PrintToString(Messages());
        DBCHANDLE catalog = DSOpenCatalogS(queue_, here, attributes.c_str(), DBC_NTS);
        EXPECT_NE(catalog, nullptr) << c.type;
        EXPECT_THAT(Messages(), IsEmpty()) << c.type;
        DSCloseCatalogS(queue_, catalog);
        DSDisconnectS(queue_, here);
        if (c.systables != nullptr) {
            EXPECT_TRUE(std::filesystem::exists(setup().root() / "cat" / c.systables)) << c.type;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(setup().root() / "cat" / "SYSTABLE.dat"));
    EXPECT_FALSE(std::filesystem::exists(setup().root() / "cat" / "SYSTABLE.dat.dat"));
}

}  // namespace
}  // namespace ks::test
