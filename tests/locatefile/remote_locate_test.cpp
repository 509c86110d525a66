/*
 * Exercises locating files whose names begin with a server, asking for the file to exist, so that
 * the server has to be consulted. Each test first sets up a file server and fills its root, then
 * passes a name in a buffer that the call rewrites in place. The results are judged by three
 * things together: the name left in the buffer, the return code, and the records left in the
 * message queue. A found file gives a rewritten name and success, a missing one gives no data, and
 * a failing server gives an error with records, the name staying as sent in the last two cases.
 */
#include "lib/files/locatefile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_server_setup.h"
#include "tests/support/queue_records.h"
#include "tests/support/queue_state_list.h"

namespace {

using ks::peers::Fault;
using ks::peers::Transport;
using ks::test::FileServerSetup;
using ks::test::ScopedQueue;

struct Located {
    std::string name;
    DBCRETURN code;
    std::vector<std::string> states;
    // The records' states and texts, for a failure to show.
    std::string said;
};

// Runs one locate on a queue of its own, so the collected states can come from this call alone.
// The buffer starts as zeros, which terminates the copied name as DBC_NTS requires; a name must
// therefore stay below 512 characters.
Located LocateExisting(const std::string& name) {
    ScopedQueue queue;
    std::vector<KSTCHAR_T> buffer(512, '\0');
    std::copy(name.begin(), name.end(), buffer.begin());
    // The 1 asks for an existing file; with 0 a server name would come back unchanged without the
    // server being asked. The variable list is empty, so it cannot be what expands KS_REMOTE_DATA.
    const DBCRETURN code = DBCLocateFileS(queue, buffer.data(), DBC_NTS,
                                          static_cast<DBCLEN>(buffer.size()), 1, "", "");
    Located located{buffer.data(), code, {}, {}};
    for (const ks::test::QueueRecord& record : ks::test::DrainQueue(queue)) {
        located.states.push_back(record.state);
        located.said += "\n" + record.state + " " + record.text;
    }
    return located;
}

// A server root holding data/cust.dat, with the server's variable
// KS_REMOTE_DATA naming the directory data.
void FillRoot(const FileServerSetup& setup) {
    // The directory has to exist before the file in it can be written.
    std::filesystem::create_directories(setup.root() / "data");
    ks::test::WriteFileBytes((setup.root() / "data" / "cust.dat").string(), "x");
    ks::test::WriteFileBytes((setup.root() / "environments.ini").string(),
                             "[Variables]\nKS_REMOTE_DATA=data\n");
}

TEST(RemoteLocateFile, TheServerLocatesAndExpandsItsOwnVariables) {
    // Each transport gets a fresh server and root, so nothing carries over from one to the next.
    for (Transport transport : {Transport::kTcp, Transport::kLocal, Transport::kDetached}) {
        FileServerSetup setup(transport);
        FillRoot(setup);
        for (const std::string name :
             {"//SRV/$KS_REMOTE_DATA/cust.dat", "\\\\SRV\\$KS_REMOTE_DATA\\cust.dat",
              "//SRV/data/cust.dat"}) {
            // All three spellings must end the same: backslashes become slashes, and
            // $KS_REMOTE_DATA becomes data, giving //SRV/data/cust.dat.
            const Located located = LocateExisting(name);
            const std::string where =
                name + " (transport " + std::to_string(static_cast<int>(transport)) + ")" +
                located.said;
            EXPECT_EQ(located.name, "//SRV/data/cust.dat") << where;
            EXPECT_EQ(located.code, DBC_SUCCESS) << where;
            EXPECT_TRUE(located.states.empty()) << where;
        }
    }
}

TEST(RemoteLocateFile, AFileTheServerDoesNotFindKeepsThePathAsSent) {
    FileServerSetup setup;
    FillRoot(setup);
    const Located located = LocateExisting("//SRV/data/none.dat");
    EXPECT_EQ(located.name, "//SRV/data/none.dat");
    EXPECT_EQ(located.code, DBC_NO_DATA);
}

TEST(RemoteLocateFile, UnreachableOrMisbehavingServersGiveAnError) {
    FileServerSetup setup(Transport::kTcp, ks::test::kUnreachableServer);
    FillRoot(setup);
    // The variable in the name is a probe: had any part been expanded before the failure, the $
    // would be gone from the result.
    const Located down = LocateExisting("//DOWN/$KS_REMOTE_DATA/cust.dat");
    EXPECT_EQ(down.name, "//DOWN/$KS_REMOTE_DATA/cust.dat");
    EXPECT_EQ(down.code, DBC_ERROR);
    EXPECT_FALSE(down.states.empty());
    for (Fault fault : {Fault::kCloseMidReply, Fault::kGarbage}) {
        setup.SetFault(fault, "Base", 1);
        const Located broken = LocateExisting("//SRV/$KS_REMOTE_DATA/cust.dat");
        EXPECT_EQ(broken.name, "//SRV/$KS_REMOTE_DATA/cust.dat") << static_cast<int>(fault);
        EXPECT_EQ(broken.code, DBC_ERROR) << static_cast<int>(fault);
        EXPECT_FALSE(broken.states.empty()) << static_cast<int>(fault);
    }
}

// A file not found before leaves "no data" in the caller's queue; the next
// locate still reads the server's reply.
TEST(RemoteLocateFile, AnEarlierFileNotFoundDoesNotEndTheNextReply) {
    FileServerSetup setup;
    FillRoot(setup);
    ScopedQueue queue;
    // The order matters: the missing file comes first so that its "no data" is already in the
    // shared queue when the second reply is read.
    for (const char* name : {"//SRV/data/none.dat", "//SRV/$KS_REMOTE_DATA/cust.dat"}) {
        std::vector<KSTCHAR_T> buffer(512, '\0');
        std::copy(name, name + std::char_traits<char>::length(name), buffer.begin());
        DBCLocateFileS(queue, buffer.data(), DBC_NTS, static_cast<DBCLEN>(buffer.size()), 1, "",
                       "");
        // "//SRV/" takes indexes 0 to 5, so index 6 is the first character of the path: 'd' for
        // the missing file, '$' for the one that must be found.
        if (name[6] == '$') {
            EXPECT_EQ(std::string(buffer.data()), "//SRV/data/cust.dat");
        }
    }
    // The successful second locate does not reset the code left by the first, and "no data" is a
    // bare code that adds no state to the queue.
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_NO_DATA);
    EXPECT_TRUE(ks::test::StateList(queue).empty());
}

}  // namespace
