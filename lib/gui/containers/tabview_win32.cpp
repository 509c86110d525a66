// The tab view of containers.
#include <commctrl.h>

#include "lib/gui/containers/tabview.h"
#include "lib/gui/containers/views.h"

namespace ks::gui {

namespace {

// ShowTab uses this both to size its array and as the limit it gives ItemText, so the two cannot
// drift apart.
constexpr int kTabNameBuffer = 255;

// Reads back the item pointer that ShowTab stored in the tab's lParam. A negative index or a
// failed query gives null, so the -1 of "no tab" may be passed in.
PKSCCONTAINERITEM TabItem(HWND tab, int index) {
    TCITEMA entry{};
    entry.mask = TCIF_PARAM;
    if (index < 0 || !SendMessageA(tab, TCM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&entry))) {
        return nullptr;
    }
    return reinterpret_cast<PKSCCONTAINERITEM>(entry.lParam);
}

// Compares item pointers, not texts, so two tabs with the same name stay distinct.
int TabIndexOf(HWND tab, const KSCCONTAINERITEM* item) {
    const int count = TabCtrl_GetItemCount(tab);
    for (int index = 0; index < count; ++index) {
        if (TabItem(tab, index) == item) {
            return index;
        }
    }
    return -1;
}

// Text, image and item of tab `index` (a new tab at the end when `insert`).
void ShowTab(HWND tab, TabData& data, int index, PKSCCONTAINERITEM item, bool insert) {
    char text[kTabNameBuffer];
    ItemText(item, 0, text, kTabNameBuffer);
    TCITEMA entry{};
    entry.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
    entry.pszText = text;
    // The icon goes into the image list first, because the tab refers to it by the index that
    // Append returns.
    entry.iImage = data.images.Append(ItemWindowIcon(item, ICON_SMALL));
    entry.lParam = reinterpret_cast<LPARAM>(item);
    SendMessageA(tab, insert ? TCM_INSERTITEMA : TCM_SETITEMA, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&entry));
}

// The tabs as FollowRows sees them.
struct Tabs {
    using Position = int;
    // Equals both the miss value of TabIndexOf and the initial value of TabData::current, so the
    // index >= 0 tests in Replace cover all of them.
    static constexpr int kNone = -1;
    HWND tab;
    TabData& data;

    // FollowRows also calls this on attachment and detachment, so the tabs of an earlier container
    // do not mix with those of the next.
    void Clear(const KSCCONTAINERNOTIFY&) { TabCtrl_DeleteAllItems(tab); }
    void Insert(const KSCCONTAINERNOTIFY& n) { ShowTab(tab, data, TabCtrl_GetItemCount(tab), n.item, true); }
    int Find(const KSCCONTAINERNOTIFY&, const KSCCONTAINERITEM* item) { return TabIndexOf(tab, item); }
    // The index was found when the old item was announced. With a new item the tab is rewritten in
    // place; with a null one it is deleted. At -1 nothing happens.
    void Replace(const KSCCONTAINERNOTIFY& n, int index) {
        if (index >= 0 && n.item != nullptr) {
            ShowTab(tab, data, index, n.item, false);
        } else if (index >= 0) {
            TabCtrl_DeleteItem(tab, index);
        }
    }
    void Select(const KSCCONTAINERNOTIFY&, const KSCCONTAINERITEM* item) {
        if (const int index = TabIndexOf(tab, item); index >= 0) {
            // TCM_SETCURSEL sends no TCN_SELCHANGE, so a selection made by the container does not
            // come back as one made by the user.
            TabCtrl_SetCurSel(tab, index);
        }
    }
    void Focus(const KSCCONTAINERNOTIFY&, const KSCCONTAINERITEM*) {}
};

// The wrapper lasts for one notification, whereas data.current is passed by reference and carries
// the found index from the "old" notification to the "new" one.
void FollowTabs(HWND tab, TabData& data, const KSCCONTAINERNOTIFY& n) {
    Tabs tabs{tab, data};
    FollowRows(tabs, data.current, n);
}

// ViewProc calls this before it deletes the record, while data.images still exists, so the control
// lets go of the list first.
void ReleaseTabs(HWND tab) { TabCtrl_SetImageList(tab, nullptr); }

constexpr WNDPROC kTabProc = ViewProc<TabData, kTabProperty, FollowTabs, ReleaseTabs>;

}  // namespace

void CreateContainerTab(HWND tab) {
    // MakeView answers null for a window that already is a view, so a repeated call leaves its
    // image list alone.
    if (TabData* data = MakeView<TabData>(tab, kTabProperty, kTabProc)) {
        TabCtrl_SetImageList(tab, data->images.get());
    }
}

bool IsContainerTabSelected(HWND tab, UINT message, LPARAM l, ItemHit hit) {
    if (message != WM_NOTIFY || l == 0) {
        return false;
    }
    const auto* header = reinterpret_cast<const NMHDR*>(l);
    if (header->code != static_cast<UINT>(TCN_SELCHANGE)) {
        return false;
    }
    // TCN_SELCHANGE arrives after the change, so this is the newly chosen tab.
    const int index = TabCtrl_GetCurSel(header->hwndFrom);
    const TabData* data = TabOf(tab);
    return index >= 0 && data != nullptr && ReportHit(data->links.last(), TabItem(header->hwndFrom, index), hit);
}

}  // namespace ks::gui
