// Named environments: the argument check, lists and entries from a private
// registry, variable precedence, and the environments of a server.
#include "lib/wire/dbcenv.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/base/platform/process/environment.h"
#include "lib/base/registry/registry.h"
#include "lib/base/registry/registry_memory.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/locatefile.h"
#include "tests/support/file_server_setup.h"
#include "tests/support/queue_records.h"
#include "tests/support/queue_state_list.h"

namespace {

using ks::reg::Hive;
using ks::reg::Value;
using ks::test::DrainQueue;
using ks::test::ScopedQueue;
using ks::test::StateList;

using namespace std::string_literals;

// Looks up environments and their entries in three kinds of source: a registry held in memory, the
// variables of the process, and a test file server. The fixture installs a fresh store for each
// test and fills it with two environments, so results do not depend on the machine's registry. Ask
// turns the NUL-separated output into printable text for comparison, while the message queue shows
// whether a lookup was cut, failed or merely found nothing. The last tests add process variables
// and a server on top of the same store.
constexpr const char* kKey = "Software\\KESTRUM\\Environments";

class EnvironmentsTest : public ::testing::Test {
  protected:
    // Prod holds one value of each sort the lookups tell apart: a text, a number and an empty
    // text. Test exists so that a list has a second name.
    EnvironmentsTest() {
        store_->SetValue(Hive::kLocalMachine, std::string(kKey) + "\\Prod",
                         Value::String("DataDir", "/srv/prod"));
        store_->SetValue(Hive::kLocalMachine, std::string(kKey) + "\\Prod",
                         Value::Dword("Count", 3));
        store_->SetValue(Hive::kLocalMachine, std::string(kKey) + "\\Prod",
                         Value::String("Empty", ""));
        store_->SetValue(Hive::kLocalMachine, std::string(kKey) + "\\Test",
                         Value::String("DataDir", "/srv/test"));
    }

    // The list or text the call leaves, NULs shown as '|'.
    static std::string Ask(DBCHANDLE queue, const char* location, const char* environment,
                           const char* entry, DBCLEN capacity = 64) {
        // The Z filling makes bytes the call did not write visible in the result.
        std::vector<char> out(static_cast<std::size_t>(capacity), 'Z');
        DBCGetEnvironmentStringS(queue, location, DBC_NTS, environment, DBC_NTS, entry, DBC_NTS,
                                 out.data(), capacity);
        std::string shown(out.begin(), out.end());
        // Keeps the text up to the first of two NULs in a row, that NUL included. "Prod", NUL,
        // "Test", NUL, NUL has the pair at index 9, so ten characters remain and are shown as
        // "Prod|Test|".
        shown.erase(std::min(shown.find("\0\0"s), shown.size()) + 1);
        for (char& c : shown) {
            c = c == '\0' ? '|' : c;
        }
        return shown;
    }

    std::shared_ptr<ks::reg::MemoryStore> store_ = std::make_shared<ks::reg::MemoryStore>();
    // Members are built in the order of declaration, so the store exists before this scope
    // installs it, and the scope ends before the fixture lets go of the store.
    ks::reg::ScopedStore scope_{store_};
};

TEST_F(EnvironmentsTest, ArgumentCheck) {
    ScopedQueue queue;
    char out[4];
    // A buffer without a capacity and a capacity without a buffer are both refused. Neither of the
    // two, as in the last call, is accepted.
    EXPECT_EQ(DBCGetEnvironmentStringS(queue, nullptr, 0, nullptr, 0, nullptr, 0, out, 0),
              DBC_ERROR);
    EXPECT_EQ(DBCGetEnvironmentStringS(queue, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 5),
              DBC_ERROR);
    const auto records = DrainQueue(queue);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].state, "HY000");
    EXPECT_TRUE(records[0].text.ends_with("Invalid function argument ")) << records[0].text;
    ScopedQueue clean;
    EXPECT_EQ(DBCGetEnvironmentStringS(clean, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0),
              DBC_SUCCESS);
}

