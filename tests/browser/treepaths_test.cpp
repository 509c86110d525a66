// The paths of directory-tree items: what each item adds to the listing,
// display and directory paths, and the bound beyond which a path is
// refused whole.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "lib/gui/browse/browser.h"
#include "lib/gui/files/treepaths.h"

namespace ks::gui {
namespace {

// Feeds lists of tree items to BuildTreePath and compares the string it makes for each kind of
// path. The first test runs the same items through the listing, display and directory kinds,
// because these differ only while a pseudo root is the last item. The second builds paths of exact
// lengths around kTreePathMax and checks both the result and what is left in the output string.
TEST(TreePaths, EachItemAddsItsTextButThePseudoRootsStandForTheirListings) {
    const TreeStep drive{BROWSE_HARDDISK, "C:\\"};
    const TreeStep folder{BROWSE_FOLDER, "data\\"};
    const TreeStep network{BROWSE_NETWORK, "Network Resources"};
    const TreeStep server{BROWSE_COMPUTER, "\\\\srv\\"};
    const TreeStep connections{BROWSE_CONNECTIONS, "KESTRUM Connections"};
    const TreeStep connection{BROWSE_COMPUTER, "//files/"};
    // A pseudo root gives its keyword or display name only when it stands last. As soon as an item
    // follows, its own text disappears: network and server make "\\srv\" in all three columns.
    // Alone it has no directory path, yet the build still succeeds with an empty string.
    const struct {
        const char* name;
        std::vector<TreeStep> steps;
        std::string listing, display, directory;
    } cases[] = {
        {"the root", {}, "", "", ""},
        {"folder on a drive", {drive, folder}, "C:\\data\\", "C:\\data\\", "C:\\data\\"},
        {"the network itself", {network}, "RESOURCES", "Network Resources", ""},
        {"a server in the network", {network, server}, "\\\\srv\\", "\\\\srv\\", "\\\\srv\\"},
        {"the connections themselves", {connections}, "CONNECTIONS", "KESTRUM Connections", ""},
        {"a connection", {connections, connection}, "//files/", "//files/", "//files/"},
        {"a folder of a connection", {connections, connection, folder}, "//files/data\\", "//files/data\\",
         "//files/data\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string listing, display, directory;
        EXPECT_TRUE(BuildTreePath(c.steps, TreePath::kListing, listing));
        EXPECT_TRUE(BuildTreePath(c.steps, TreePath::kDisplay, display));
        EXPECT_TRUE(BuildTreePath(c.steps, TreePath::kDirectory, directory));
        EXPECT_EQ(listing, c.listing);
        EXPECT_EQ(display, c.display);
        EXPECT_EQ(directory, c.directory);
    }
}

TEST(TreePaths, APathLongerThanTheBoundIsRefusedWholeNeverCut) {
    const struct {
        std::size_t length;
        bool fits;
    } cases[] = {{kTreePathMax - 1, true}, {kTreePathMax, true}, {kTreePathMax + 1, false}, {600, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // Folders of 10 characters and one to make up the length.
        std::vector<TreeStep> steps;
        // Each step is up to nine letters and a backslash. A length of 25 gives steps of 10, 10
        // and 5 characters, the last being four letters and the backslash. At least one character
        // remains inside the loop, so the subtraction cannot go below zero.
        for (std::size_t made = 0; made < c.length; made += 10) {
            steps.push_back({BROWSE_FOLDER, std::string(std::min<std::size_t>(10, c.length - made) - 1, 'f') + "\\"});
        }
        // Filled beforehand so that a refusal has to clear the string: leaving it untouched would
        // give size 9 instead of 0.
        std::string path = "left over";
        EXPECT_EQ(BuildTreePath(steps, TreePath::kListing, path), c.fits);
        EXPECT_EQ(path.size(), c.fits ? c.length : 0u);
    }
}

}  // namespace
}  // namespace ks::gui
