// The container's procedure: its items and attached views, kept in the
// window property "KSCContainerData" from CreateContainer until WM_DESTROY.
#include "lib/gui/containers/container.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "lib/base/platform/entryguard.h"
#include "lib/gui/window/subclass.h"

namespace ks::gui {

namespace {

// Turns a window into a container by subclassing it: CreateContainer hangs a heap record on the
// window, and ContainerProc looks that record up and lets HandleContainerMessage act on it.
// Attached views hear of changes through Notify, a synchronous SendMessageA, so a view can send
// messages back to the container, or destroy it, before the call returns. Code that goes on after
// a notification therefore fetches the record again with DataOf instead of keeping a pointer or an
// iterator. The exported helpers for items work by messages alone and need no access to the
// record.
constexpr const char* kContainerProperty = "KSCContainerData";

struct ViewEntry {
    HWND view;
    LPARAM cookie;
    std::uint64_t serial;  // tells an entry from a later one of the same view
};

struct ContainerData {
    std::vector<PKSCCONTAINERITEM> items;  // index 1 is items[0]
    std::vector<ViewEntry> views;          // in attachment order
    std::uint64_t next_serial = 1;
};

ContainerData* DataOf(HWND container) {
    return static_cast<ContainerData*>(GetPropA(container, kContainerProperty));
}

// `index` is unsigned, so one range test also covers negative values cast to WPARAM. With three
// items, 1 gives items[0] and 3 gives items[2]; 0, 4 and a cast -1 all give null.
PKSCCONTAINERITEM ItemAt(const ContainerData& data, WPARAM index) {
    return index >= 1 && index <= data.items.size() ? data.items[index - 1] : nullptr;
}

void Notify(HWND container, const ViewEntry& entry, UINT code, int index, PKSCCONTAINERITEM item) {
    KSCCONTAINERNOTIFY record{};
    record.header.hwndFrom = container;
    record.header.idFrom = 0;
    record.header.code = code;
    record.index = index;
    record.item = item;
    record.cookie = entry.cookie;
    SendMessageA(entry.view, kToolkitNotify, 0, reinterpret_cast<LPARAM>(&record));
}

// Tells every view attached now, in attachment order. A view may detach
// views (itself included) or attach new ones while it is told; those that
// left are skipped, those that came are not told.
void NotifyViews(HWND container, UINT code, int index, PKSCCONTAINERITEM item, HWND only = nullptr) {
    ContainerData* data = DataOf(container);
    if (data == nullptr) {
        return;
    }
    // The round runs over a copy, because a view that attaches or detaches while it is told
    // changes data->views and would invalidate an iterator into it.
    const std::vector<ViewEntry> snapshot = data->views;
    for (const ViewEntry& entry : snapshot) {
        data = DataOf(container);
        if (data == nullptr) {
            return;  // destroyed while a view was told
        }
        // Comparing serials rather than windows matters when a view leaves and returns within the
        // round. Say A has serial 1 and B has 2, and A answers an insertion by detaching B and
        // attaching it again as 3. Serial 2 is gone, so B is skipped here; Attach has already
        // replayed the new item to it, and telling it again would show the item twice.
        bool attached = false;
        for (const ViewEntry& now : data->views) {
            attached = attached || now.serial == entry.serial;
        }
        if (attached && (only == nullptr || entry.view == only)) {
            Notify(container, entry, code, index, item);
        }
    }
}

// Adds the view, then brings it up to date by replaying the present items as insertions. With two
// items it is told kViewAttached with index 0, then kItemInserted with 1 and 2. A null view or one
// already attached is refused with 0, which keeps a view to one entry.
LRESULT Attach(HWND container, ContainerData& data, HWND view, LPARAM cookie) {
    if (view == nullptr) {
        return 0;
    }
    for (const ViewEntry& entry : data.views) {
        if (entry.view == view) {
            return 0;
        }
    }
    const ViewEntry entry{view, cookie, data.next_serial++};
    data.views.push_back(entry);
    Notify(container, entry, kViewAttached, 0, nullptr);
    for (std::size_t index = 1;; ++index) {
        // The record and its item count are read anew in each round, since the view may have
        // cleared the items or destroyed the container in the call before.
        ContainerData* now = DataOf(container);
        if (now == nullptr || index > now->items.size()) {
            break;
        }
        Notify(container, entry, kItemInserted, static_cast<int>(index), now->items[index - 1]);
    }
    return 1;
}

void Detach(HWND container, ContainerData& data, HWND view) {
    for (auto it = data.views.begin(); it != data.views.end(); ++it) {
        if (it->view == view) {
            // The entry is copied because erasing it ends its life, while the view must still get
            // its own cookie. It is erased before the view is told, so the view is already out of
            // the list if it sends something back. After that call the iterator may be stale,
            // hence the return; Attach allows no second entry to look for.
            const ViewEntry entry = *it;
            data.views.erase(it);
            Notify(container, entry, kViewDetached, 0, nullptr);
            return;
        }
    }
}

// Takes the first view off until none is left, instead of iterating, so views that detach others
// or attach new ones while being told cannot upset the loop.
void DetachAll(HWND container) {
    for (ContainerData* data = DataOf(container); data != nullptr && !data->views.empty();
         data = DataOf(container)) {
        const ViewEntry entry = data->views.front();
        data->views.erase(data->views.begin());
        Notify(container, entry, kViewDetached, 0, nullptr);
    }
}

// Handles the container's own messages; true when the message is not to be
// passed on (`result` is then the answer).
bool HandleContainerMessage(HWND window, UINT message, WPARAM w, LPARAM l, LRESULT& result) {
    ContainerData* data = DataOf(window);
    if (data == nullptr) {
        return false;
    }
    auto* item = reinterpret_cast<PKSCCONTAINERITEM>(l);
    switch (message) {
    case kContainerAppend:
        // An item that cannot be stored is not counted: the answer is 0.
        result = GuardEntry(LRESULT{0}, [&] {
            data->items.push_back(item);
            return static_cast<LRESULT>(data->items.size());
        });
        if (result != 0) {
            NotifyViews(window, kItemInserted, static_cast<int>(result), item);
        }
        return true;
    case kContainerAttach:
        result = GuardEntry(LRESULT{0}, [&] { return Attach(window, *data, reinterpret_cast<HWND>(w), l); });
        return true;
    case kContainerDetach:
        Detach(window, *data, reinterpret_cast<HWND>(w));
        // Answering false passes the message on to the previous procedure, whose answer the sender
        // gets. Clear, select and focus do the same.
        return false;
    case kContainerCount:
        result = static_cast<LRESULT>(data->items.size());
        return true;
    case kContainerItemAt:
        result = reinterpret_cast<LRESULT>(ItemAt(*data, w));
        return true;
    case kContainerClear:
        // The items are gone before the views hear of it, so a view that asks for the count during
        // kContainerCleared gets 0.
        data->items.clear();
        NotifyViews(window, kContainerCleared, 0, nullptr);
        return false;
    case kContainerSelect:
    case kContainerFocus: {
        // An index out of range is not refused: the views are told with that index and a null
        // item. Sending index 0 is thus a way to select nothing.
        const auto index = static_cast<WPARAM>(l);
        NotifyViews(window, message == kContainerSelect ? kItemSelect : kItemFocus, static_cast<int>(l),
                    ItemAt(*data, index), reinterpret_cast<HWND>(w));
        return false;
    }
    case kContainerReplace:
        if (w >= 1 && w <= data->items.size()) {
            // The views hear of the old item while it still holds its place, so they can find what
            // they show for it, and of the new one after it is stored. A view may shorten the list
            // in between, so the record and the range are checked again. The answer is 1 even for
            // an index out of range.
            NotifyViews(window, kItemReplacedOld, static_cast<int>(w), data->items[w - 1]);
            data = DataOf(window);
            if (data != nullptr && w <= data->items.size()) {
                data->items[w - 1] = item;
                NotifyViews(window, kItemReplacedNew, static_cast<int>(w), item);
            }
        }
        result = 1;
        return true;
    case kContainerFind:
        result = 0;
        // Compares addresses, not contents; an item appended twice is found at its first place.
        for (std::size_t i = 0; i < data->items.size(); ++i) {
            if (data->items[i] == item) {
                result = static_cast<LRESULT>(i + 1);
                break;
            }
        }
        return true;
    case WM_DESTROY:
        // The views are detached while the record still exists, as they may query the container
        // when told. DataOf then gives the pointer to delete, and the property goes last, with no
        // message sent between the two steps.
        DetachAll(window);
        delete DataOf(window);
        RemovePropA(window, kContainerProperty);
        return false;
    default:
        return false;
    }
}

LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    return GuardEntry(LRESULT{0}, [&] {
        LRESULT result = 0;
        if (HandleContainerMessage(window, message, w, l, result)) {
            return result;
        }
        return PrevWindowProc(ContainerProc, window, message, w, l);
    });
}

}  // namespace