TEST_F(EnvironmentsTest, ListsAndEntriesFromTheRegistry) {
    ScopedQueue queue;
    struct Case {
        const char* environment;
        const char* entry;
        std::string shown;
    };
    // A blank environment name yields the list of environments, even when an entry is named. Names
    // match in any case. An entry that is missing or is not a text gives an empty result, and the
    // queue stays empty.
    const Case cases[] = {
        {"", "", "Prod|Test|"},
        {"  ", "DataDir", "Prod|Test|"},
        {"prod", "", "DataDir|Empty|"},  // the DWORD is left out; any case
        {"PROD", "datadir", "/srv/prod|"},
        {"Prod", "Count", "|"},
        {"Prod", "Missing", "|"},
        {"Nowhere", "", "|"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ask(queue, nullptr, c.environment, c.entry), c.shown)
            << c.environment << "/" << c.entry;
    }
    EXPECT_TRUE(DrainQueue(queue).empty());
    // Eight bytes hold "Prod", NUL, "T" and the two closing NULs, so the second name is cut and a
    // warning is left.
    EXPECT_EQ(Ask(queue, nullptr, "", "", 8), "Prod|T|");
    EXPECT_EQ(StateList(queue), std::vector<std::string>{"01004"});
}

TEST_F(EnvironmentsTest, EmptyRegistryGivesAnEmptyList) {
    // Installed over the fixture's store for the length of this test, which hides Prod and Test.
    ks::reg::ScopedStore empty(std::make_shared<ks::reg::MemoryStore>());
    ScopedQueue queue;
    EXPECT_EQ(Ask(queue, nullptr, nullptr, nullptr), "|");
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_SUCCESS);
}

TEST_F(EnvironmentsTest, VariablePrecedence) {
    // DataDir now has a different value at every level, so the result shows which level answered.
    ks::os::ScopedEnv process("DataDir", "/from/process");
    ks::os::ScopedEnv other("OnlyProcess", "/only");
    struct Case {
        const char* variables;
        const char* environment;
        const char* name;
        std::string value;
    };
    // The order is the list passed in, then the named environment, then the process. An empty
    // value counts as not set: "DataDir=" falls through to the environment. Without an environment
    // name that level is skipped, and the process answers.
    const Case cases[] = {
        {"DataDir=/from/list", "Prod", "DataDir", "/from/list"},
        {"DataDir=", "Prod", "DataDir", "/srv/prod"},  // an empty value falls through
        {"", "Prod", "DataDir", "/srv/prod"},
        {"", "", "DataDir", "/from/process"},
        {"", "Prod", "Empty", ""},
        {"", "Prod", "OnlyProcess", "/only"},
        {"", "Prod", "Nowhere", ""},
    };
    for (const Case& c : cases) {
        // Starts with a text so that an empty result has to be written, not just left over.
        char out[64] = "untouched";
        const DBCLEN length = DBCGetVariableS(c.name, c.variables, c.environment, out, sizeof out);
        EXPECT_EQ(std::string(out), c.value) << c.variables << " " << c.environment;
        EXPECT_EQ(length, static_cast<DBCLEN>(c.value.size()));
        // Data-file location reads the same order.
        EXPECT_EQ(ks::files::VariableValue(c.name, c.variables, c.environment, 100), c.value);
    }
    char small[4] = "abc";
    // "/only" has 5 characters and needs 6 bytes. When the buffer is too small the result is that
    // needed size, terminator included, and the buffer keeps its content; on success the
    // terminator is not counted.
    EXPECT_EQ(DBCGetVariableS("OnlyProcess", "", "", small, sizeof small), 6);
    EXPECT_STREQ(small, "abc");
}

TEST_F(EnvironmentsTest, EnvironmentsOfAServer) {
    ks::test::FileServerSetup setup;
    // The server answers from this file in its root. Second has no entries but still appears in
    // the list.
    ks::test::WriteFileBytes((setup.root() / "environments.ini").string(),
                             "[Remote]\nDir=/r\nMore=x\n[Second]\n");
    ScopedQueue queue;
    EXPECT_EQ(Ask(queue, "SRV", "", ""), "Remote|Second|");
    EXPECT_EQ(Ask(queue, "SRV", "Remote", ""), "Dir|More|");
    EXPECT_EQ(Ask(queue, "SRV", "Remote", "Dir"), "/r|");
    // A server name without a connection gives an empty result and no message, unlike the broken
    // reply below.
    EXPECT_EQ(Ask(queue, "NOCONN", "Remote", "Dir"), "|");
    EXPECT_TRUE(DrainQueue(queue).empty());
    setup.SetFault(ks::peers::Fault::kCloseMidReply, "Base");
    // The text is ignored, as only the message left by the broken-off reply matters here.
    Ask(queue, "SRV", "", "");
    EXPECT_EQ(StateList(queue), std::vector<std::string>{"08S01"});
}

}  // namespace
