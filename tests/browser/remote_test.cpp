// Listings of a file server's directories against the test file server:
// what the server is asked, in order (the transcript), the entries in
// batches of 128, and the refusals that reach the caller as messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/ownqueue.h"
#include "lib/gui/browse/browser.h"
#include "tests/peers/service.h"
#include "tests/support/file_server_setup.h"
#include "tests/support/queue_records.h"

namespace ks::gui {
namespace {

namespace fs = std::filesystem;

// Builds a small directory tree under the root of a test file server and lists it through the same
// browser calls that serve local paths. Remote sets up the tree and the message queue, List reads
// one listing to its end, and each test then compares the entries with the requests the server
// recorded. Taking the requests also empties the record, so it has to be done after each listing
// for the next comparison to start clean.
struct Remote {
    Remote() {
        fs::create_directories(setup.root() / "data" / "sub");
        fs::create_directories(setup.root() / "data" / "Folder");
        test::WriteFileBytes((setup.root() / "data" / "a.txt").string(), "x");
        test::WriteFileBytes((setup.root() / "data" / ".hidden").string(), "x");
        fs::create_directories(setup.root() / "big");
        for (int i = 0; i < 300; ++i) {
            test::WriteFileBytes((setup.root() / "big" / ("f" + std::to_string(i))).string(), "");
        }
        // Drops whatever was recorded during setup, so that a test sees only the requests of its
        // own listings.
        peers::TakeBrowseRequests();
    }
    test::FileServerSetup setup{peers::Transport::kTcp, test::kUnreachableServer};
    ks::dbc::OwnQueue queue;
};

struct RemoteListed {
    std::vector<std::string> entries;  // "type name"
    std::vector<std::size_t> batches;
    bool opened = false;
};

// Goes on with a null handle after a refused open: the first fetch then returns no entry. Because
// a refusal and an empty directory both give no entries, opened keeps them apart.
RemoteListed List(DBCHANDLE queue, const std::string& path) {
    RemoteListed listed;
    PBROWSEHANDLE handle = BrowseOpenS(queue, path.c_str(), DBC_NTS);
    listed.opened = handle != nullptr;
    BROWSEENTRY entry{};
    while (BrowseNextS(queue, handle, &entry) == DBC_SUCCESS) {
        if (handle->next == 1) {
            listed.batches.push_back(handle->batch.size());
        }
        listed.entries.push_back(std::to_string(entry.type) + " " + entry.name);
    }
    BrowseCloseS(queue, handle);
    return listed;
}

TEST(RemoteBrowser, AServersDirectoryIsListedThroughItsBaseService) {
    Remote r;
    const RemoteListed data = List(r.queue, "//SRV/data/");
    EXPECT_TRUE(data.opened);
    // The order is by byte value with files and folders mixed: the capital F sorts before a, and a
    // before s. The .hidden file is missing.
    EXPECT_EQ(data.entries, (std::vector<std::string>{"5 Folder/", "6 a.txt", "5 sub/"}));
    EXPECT_EQ(peers::TakeBrowseRequests(), (std::vector<std::string>{"2 data/", "4 1 128", "3 1", "0"}));
    EXPECT_TRUE(test::DrainQueue(r.queue).empty());

    // Backslashes work as well as slashes, and although the path has no final separator, the
    // contents of big are listed rather than names starting with "big".
    const RemoteListed big = List(r.queue, "\\\\SRV\\big");
    EXPECT_EQ(big.entries.size(), 300u);
    EXPECT_EQ(big.batches, (std::vector<std::size_t>{128, 128, 44}));
    // 300 entries need three requests of 128, the last one answered with 44.
    EXPECT_EQ(peers::TakeBrowseRequests(),
              (std::vector<std::string>{"2 big", "4 1 128", "4 1 128", "4 1 128", "3 1", "0"}))
        << "no batch is asked for after the server said the listing ends";
}

TEST(RemoteBrowser, RefusalsOfTheServerAndAnUnreachableServerReachTheCaller) {
    Remote r;
    // A refused directory costs the opening request and the final "0", with no batch asked for in
    // between. The unreachable server records no request at all; its empty text is found in any
    // message, so that case checks just the negative code.
    const struct {
        const char* path;
        std::vector<std::string> requests;
        const char* text;  // in the first message
    } cases[] = {
        {"//SRV/none/", {"2 none/", "0"}, "Directory not found none/"},
        {"//SRV/../", {"2 ../", "0"}, "Invalid directory ../"},
        {"//DOWN/data/", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const RemoteListed listed = List(r.queue, c.path);
        EXPECT_FALSE(listed.opened);
        EXPECT_TRUE(listed.entries.empty());
        EXPECT_EQ(peers::TakeBrowseRequests(), c.requests);
        const auto records = test::DrainQueue(r.queue);
        // Has to be fatal, since the next lines read the first record.
        ASSERT_FALSE(records.empty());
        EXPECT_LT(records[0].code, 0);
        EXPECT_NE(records[0].text.find(c.text), std::string::npos) << records[0].text;
    }
}

}  // namespace
}  // namespace ks::gui