const KSCCONTAINERNOTIFY* ContainerNotification(UINT message, LPARAM l) {
    if (message != kToolkitNotify || l == 0) {
        return nullptr;
    }
    const auto* record = reinterpret_cast<const KSCCONTAINERNOTIFY*>(l);
    // Other toolkit notifications share the message number, so the code decides: 500 to 507 belong
    // to containers. New container codes must stay within the range tested here.
    return record->header.code >= kContainerCleared && record->header.code <= kItemFocus ? record : nullptr;
}

void CreateContainer(HWND window) {
    if (window == nullptr || IsContainer(window)) {
        return;
    }
    auto data = std::make_unique<ContainerData>();
    // The property takes ownership only when SetPropA succeeds; otherwise the unique_ptr frees the
    // record and the window stays as it was. The record is in place before the subclassing, so
    // ContainerProc finds it from its first message on.
    if (SetPropA(window, kContainerProperty, data.get())) {
        data.release();
        SubclassWindow(window, ContainerProc);
    }
}

bool IsContainer(HWND window) { return window != nullptr && DataOf(window) != nullptr; }

int ItemIndex(HWND container, const KSCCONTAINERITEM* item) {
    if (container == nullptr || item == nullptr) {
        return -1;
    }
    const auto index = static_cast<int>(SendMessageA(container, kContainerFind, 0, reinterpret_cast<LPARAM>(item)));
    return index >= 1 ? index : -1;
}

