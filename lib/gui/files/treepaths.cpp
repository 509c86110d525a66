// Paths of directory-tree items.
#include "lib/gui/files/treepaths.h"

#include "lib/gui/browse/browser.h"

namespace ks::gui {

namespace {

// Joins the texts of a chain of tree items into one path, where the network and connections items
// count only when they end the chain, and not for a directory.
bool IsPseudoRoot(unsigned char type) { return type == BROWSE_NETWORK || type == BROWSE_CONNECTIONS; }

// What one item adds to the path; `last` is the item itself.
std::string_view Contribution(const TreeStep& step, TreePath kind, bool last) {
    if (!IsPseudoRoot(step.type)) {
        return step.text;
    }
    // A network item alone lists as "RESOURCES", displays its own text and gives no directory.
    if (!last || kind == TreePath::kDirectory) {
        return {};
    }
    if (kind == TreePath::kDisplay) {
        return step.text;
    }
    return step.type == BROWSE_NETWORK ? "RESOURCES" : "CONNECTIONS";
}

}  // namespace

bool BuildTreePath(std::span<const TreeStep> steps, TreePath kind, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::string_view part = Contribution(steps[i], kind, i + 1 == steps.size());
        // Checked before appending: 511 characters pass, 512 fail.
        if (out.size() + part.size() > kTreePathMax) {
            out.clear();
            return false;
        }
        out += part;
    }
    return true;
}

}  // namespace ks::gui
