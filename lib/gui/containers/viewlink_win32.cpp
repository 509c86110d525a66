// The containers a view is attached to.
#include "lib/gui/containers/viewlink.h"

#include <algorithm>

#include "lib/gui/containers/views.h"

namespace ks::gui {

bool ViewLinks::Note(const KSCCONTAINERNOTIFY& notification) {
    if (closing_) {
        return false;
    }
    const HWND container = notification.header.hwndFrom;
    const LPARAM cookie = notification.cookie;
    auto same = [&](const Link& link) { return link.container == container; };
    if (notification.header.code == kViewAttached) {
        // Attaching again replaces the old link, so a container has one link at most, with its
        // newest cookie, and moves to the back, where last() finds it.
        std::erase_if(links_, same);
        links_.push_back({container, cookie});
    } else if (notification.header.code == kViewDetached) {
        std::erase_if(links_, same);
    }
    return true;
}

void ViewLinks::DetachAll(HWND view) {
    // Set before the first message goes out: notifications sent during the loop are then refused
    // by Note and change neither the links nor the view's rows.
    closing_ = true;
    while (!links_.empty()) {
        const HWND container = links_.back().container;
        // Note no longer removes links once closing_ is set, so the loop must shrink the list
        // itself to end.
        links_.pop_back();
        SendMessageA(container, kContainerDetach, reinterpret_cast<WPARAM>(view), 0);
    }
}

void ViewLinks::DetachCookie(HWND view, LPARAM cookie) {
    auto found = std::find_if(links_.begin(), links_.end(), [&](const Link& link) { return link.cookie == cookie; });
    if (found != links_.end()) {
        const HWND container = found->container;
        // The link is not erased here; Note does that when kViewDetached arrives.
        SendMessageA(container, kContainerDetach, reinterpret_cast<WPARAM>(view), 0);
    }
}

bool ViewLinks::Holds(HWND container) const {
    return std::any_of(links_.begin(), links_.end(), [&](const Link& link) { return link.container == container; });
}

// An index below 1 counts as not found. In that case `hit` is left untouched; otherwise only its
// non-null targets are written.
bool ReportHit(HWND container, PKSCCONTAINERITEM item, ItemHit hit) {
    if (container == nullptr || ItemIndex(container, item) < 1) {
        return false;
    }
    if (hit.container != nullptr) {
        *hit.container = container;
    }
    if (hit.item != nullptr) {
        *hit.item = item;
    }
    return true;
}

}  // namespace ks::gui
