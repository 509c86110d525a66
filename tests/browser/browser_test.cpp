// The browser over real directories and a real "kestrum.ini": entries in
// batches of 128, hidden entries left out, folders marked, long names whole,
// the connections of the profile, and what is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/gui/browse/browser.h"
#include "lib/gui/browse/browsesource.h"
#include "tests/support/queue_records.h"
#include "tests/support/scratch_files.h"

namespace ks::gui {
namespace {

namespace fs = std::filesystem;

// Drives the browser's open, next and close calls and checks what a caller gets back. Most tests
// go through Browse, which reads a listing to its end and returns it as plain data, and then pick
// entries out by type or name. The directory tests build scratch trees, while the BrowserProfile
// tests write a profile into a scratch directory that KESTRUM_WINDIR points to before they browse.
// Messages land in the queue each test passes in.
struct QueueDeleter {
    void operator()(void* queue) const { DBCDestroyMsgQueueS(queue); }
};
using Queue = std::unique_ptr<void, QueueDeleter>;

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

struct Listing {
    std::vector<BROWSEENTRY> entries;
    std::vector<std::size_t> batches;  // the size of each batch as it was fetched
    DBCRETURN open_code = 0;
};

// Reads a whole listing and closes it. A refused open gives a Listing without entries, just as an
// empty directory does; open_code is taken right after the open, before later calls can add
// messages of their own.
Listing Browse(DBCHANDLE queue, const std::string& path) {
    Listing listing;
    PBROWSEHANDLE handle = BrowseOpenS(queue, path.c_str(), DBC_NTS);
    listing.open_code = DBCGetMsgCodeS(queue);
    if (handle == nullptr) {
        return listing;
    }
    BROWSEENTRY entry{};
    while (BrowseNextS(queue, handle, &entry) == DBC_SUCCESS) {
        // The index stands at 1 just after the first entry of a batch was handed out, so each
        // batch is counted once. With 300 entries this happens at entries 1, 129 and 257 and
        // records 128, 128 and 44.
        if (handle->next == 1) {
            listing.batches.push_back(handle->batch.size());
        }
        listing.entries.push_back(entry);
    }
    EXPECT_EQ(BrowseNextS(queue, handle, &entry), DBC_NO_DATA) << "the end stays the end";
    // Closing a listing that was read to its end is expected to return DBC_NO_DATA, not
    // DBC_SUCCESS.
    EXPECT_EQ(BrowseCloseS(queue, handle), DBC_NO_DATA);
    return listing;
}

// The final separator asks for the directory's contents; without it the last part of the path
// would act as a prefix for names.
std::string Dir(const os::ScopedTempDirectory& dir) { return dir.path() + kSeparator; }

TEST(Browser, ADirectoryComesInBatchesOf128WithoutHiddenEntries) {
    os::ScopedTempDirectory dir("browse");
    // 150 files and 150 folders make 300 entries, two full batches and one of 44. A hidden entry
    // that slipped through would show in the last batch size as well as in the sets below.
    for (int i = 0; i < 150; ++i) {
        ASSERT_TRUE(test::WriteFileBytes(dir.File("file" + std::to_string(i) + ".dat"), "x"));
        fs::create_directory(dir.File("folder" + std::to_string(i)));
    }
    ASSERT_TRUE(test::WriteFileBytes(dir.File(".hidden"), "x"));
    fs::create_directory(dir.File(".hidden-folder"));
    Queue queue(DBCCreateMsgQueueS(nullptr));
    const Listing listing = Browse(queue.get(), Dir(dir));
    EXPECT_EQ(listing.batches, (std::vector<std::size_t>{128, 128, 44}));
    std::set<std::string> files, folders;
    for (const BROWSEENTRY& e : listing.entries) {
        (e.type == BROWSE_FILE ? files : folders).insert(e.name);
        EXPECT_TRUE(e.type == BROWSE_FILE || e.type == BROWSE_FOLDER) << int{e.type};
    }
    EXPECT_EQ(files.size(), 150u);
    EXPECT_EQ(folders.size(), 150u);
    EXPECT_TRUE(files.contains("file7.dat"));
    EXPECT_TRUE(folders.contains(std::string("folder7") + kSeparator));
    // Folder names come with a final separator, so the directory's own entry would appear as "."
    // plus the separator.
    EXPECT_FALSE(folders.contains(std::string(".") + kSeparator));
}

TEST(Browser, APathWithoutFinalSeparatorListsTheNamesThatStartWithItsLastPart) {
    os::ScopedTempDirectory dir("browse-prefix");
    for (const char* name : {"alpha.txt", "alps.txt", "beta.txt"}) {
        ASSERT_TRUE(test::WriteFileBytes(dir.File(name), "x"));
    }
    const std::string long_name(250, 'n');  // a name near the longest: listed whole
    ASSERT_TRUE(test::WriteFileBytes(dir.File(long_name), "x"));
    Queue queue(DBCCreateMsgQueueS(nullptr));
    // Each path is split at its last separator: "al" selects alpha.txt and alps.txt but not
    // beta.txt, and "nnn" selects the name of 250 letters. A folder that does not exist gives the
    // same empty set as a prefix that nothing matches.
    const struct {
        std::string path;
        std::set<std::string> names;
    } cases[] = {
        {Dir(dir) + "al", {"alpha.txt", "alps.txt"}},
        {Dir(dir) + "beta", {"beta.txt"}},
        {Dir(dir) + "nnn", {long_name}},
        {Dir(dir) + "zeta", {}},
        {Dir(dir) + "no-such-folder" + kSeparator, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::set<std::string> names;
        for (const BROWSEENTRY& e : Browse(queue.get(), c.path).entries) {
            names.insert(e.name);
        }
        EXPECT_EQ(names, c.names);
    }
}

// windir_ has to stand before env_, whose initialiser reads its path. Destruction runs the other
// way, so env_ is gone before the directory it names.
class BrowserProfile : public ::testing::Test {
  protected:
    void Write(const std::string& ini) { ASSERT_TRUE(test::WriteFileBytes(windir_.File("kestrum.ini"), ini)); }
    os::ScopedTempDirectory windir_{"browse-windir"};
    os::ScopedEnv env_{"KESTRUM_WINDIR", windir_.path()};
    Queue queue_{DBCCreateMsgQueueS(nullptr)};
};

// Keeps the order of the listing and any duplicates, so a comparison with a vector checks both.
std::vector<std::string> Names(const Listing& listing, unsigned char type) {
    std::vector<std::string> names;
    for (const BROWSEENTRY& e : listing.entries) {
        if (e.type == type) {
            names.emplace_back(e.name);
        }
    }
    return names;
}

TEST_F(BrowserProfile, ConnectionsAreTheSectionsWithAConnectThatAreNotHidden) {
    // ALPHA has no HideConnect and DELTA says No, so both are listed; BETA is hidden by yes, and
    // GAMMA has no Connect. Section names come back wrapped as "//ALPHA/".
    Write("[ALPHA]\nConnect=TCP/IP;Host=a\n[BETA]\nConnect=TCP/IP;Host=b\nHideConnect=yes\n"
          "[GAMMA]\nCodeTranslation=x\n[DELTA]\nConnect=TCP/IP;Host=d\nHideConnect=No\n");
    EXPECT_EQ(Names(Browse(queue_.get(), "CONNECTIONS"), BROWSE_COMPUTER),
              (std::vector<std::string>{"//ALPHA/", "//DELTA/"}));
    const Listing root = Browse(queue_.get(), "");
    // This has to be fatal, since back() on an empty vector is undefined.
    ASSERT_FALSE(root.entries.empty());
    EXPECT_EQ(root.entries.back().type, BROWSE_CONNECTIONS) << "after the drives";
    EXPECT_EQ(Names(root, BROWSE_CONNECTIONS).size(), 1u);
    EXPECT_FALSE(Names(root, BROWSE_HARDDISK).empty());
}

TEST_F(BrowserProfile, OnlyHiddenConnectionsGiveNoConnectionsEntry) {
    // HideConnect counts in capitals too. With its only connection hidden, the root listing drops
    // the connections entry instead of offering one that leads to an empty list.
    Write("[BETA]\nConnect=TCP/IP;Host=b\nHideConnect=YES\n");
    EXPECT_TRUE(Browse(queue_.get(), "CONNECTIONS").entries.empty());
    EXPECT_TRUE(Names(Browse(queue_.get(), ""), BROWSE_CONNECTIONS).empty());
    EXPECT_TRUE(Browse(queue_.get(), "MVSCATALOG").entries.empty());
}

TEST_F(BrowserProfile, OverlongPathsAreRefusedWithAReason) {
    const std::string overlong(1024, 'p');
    EXPECT_EQ(BrowseOpenS(queue_.get(), overlong.c_str(), DBC_NTS), nullptr);
    const auto records = test::DrainQueue(queue_.get());
    // Exactly one message is expected, and the check is fatal because the next line reads the
    // first record.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, "HY090");
    // A path of the longest length is opened.
    const std::string longest(kBrowsePathMax, 'p');
    PBROWSEHANDLE handle = BrowseOpenS(queue_.get(), longest.c_str(), DBC_NTS);
    EXPECT_NE(handle, nullptr);
    BrowseCloseS(queue_.get(), handle);
    // A null handle reads as a listing already at its end, even with no entry to fill, so a caller
    // may run its fetch loop after a refused open.
    EXPECT_EQ(BrowseNextS(queue_.get(), nullptr, nullptr), DBC_NO_DATA);
}

}  // namespace
}  // namespace ks::gui
