// The three paths of a directory-tree item, built from the items between
// the root and it (topmost first). Entry names carry their separators, so
// the texts are joined as they are; the network and connections items stand
// for the pseudo roots "RESOURCES" and "CONNECTIONS".
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace ks::gui {

struct TreeStep {
    unsigned char type;  // the entry type of the item
    std::string text;    // the item's text
};

enum class TreePath {
    kListing,    // what is listed for the item's children (after the root path)
    kDisplay,    // captions
    kDirectory,  // the directory a user chooses
};

// The longest item path; a longer one is refused, never cut.
constexpr std::size_t kTreePathMax = 511;

// False (and `out` empty) when the path would be longer than kTreePathMax.
bool BuildTreePath(std::span<const TreeStep> steps, TreePath kind, std::string& out);

}  // namespace ks::gui
