// An image list of the views of containers with its icon cache: an icon
// handle appended once keeps its image index, so items sharing an icon
// share one image. The list is destroyed with its owner.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <map>

namespace ks::gui {

class IconList {
public:
    explicit IconList(int size);  // size x size, ILC_MASK | ILC_COLOR16
    ~IconList();
    IconList(const IconList&) = delete;
    IconList& operator=(const IconList&) = delete;

    HIMAGELIST get() const { return list_; }
    // The icon's image index; -1 without an icon (or when it cannot be added).
    int Append(HICON icon);

private:
    HIMAGELIST list_;
    std::map<HICON, int> cache_;
};

}  // namespace ks::gui
