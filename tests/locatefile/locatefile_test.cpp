#include "lib/files/locatefile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/dbc/messages/msgqueue.h"
#include "tests/support/queue_states.h"
#include "tests/support/scratch_files.h"

namespace {

// The separator a join puts between a directory and a file name.
#ifdef _WIN32
const std::string kSep = "\\";
#else
const std::string kSep = "/";
#endif

class LocateFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        ASSERT_TRUE(ks::test::WriteFileBytes(dir_.File("cust.dat"), "x"));
    }
    void TearDown() override { DBCDestroyMsgQueueS(queue_); }

    // The name after DBCLocateFileS, with the queue's states behind a "|".
    std::string Locate(const std::string& name, bool exists, const std::string& variables,
                       DBCLEN capacity = 512) {
        std::vector<KSTCHAR_T> buffer(1024, '\0');
        std::copy(name.begin(), name.end(), buffer.begin());
        DBCLocateFileS(queue_, buffer.data(), DBC_NTS, capacity, exists ? 1 : 0, variables.c_str(),
                       "");
        std::string states = ks::test::DrainStates(queue_);
        return std::string(buffer.data()) + (states.empty() ? "" : "|" + states);
    }

    ks::os::ScopedTempDirectory dir_;
    ks::os::ScopedTempDirectory windir_;  // holds no "kestrum.ini"
    ks::os::ScopedEnv windir_env_{"KESTRUM_WINDIR", windir_.path()};
    DBCHANDLE queue_ = DBCCreateMsgQueueS(nullptr);
};

struct LocateCase {
    std::string name;
    bool exists;
    std::string variables;
    std::string expected;
};

TEST_F(LocateFileTest, ExpandsOneVariableAsTheTableSays) {
    const std::string dir = dir_.path();
    const std::string cust = dir_.File("cust.dat");
    const std::string missing = dir_.File("missing.dat");
    const std::string data = "DATA=" + dir;
    const std::string name48(48, 'V');
    const std::string name49(49, 'V');
    const LocateCase cases[] = {
        {"$DATA\\cust.dat", false, data, cust},
        {"$DATA/cust.dat", true, data, cust},
        {"$(DATA)cust.dat", false, data, cust},
        {"$(DATA)cust.dat", true, data, cust},
        // With Exists a name that cannot be read stays as the caller wrote it.
        {"$(DATA)missing.dat", false, data, missing},
        {"$(DATA)missing.dat", true, data, "$(DATA)missing.dat"},
        {"$(NOT_SET_ANYWHERE_KS)cust.dat", false, data, "$(NOT_SET_ANYWHERE_KS)cust.dat"},
        {"$$DATA/cust.dat", true, data, "$$DATA/cust.dat"},
        {"$(DATA/cust.dat", true, data, "$(DATA/cust.dat"},
        {"$/cust.dat", false, data, "$/cust.dat"},
        // Alternatives: empty ones are skipped, the last builds the name.
        {"$(DATA)cust.dat", false, "DATA={/nowhere;;" + dir + "}", cust},
        {"$(DATA)cust.dat", false, "DATA={" + dir + ";;}", cust},
        // A plain name of 48 characters is expanded, one of 49 is not.
        {"$" + name48 + "/cust.dat", false, name48 + "=" + dir, cust},
        {"$" + name49 + "/cust.dat", false, name49 + "=" + dir, "$" + name49 + "/cust.dat"},
        {"$(" + std::string(47, 'V') + ")cust.dat", false, std::string(47, 'V') + "=" + dir, cust},
        {"$(" + name48 + ")cust.dat", false, name48 + "=" + dir, "$(" + name48 + ")cust.dat"},
        // A prefix before the variable stays in front of its value.
        {"pre$(REL)x.dat", false, "REL=dir", "predir" + std::string(1, cust[dir.size()]) + "x.dat"},
        // No variable at all: a readable name is kept, a missing one too.
        {cust, true, "", cust},
        {"", true, "", ""},
    };
    for (const LocateCase& c : cases) {
        SCOPED_TRACE(c.name + " / " + c.variables);
        EXPECT_EQ(Locate(c.name, c.exists, c.variables), c.expected);
    }
}

TEST_F(LocateFileTest, TakesTheProcessEnvironmentAfterTheCallersList) {
    ks::os::ScopedEnv data("KS_LOCATE_DATA", dir_.path());
    EXPECT_EQ(Locate("$(KS_LOCATE_DATA)cust.dat", true, ""), dir_.File("cust.dat"));
    EXPECT_EQ(Locate("$(KS_LOCATE_DATA)cust.dat", false, "KS_LOCATE_DATA=/elsewhere"),
              "/elsewhere" + kSep + "cust.dat");
}

TEST_F(LocateFileTest, AServerPathWithoutConnectComesBackWithSlashes) {
    EXPECT_EQ(Locate("\\\\srv\\dir\\file.dat", true, ""), "//srv/dir\\file.dat");
    EXPECT_EQ(Locate("//srv/dir/file.dat", true, ""), "//srv/dir/file.dat");
    // Without Exists the server is never asked and the name stays.
    EXPECT_EQ(Locate("\\\\srv\\dir\\file.dat", false, ""), "\\\\srv\\dir\\file.dat");
}

TEST_F(LocateFileTest, ResultsThatDoNotFitAreReported) {
    // Cut to the caller's buffer.
    EXPECT_EQ(Locate("$(DATA)cust.dat", false, "DATA=/d", 5), "/d" + kSep + "c|01004");
    // A value that would make the name longer than 511 characters is not used.
    std::string long_dir = "/" + std::string(510, 'd');
    EXPECT_EQ(Locate("$(DATA)cust.dat", false, "DATA=" + long_dir), "$(DATA)cust.dat|01004");
}

}  // namespace
