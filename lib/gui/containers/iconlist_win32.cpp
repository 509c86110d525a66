// Image lists with an icon cache.
#include "lib/gui/containers/iconlist.h"

namespace ks::gui {

// Adds icons to an image list and remembers the index of each handle, so a repeated icon costs
// only a lookup.
IconList::IconList(int size) : list_(ImageList_Create(size, size, ILC_MASK | ILC_COLOR16, 10, 1)) {}

IconList::~IconList() {
    if (list_ != nullptr) {
        ImageList_Destroy(list_);
    }
}

int IconList::Append(HICON icon) {
    if (icon == nullptr || list_ == nullptr) {
        return -1;
    }
    if (auto found = cache_.find(icon); found != cache_.end()) {
        return found->second;
    }
    // Index -1 appends. A failure is not cached, so a later call tries again.
    const int index = ImageList_ReplaceIcon(list_, -1, icon);
    if (index >= 0) {
        cache_.emplace(icon, index);
    }
    return index;
}

}  // namespace ks::gui
