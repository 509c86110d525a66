// The facade against the test file server's "DataSource" service, which
// carries out the requests with the in-process catalog: both ways give the
// same outcome, and names from the client cannot leave the server's root.
#include <filesystem>

#include "lib/base/tempfile.h"
#include "lib/dbc/msgqueue.h"
#include "tests/dsfacade/facade_fixture.h"

namespace ks::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The code and the SQLSTATEs of what one step left in the queue.
struct Outcome {
    DBCRETURN code;
    std::vector<std::string> states;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* out) {
    *out << o.code << " " << testing::PrintToString(o.states);
}

class ServerTest : public FacadeTest {
  protected:
    Outcome Take() {
        Outcome outcome{DBCGetMsgCodeS(queue_), {}};
        for (const QueueRecord& r : DrainQueue(queue_)) {
            outcome.states.push_back(r.state);
        }
        DBCFreeMsgsS(queue_);
        return outcome;
    }
    // A catalog's life on `location` in the directory `qualifier`.
    std::vector<Outcome> Life(const char* location, const std::string& qualifier) {
        std::vector<Outcome> steps;
        const std::string attributes = "Qualifier=" + qualifier + ";FileType=Micro Focus";
        DBCHANDLE here = DSConnectS(queue_, location, DBC_NTS, "ConnectionPooling=No", DBC_NTS);
        steps.push_back(Take());
        DSCreateCatalogS(queue_, here, attributes.c_str(), DBC_NTS);
        steps.push_back(Take());
        DBCHANDLE catalog = DSOpenCatalogS(queue_, here, attributes.c_str(), DBC_NTS);
        steps.push_back(Take());
        PDSTABLE_S sys =
            DSGetSysTableDefinitionS(queue_, here, attributes.c_str(), DBC_NTS, "SYSTABLES", 9);
        steps.push_back(Take());
        DSFreeTableS(queue_, sys);
        DSUpdateCatalogS(queue_, catalog);
        steps.push_back(Take());
        DSCloseCatalogS(queue_, catalog);
        steps.push_back(Take());
        DSDropCatalogS(queue_, here, attributes.c_str(), DBC_NTS);
        steps.push_back(Take());
        DSDisconnectS(queue_, here);
        steps.push_back(Take());
        return steps;
    }
};

TEST_F(ServerTest, ACatalogsLifeEndsAlikeInProcessAndOnTheServer) {
    ks::os::ScopedTempDirectory local("kscat");
    std::filesystem::create_directories(setup().root() / "cat");
    const std::vector<Outcome> in_process = Life("", local.path());
    const std::vector<Outcome> on_server = Life("SRV", "cat");
    EXPECT_EQ(on_server, in_process);
    EXPECT_EQ(HandlesInUse("DataSourceCatalogHandle"), 0);
    EXPECT_EQ(HandlesInUse("DataSourceLocationHandle"), 0);
}

TEST_F(ServerTest, CatalogDirectoriesOutsideTheServersRootAreRefused) {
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
    EXPECT_FALSE(std::filesystem::exists(setup().root().parent_path() / "outside"));
    DSDisconnectS(queue_, here);
}

}  // namespace
}  // namespace ks::test
