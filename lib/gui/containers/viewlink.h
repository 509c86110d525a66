// What every view of containers shares: its record in a window property
// from its creation until WM_DESTROY, and the containers it is attached to
// (learnt from the attach and detach notifications). A view detaches itself
// from each when it is destroyed, so that no container keeps sending to a
// window that is gone (or to a later window given the same handle).
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "lib/base/platform/entryguard.h"
#include "lib/gui/containers/container.h"
#include "lib/gui/window/subclass.h"

namespace ks::gui {

class ViewLinks {
public:
    struct Link {
        HWND container;
        LPARAM cookie;
    };
    // Notes an attachment or detachment; false when the view is being
    // destroyed and the notification is to be ignored.
    bool Note(const KSCCONTAINERNOTIFY& notification);
    // Detaches `view` from every container, last attached first.
    void DetachAll(HWND view);
    // Detaches `view` from the container attached with `cookie`, if any.
    void DetachCookie(HWND view, LPARAM cookie);
    // The container attached last, or null.
    HWND last() const { return links_.empty() ? nullptr : links_.back().container; }
    bool Holds(HWND container) const;

private:
    std::vector<Link> links_;
    bool closing_ = false;
};

template <typename Data>
Data* ViewDataOf(HWND view, const char* property) {
    return static_cast<Data*>(GetPropA(view, property));
}

// Makes `view` a view of kind `Data` with procedure `proc`; the record when
// made now, null when the window already is one or it could not be made.
template <typename Data, typename... Args>
Data* MakeView(HWND view, const char* property, WNDPROC proc, Args&&... args) {
    if (view == nullptr || GetPropA(view, property) != nullptr) {
        return nullptr;
    }
    auto data = std::make_unique<Data>(std::forward<Args>(args)...);
    if (!SetPropA(view, property, data.get())) {
        return nullptr;
    }
    SubclassWindow(view, proc);
    return data.release();
}

// At WM_DESTROY: detaches the view and frees its record.
template <typename Data>
void EndView(HWND view, const char* property) {
    if (Data* data = ViewDataOf<Data>(view, property)) {
        data->links.DetachAll(view);
        delete data;
        RemovePropA(view, property);
    }
}

// The procedure of a kind of view whose record `Data` lies in the property
// `kProperty`: notifications go to `follow` (unless the view is closing);
// at WM_DESTROY `release` runs before the view detaches and its record goes.
// Every message is passed on afterwards.
template <typename Data, const char* kProperty, void (*follow)(HWND, Data&, const KSCCONTAINERNOTIFY&),
          void (*release)(HWND)>
LRESULT CALLBACK ViewProc(HWND view, UINT message, WPARAM w, LPARAM l) {
    return GuardEntry(LRESULT{0}, [&] {
        if (Data* data = ViewDataOf<Data>(view, kProperty)) {
            if (message == WM_DESTROY) {
                release(view);
                EndView<Data>(view, kProperty);
            } else if (const KSCCONTAINERNOTIFY* n = ContainerNotification(message, l);
                       n != nullptr && data->links.Note(*n)) {
                follow(view, *data, *n);
            }
        }
        return PrevWindowProc(ViewProc<Data, kProperty, follow, release>, view, message, w, l);
    });
}

// The common course of a view of rows (list rows, tabs, nodes, buttons):
// `rows` says how to clear, insert, find, replace and select; `Position`
// is where a row stands, `none` where none does. The position of the item
// being replaced is found at its first notification and used at its second.
template <typename Rows>
void FollowRows(Rows& rows, typename Rows::Position& current, const KSCCONTAINERNOTIFY& n) {
    switch (n.header.code) {
    case kContainerCleared:
    case kViewAttached:
    case kViewDetached:
        rows.Clear(n);
        break;
    case kItemInserted:
        if (n.item != nullptr) {
            rows.Insert(n);
        }
        break;
    case kItemReplacedOld:
        current = n.item == nullptr ? Rows::kNone : rows.Find(n, n.item);
        break;
    case kItemReplacedNew:
        rows.Replace(n, current);
        break;
    case kItemSelect:
        rows.Select(n, n.item);
        break;
    case kItemFocus:
        rows.Focus(n, n.item);
        break;
    default:
        break;
    }
}

}  // namespace ks::gui