int SelectItem(HWND container, const KSCCONTAINERITEM* item) {
    const int index = ItemIndex(container, item);
    if (index >= 1) {
        SendMessageA(container, kContainerSelect, 0, index);
    }
    return index;
}

int FocusItem(HWND container, const KSCCONTAINERITEM* item) {
    const int index = ItemIndex(container, item);
    if (index >= 1) {
        SendMessageA(container, kContainerFocus, 0, index);
    }
    return index;
}

int ItemText(const KSCCONTAINERITEM* item, int column, char* buffer, int size) {
    if (buffer == nullptr || size < 1) {
        return 0;
    }
    // Emptied first, so an item window that ignores kItemText leaves an empty string behind, which
    // is what the test for the WM_GETTEXT fallback looks for.
    buffer[0] = '\0';
    if (item == nullptr) {
        return 0;
    }
    KSCITEMTEXTREQUEST request{*item, buffer, size};
    SendMessageA(item->window, kItemText, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&request));
    // The end is forced after each request, whatever the item window wrote: with a size of 255 at
    // most 254 characters remain.
    buffer[size - 1] = '\0';
    if (buffer[0] == '\0' && column == 0) {
        SendMessageA(item->window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer));
        buffer[size - 1] = '\0';
    }
    return static_cast<int>(lstrlenA(buffer));
}

HICON ItemWindowIcon(const KSCCONTAINERITEM* item, WPARAM which) {
    return item == nullptr ? nullptr : reinterpret_cast<HICON>(SendMessageA(item->window, WM_GETICON, which, 0));
}

HICON ItemIcon(const KSCCONTAINERITEM* item, int which, WPARAM kind, int size) {
    if (item == nullptr) {
        return nullptr;
    }
    // ICON_SMALL is 0, so zero has to count as a real request and only negative values skip
    // WM_GETICON.
    if (which >= 0) {
        if (HICON icon = ItemWindowIcon(item, static_cast<WPARAM>(which))) {
            return icon;
        }
    }
    KSCITEMICONREQUEST request{*item, size};
    return reinterpret_cast<HICON>(SendMessageA(item->window, kItemIcon, kind, reinterpret_cast<LPARAM>(&request)));
}

}  // namespace ks::gui
