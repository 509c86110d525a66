// The facade against the test file server's "DataSource" service, which
// carries out the requests with the in-process catalog: both ways give the
// same outcome, and names from the client cannot leave the server's root.
#include <filesystem>

#include "lib/base/containers/stream.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/datasrc/tables/dstreetable.h"
#include "lib/dbc/messages/dbclist.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sqlparser/sqlparse.h"
#include "tests/dsfacade/facade_fixture.h"

namespace ks::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The code and the SQLSTATEs of what one step left in the queue, and what
// it gave back.
struct Outcome {
    DBCRETURN code;
    // Only the states are kept, so message texts may differ between the two locations without
    // making the outcomes unequal.
    std::vector<std::string> states;
    // Text rather than a handle or pointer, because addresses would differ between two runs that
    // behave alike.
    std::string result;
    bool operator==(const Outcome&) const = default;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// Outcome. It makes a failed comparison readable.
void PrintTo(const Outcome& o, std::ostream* out) {
    *out << o.code << " " << testing::PrintToString(o.states) << " " << o.result;
}

// The definition of a CREATE TABLE statement on temporary files.
class SqlDefinition {
  public:
    // The members are initialized before this body runs, so the heap already exists when the
    // stream and the parse trees are made. Anything but exactly one parsed statement leaves table_
    // null, which Described() shows as "none"; the parser's messages stay in the caller's queue
    // for the next Step.
    SqlDefinition(DBCHANDLE queue, std::string sql) : sql_(std::move(sql)) {
        KSHANDLE stream = ks_ststring_s(heap_, sql_.data(), sql_.size());
        KSLIST trees = SQLParseS(queue, heap_, stream, "");
        ks_stclose_s(stream);
        if (trees != nullptr && ks_lscount(trees) == 1) {
            table_ = DSGetTableFromParseTreeS(
                queue, nullptr, kTempFiles, 0,
                static_cast<SQL_PARSE_TREE_S*>(ks_lssetpos(trees, KS_LS_FIRST, nullptr)));
        }
    }
    ~SqlDefinition() {
        // The table goes first, while the heap that was handed to the parser still exists.
        DSFreeTableS(nullptr, table_);
        ks_hpdestroy(heap_);
    }
    // A copy would free the same table and heap a second time.
    SqlDefinition(const SqlDefinition&) = delete;
    SqlDefinition& operator=(const SqlDefinition&) = delete;
    PDSTABLE_S get() const { return table_; }

    static constexpr int kTempFiles = 11;

  private:
    std::string sql_;
    KSHEAP heap_ = ks_hpcreate(1024);
    PDSTABLE_S table_ = nullptr;
};

class ServerTest : public FacadeTest {
  protected:
    // The step's code and SQLSTATEs, with what it gave back.
    void Step(std::vector<Outcome>& steps, std::string result = "") {
        // The code is read before the queue is drained, as it comes from the messages held there
        // and not from the call's return value. A step therefore covers everything since the
        // previous Step, including calls made inside its own `result` argument, which run before
        // this body.
        Outcome outcome{DBCGetMsgCodeS(queue_), {}, std::move(result)};
        for (const QueueRecord& r : DrainQueue(queue_)) {
            outcome.states.push_back(r.state);
        }
        DBCFreeMsgsS(queue_);
        steps.push_back(outcome);
    }
    // A table T with one key and one column A at offset 0 with length 4 gives "T columns=1 keys=1
    // A:0/4". Offsets and lengths are included so that a changed record layout shows up as well as
    // a changed name.
    static std::string Described(const DSTABLE_S* table) {
        if (table == nullptr) {
            return "none";
        }
        std::string text = std::string(table->name) + " columns=" + std::to_string(table->columns) +
                           " keys=" + std::to_string(table->keys);
        // Columns are numbered from 1, so the last one is table->columns itself.
        for (int i = 1; i <= table->columns; ++i) {
            const DSCOLUMN_S* column = DSColumnAt(table, i);
            text += " " + std::string(column->name) + ":" + std::to_string(column->offset) + "/" +
                    std::to_string(column->length);
        }
        return text;
    }
    // A catalog's life on `location` in the directory `qualifier`.
    std::vector<Outcome> Life(const char* location, const std::string& qualifier) {
        // The steps run straight through without stopping at a failure: a failed call is recorded,
        // and the later calls go on with whatever handle it gave. Both locations thus yield lists
        // of the same length, which can be compared entry by entry. The caller reads some entries
        // by index, so inserting a step early on shifts those numbers.
        std::vector<Outcome> steps;
        const std::string attributes = "Qualifier=" + qualifier + ";FileType=Temp;Layout=Version3";
        DBCHANDLE here = DSConnectS(queue_, location, DBC_NTS, "ConnectionPooling=No", DBC_NTS);
        Step(steps);
        DSCreateCatalogS(queue_, here, attributes.c_str(), DBC_NTS);
        Step(steps);
        DBCHANDLE catalog = DSOpenCatalogS(queue_, here, attributes.c_str(), DBC_NTS);
        Step(steps, catalog != nullptr ? "open" : "none");
        {
            // The inner block destroys this definition before the table is loaded again, so what
            // is loaded below cannot be this object.
            SqlDefinition orders(queue_,
                                 "CREATE TABLE ORDERS (ID INTEGER NOT NULL, "
                                 "NAME CHAR(20), PRIMARY KEY (ID), FILENAME 'orders')");
            Step(steps, Described(orders.get()));
            DSCreateTableDefinitionS(queue_, catalog, orders.get(), "ReadOnly=No", DBC_NTS);
            Step(steps);
            DSCreateTableFileS(queue_, catalog, orders.get());
            Step(steps);
            // The rows are counted between creating the file and dropping it, the only time in
            // this life when the table has one.
            Step(steps, std::to_string(DSNumTableRowsS(queue_, catalog, orders.get())));
            DSDropTableFileS(queue_, catalog, orders.get());
            Step(steps);
        }
        // Starts empty so that it can still be appended to the result if the load does not fill
        // it.
        KSTCHAR_T options[64] = "";
        PDSTABLE_S loaded =
            DSLoadTableDefinitionS(queue_, catalog, nullptr, 0, "ORDERS", DBC_NTS, options, 64);
        Step(steps, Described(loaded) + " " + options);
        DSFreeTableS(queue_, loaded);
        Step(steps, std::to_string(DSVerifyTableModeS(queue_, catalog, nullptr, 0, "ORDERS",
                                                      DBC_NTS, "ANN", DBC_NTS, "Select", DBC_NTS)));
        DSDropTableDefinitionS(queue_, catalog, nullptr, 0, "ORDERS", DBC_NTS);
        Step(steps);
        // The same load after the drop records how each location reports a definition that was
        // removed, this time without asking for the options.
        loaded = DSLoadTableDefinitionS(queue_, catalog, nullptr, 0, "ORDERS", DBC_NTS, nullptr, 0);
        Step(steps, Described(loaded));
        DSFreeTableS(queue_, loaded);
        KSHEAP heap = ks_hpcreate(1024);
        // The casts are needed because the structure takes non-const character pointers. The
        // literals behind them must not be written to.
        DS_SCHEMA_S sales{const_cast<KSTCHAR_T*>("SALES"), const_cast<KSTCHAR_T*>("ANN"), 0};
        DSCreateSchemaS(queue_, catalog, &sales);
        Step(steps);
        PDS_SCHEMA_S schema = DSLoadSchemaS(queue_, catalog, heap, "SALES", DBC_NTS);
        // The owner is copied into a string here, before the heap given to the load is destroyed.
        Step(steps, schema != nullptr ? std::string(schema->schema_owner) : "none");
        ks_hpdestroy(heap);
        // This call takes the location and the attributes, not the open catalog. The 9 is the
        // length of "SYSTABLES", given in place of DBC_NTS.
        PDSTABLE_S sys =
            DSGetSysTableDefinitionS(queue_, here, attributes.c_str(), DBC_NTS, "SYSTABLES", 9);
        Step(steps, Described(sys));
        DSFreeTableS(queue_, sys);
        DSUpdateCatalogS(queue_, catalog);
        Step(steps);
        DSReorgTableDefinitionsS(queue_, catalog);
        Step(steps);
        // The order matters: the catalog is closed before it is dropped, and the drop still needs
        // the location, which is disconnected last.
        DSCloseCatalogS(queue_, catalog);
        Step(steps);
        DSDropCatalogS(queue_, here, attributes.c_str(), DBC_NTS);
        Step(steps);
        DSDisconnectS(queue_, here);
        Step(steps);
        return steps;
    }
};

TEST_F(ServerTest, ACatalogsLifeEndsAlikeInProcessAndOnTheServer) {
    ks::os::ScopedTempDirectory local("kscat");
    std::filesystem::create_directories(setup().root() / "cat");
    const std::vector<Outcome> in_process = Life("", local.path());
    // The server takes its directory relative to its root, hence "cat", while the in-process run
    // gets the path of a temporary directory.
    const std::vector<Outcome> on_server = Life("SRV", "cat");
    // Two lives that failed in the same way would also be equal, so the checks below pin down some
    // in-process results.
    EXPECT_EQ(on_server, in_process);
    // The life went as it should: the definition came back whole.
    ASSERT_GE(in_process.size(), 9u);
    EXPECT_EQ(in_process[2].result, "open");
    EXPECT_EQ(in_process[8].code, DBC_SUCCESS) << testing::PrintToString(in_process);
    // Entry 3 describes the parsed definition and entry 8 the loaded one, followed by a blank and
    // the options. The prefix with its blank therefore means that every name, offset and length
    // matches.
    EXPECT_THAT(in_process[8].result, testing::StartsWith(in_process[3].result + " "));
    EXPECT_EQ(HandlesInUse("DataSourceCatalogHandle"), 0);
    EXPECT_EQ(HandlesInUse("DataSourceLocationHandle"), 0);
}

// Each call may come with a queue of its own: a catalog keeps none of them.
TEST_F(ServerTest, ACatalogOutlivesTheQueueItWasOpenedWith) {
    ks::os::ScopedTempDirectory local("kscat");
    std::filesystem::create_directories(setup().root() / "cat");
    for (const char* location : {"", "SRV"}) {
        const std::string attributes = std::string("Qualifier=") +
                                       (*location == '\0' ? local.path() : std::string("cat")) +
                                       ";FileType=Temp;Layout=Version3";
        DBCHANDLE here = DSConnectS(queue_, location, DBC_NTS, "ConnectionPooling=No", DBC_NTS);
        ASSERT_EQ(DSCreateCatalogS(queue_, here, attributes.c_str(), DBC_NTS), DBC_SUCCESS);
        DBCHANDLE catalog = nullptr;
        {
            // This queue is gone at the closing brace, before the update and the close. A catalog
            // that had kept a pointer to it would use a destroyed queue there.
            ScopedQueue opening;
            catalog = DSOpenCatalogS(opening, here, attributes.c_str(), DBC_NTS);
            ASSERT_NE(catalog, nullptr) << location;
        }
        EXPECT_EQ(DSUpdateCatalogS(queue_, catalog), DBC_SUCCESS);
        EXPECT_EQ(DSCloseCatalogS(queue_, catalog), DBC_SUCCESS);
        EXPECT_EQ(DSDropCatalogS(queue_, here, attributes.c_str(), DBC_NTS), DBC_SUCCESS);
        DSDisconnectS(queue_, here);
        // Each call on queue_ in this round must have been silent, not merely successful.
        EXPECT_THAT(Messages(), ElementsAre()) << location;
    }
}

TEST_F(ServerTest, ASchemaIsDroppedAlikeInProcessAndOnTheServer) {
    ks::os::ScopedTempDirectory local("kscat");
    std::filesystem::create_directories(setup().root() / "cat");
    for (const char* location : {"", "SRV"}) {
        SCOPED_TRACE(*location == '\0' ? "in process" : "on the server");
        const std::string attributes = std::string("Qualifier=") +
                                       (*location == '\0' ? local.path() : std::string("cat")) +
                                       ";FileType=Temp;Layout=Version5";
        DBCHANDLE here = DSConnectS(queue_, location, DBC_NTS, "ConnectionPooling=No", DBC_NTS);
        ASSERT_EQ(DSCreateCatalogS(queue_, here, attributes.c_str(), DBC_NTS), DBC_SUCCESS);
        DBCHANDLE catalog = DSOpenCatalogS(queue_, here, attributes.c_str(), DBC_NTS);
        ASSERT_NE(catalog, nullptr);
        KSHEAP heap = ks_hpcreate(1024);
        DS_SCHEMA_S sales{const_cast<KSTCHAR_T*>("SALES"), const_cast<KSTCHAR_T*>("ANN"), 0};
        // A second schema shows that the drop removes the named one and not all of them.
        DS_SCHEMA_S other{const_cast<KSTCHAR_T*>("OTHER"), const_cast<KSTCHAR_T*>("BOB"), 0};
        EXPECT_EQ(DSCreateSchemaS(queue_, catalog, &sales), DBC_SUCCESS);
        EXPECT_EQ(DSCreateSchemaS(queue_, catalog, &other), DBC_SUCCESS);
        EXPECT_EQ(DSDropSchemaS(queue_, catalog, &sales), DBC_SUCCESS);
        EXPECT_EQ(DSLoadSchemaS(queue_, catalog, heap, "SALES", DBC_NTS), nullptr);
        // A missing schema is reported as no data rather than as an error. The code has to be read
        // before the queue is cleared, and the clearing lets the check at the end of the round
        // expect an empty queue.
        EXPECT_EQ(DBCGetMsgCodeS(queue_), DBC_NO_DATA) << "dropped";
        DBCFreeMsgsS(queue_);
        PDS_SCHEMA_S kept = DSLoadSchemaS(queue_, catalog, heap, "OTHER", DBC_NTS);
        ASSERT_NE(kept, nullptr) << "the other schema stays";
        EXPECT_STREQ(kept->schema_owner, "BOB");
        ks_hpdestroy(heap);
        EXPECT_EQ(DSCloseCatalogS(queue_, catalog), DBC_SUCCESS);
        EXPECT_EQ(DSDropCatalogS(queue_, here, attributes.c_str(), DBC_NTS), DBC_SUCCESS);
        DSDisconnectS(queue_, here);
        EXPECT_THAT(Messages(), ElementsAre());
    }
}

TEST_F(ServerTest, CatalogDirectoriesOutsideTheServersRootAreRefused) {
    // The set-up is made on first use, so this call is what makes "SRV" known before the connect.
    setup();
    DBCHANDLE here = DSConnectS(queue_, "SRV", DBC_NTS, "ConnectionPooling=No", DBC_NTS);
    ASSERT_NE(here, nullptr);
    for (const char* attributes :
         {"Qualifier=../outside", "Qualifier=/tmp", "Qualifier=cat/../../x"}) {
        EXPECT_EQ(DSCreateCatalogS(queue_, here, attributes, DBC_NTS), DBC_ERROR);
        EXPECT_THAT(Messages(), ElementsAre(HasSubstr("Invalid catalog directory"))) << attributes;
        EXPECT_EQ(DSOpenCatalogS(queue_, here, attributes, DBC_NTS), nullptr);
        EXPECT_THAT(Messages(), ElementsAre(HasSubstr("Invalid catalog directory"))) << attributes;
        EXPECT_EQ(HandlesInUse("DataSourceCatalogHandle"), 0);
    }
    // Seen from the root, "../outside" would lie in the root's parent, so this is where a
    // directory created despite the error would appear.
    EXPECT_FALSE(std::filesystem::exists(setup().root().parent_path() / "outside"));
    DSDisconnectS(queue_, here);
}

}  // namespace
}  // namespace ks::test
