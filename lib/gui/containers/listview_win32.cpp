// The list view of containers, in the property "KSCContainerListData".
#include <commctrl.h>

#include "lib/gui/containers/iconlist.h"
#include "lib/gui/containers/viewlink.h"
#include "lib/gui/containers/views.h"

namespace ks::gui {

namespace {

// Keeps a list control's rows in step with a container: container notifications reach FollowList,
// and ListRows turns them into row changes. Each row carries its item's address as lParam, which
// RowOf searches for and RowItem reads back. The IsContainerList functions work in the other
// direction, from the control's WM_NOTIFY messages to the item concerned, and report it through
// CheckListItem. The record in the window property owns both image lists, so ReleaseList must take
// them from the control before the record goes.
constexpr char kListProperty[] = "KSCContainerListData";
constexpr int kListNameBuffer = 255;
constexpr int kSubItemBuffer = 1025;  // 1024 characters and the end

struct ListData {
    IconList large{32};
    IconList small{16};
    int current = -1;  // the row of the item being replaced
    ViewLinks links;
};

ListData* ListOf(HWND list) { return ViewDataOf<ListData>(list, kListProperty); }

int RowImage(ListData& data, const KSCCONTAINERITEM* item) {
    data.large.Append(ItemIcon(item, ICON_BIG, kIconNormal, 32));
    return data.small.Append(ItemIcon(item, ICON_SMALL, kIconNormal, 16));
}

// Searches by address because a row number cannot be derived from the container's index: replacing
// an item by null deletes its row, while the container keeps the place. Answers -1 for an item
// that is not shown.
int RowOf(HWND list, const KSCCONTAINERITEM* item) {
    const int count = ListView_GetItemCount(list);
    for (int row = 0; row < count; ++row) {
        LVITEMA entry{};
        entry.mask = LVIF_PARAM;
        entry.iItem = row;
        if (SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&entry)) &&
            entry.lParam == reinterpret_cast<LPARAM>(item)) {
            return row;
        }
    }
    return -1;
}

// Walks the columns until the control has no further one. With three columns and an item that
// supplies 0 and 2, column 0 is set, 1 is emptied, 2 is set, and the query for 3 ends the loop.
// Column 0 is left alone when not supplied, since ShowItem has already put the item's text there,
// perhaps from WM_GETTEXT.
void SetSubItems(HWND list, int row, const KSCCONTAINERITEM* item) {
    char text[kSubItemBuffer];
    for (int column = 0;; ++column) {
        LVCOLUMNA info{};
        info.mask = LVCF_SUBITEM;
        if (!SendMessageA(list, LVM_GETCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info))) {
            return;
        }
        text[0] = '\0';
        KSCITEMTEXTREQUEST request{*item, text, kSubItemBuffer - 1};
        const bool supplied = SendMessageA(item->window, kItemText, static_cast<WPARAM>(info.iSubItem),
                                           reinterpret_cast<LPARAM>(&request)) != 0;
        // A column the item does not supply is emptied: a replaced row keeps
        // nothing of the item before.
        if (supplied || column > 0) {
            // A supplied text is cut at 1024 characters; for one not supplied the first character
            // is cleared, which also drops anything the item window wrote without claiming it.
            text[supplied ? kSubItemBuffer - 1 : 0] = '\0';
            LVITEMA entry{};
            entry.iSubItem = column;
            entry.pszText = text;
            SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&entry));
        }
    }
}

// Text, image and item of `row` (inserted at the end when `insert`).
void ShowItem(HWND list, ListData& data, int row, PKSCCONTAINERITEM item, bool insert) {
    char text[kListNameBuffer];
    ItemText(item, 0, text, kListNameBuffer);
    LVITEMA entry{};
    entry.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | (insert ? LVIF_DI_SETITEM : 0);
    entry.iItem = row;
    entry.pszText = text;
    entry.iImage = RowImage(data, item);
    entry.lParam = reinterpret_cast<LPARAM>(item);
    if (insert) {
        // A sorting list may put the row elsewhere than asked, so the sub-items go to the row the
        // control answers. A failed insertion answers -1 and gets none.
        row = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&entry)));
    } else if (!SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&entry))) {
        row = -1;
    }
    if (row >= 0) {
        SetSubItems(list, row, item);
    }
}

// The list's rows as FollowRows sees them.
struct ListRows {
    using Position = int;
    // The same value RowOf answers for an item without a row.
    static constexpr int kNone = -1;
    HWND list;
    ListData& data;

    void Clear(const KSCCONTAINERNOTIFY&) { ListView_DeleteAllItems(list); }
    // Adding at the end keeps the container's order, because containers grow only at their end and
    // replay items in order to a new view.
    void Insert(const KSCCONTAINERNOTIFY& n) { ShowItem(list, data, ListView_GetItemCount(list), n.item, true); }
    int Find(const KSCCONTAINERNOTIFY&, const KSCCONTAINERITEM* item) { return RowOf(list, item); }
    // A found row is overwritten by the new item, or deleted when that item is null; without a row
    // nothing happens.
    void Replace(const KSCCONTAINERNOTIFY& n, int row) {
        if (row >= 0 && n.item != nullptr) {
            ShowItem(list, data, row, n.item, false);
        } else if (row >= 0) {
            ListView_DeleteItem(list, row);
            InvalidateRect(list, nullptr, TRUE);
        }
    }
    void Select(const KSCCONTAINERNOTIFY&, const KSCCONTAINERITEM* item) {
        const int row = RowOf(list, item);
        if (row < 0) {
            return;
        }
        ListView_EnsureVisible(list, row, FALSE);
        if ((ListView_GetItemState(list, row, LVIS_SELECTED) & LVIS_SELECTED) == 0) {
            ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
        }
    }
    // Focusing only selects and scrolls here; the keyboard focus is not moved.
    void Focus(const KSCCONTAINERNOTIFY& n, const KSCCONTAINERITEM* item) { Select(n, item); }
};

// ListRows lives for one notification only. The row remembered between the old and the new half of
// a replacement has to be in `data.current`, which lasts as long as the view.
void FollowList(HWND list, ListData& data, const KSCCONTAINERNOTIFY& n) {
    ListRows rows{list, data};
    FollowRows(rows, data.current, n);
}

void ReleaseList(HWND list) {
    // A list control without LVS_SHAREIMAGELISTS destroys the image lists it still holds when it
    // is destroyed, and the destructor of IconList would then destroy them again.
    ListView_SetImageList(list, nullptr, LVSIL_NORMAL);  // ours, destroyed with the record
    ListView_SetImageList(list, nullptr, LVSIL_SMALL);
}

// The property name is a named array because a string literal cannot be a template argument.
constexpr WNDPROC kListProc = ViewProc<ListData, kListProperty, FollowList, ReleaseList>;

// Negative rows are accepted and give null, so callers can pass on a missed hit test or an empty
// selection unchecked.
PKSCCONTAINERITEM RowItem(HWND control, int row) {
    LVITEMA entry{};
    entry.mask = LVIF_PARAM;
    entry.iItem = row;
    if (row < 0 || !SendMessageA(control, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&entry))) {
        return nullptr;
    }
    return reinterpret_cast<PKSCCONTAINERITEM>(entry.lParam);
}

// The common end of the tests: the item must be in the attached container.
bool CheckListItem(HWND list, PKSCCONTAINERITEM item, ItemHit hit) {
    const ListData* data = ListOf(list);
    return data != nullptr && ReportHit(data->links.last(), item, hit);
}

const NMHDR* ListNotifyHeader(UINT message, LPARAM l) {
    return message == WM_NOTIFY && l != 0 ? reinterpret_cast<const NMHDR*>(l) : nullptr;
}

// Starting at -1 makes the search include row 0; the answer is -1 when nothing is selected.
int FirstSelected(HWND control) {
    return static_cast<int>(SendMessageA(control, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

}  // namespace

void CreateContainerList(HWND list) {
    if (ListData* data = MakeView<ListData>(list, kListProperty, kListProc)) {
        ListView_SetImageList(list, data->large.get(), LVSIL_NORMAL);
        ListView_SetImageList(list, data->small.get(), LVSIL_SMALL);
    }
}

int ContainerListRow(HWND list, const KSCCONTAINERITEM* item) { return list == nullptr ? -1 : RowOf(list, item); }

bool IsContainerListClicked(HWND list, UINT message, LPARAM l, ItemHit hit, int* column) {
    const NMHDR* header = ListNotifyHeader(message, l);
    if (header == nullptr || header->code != static_cast<UINT>(NM_CLICK)) {
        return false;
    }
    LVHITTESTINFO test{};
    GetCursorPos(&test.pt);
    ScreenToClient(list, &test.pt);
    // The sub-item test is used because it also fills in the column. It answers below 0 when the
    // cursor is beside the rows.
    if (SendMessageA(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&test)) < 0) {
        return false;
    }
    if (!CheckListItem(list, RowItem(header->hwndFrom, test.iItem), hit)) {
        return false;
    }
    // The column is optional and is written only for a confirmed hit.
    if (column != nullptr) {
        *column = test.iSubItem;
    }
    return true;
}

bool IsContainerListFocused(HWND list, UINT message, LPARAM l, ItemHit hit) {
    const NMHDR* header = ListNotifyHeader(message, l);
    if (header == nullptr) {
        return false;
    }
    if (header->code == static_cast<UINT>(LVN_ITEMCHANGED)) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(l);
        // Only the step from unfocused to focused counts. Old state 0 with new LVIS_FOCUSED |
        // LVIS_SELECTED passes; a focused row that merely becomes selected, or one losing the
        // focus, does not.
        if ((change->uOldState & LVIS_FOCUSED) != 0 || (change->uNewState & LVIS_FOCUSED) == 0) {
            return false;
        }
        return CheckListItem(list, RowItem(header->hwndFrom, change->iItem), hit);
    }
    // Clicking a row that already has the focus changes no focus state, so the click itself is
    // taken as well, with the first selected row as its item.
    if (header->code == static_cast<UINT>(NM_CLICK)) {
        return CheckListItem(list, RowItem(header->hwndFrom, FirstSelected(header->hwndFrom)), hit);
    }
    return false;
}

bool IsContainerListSelected(HWND list, UINT message, LPARAM l, ItemHit hit) {
    const NMHDR* header = ListNotifyHeader(message, l);
    if (header == nullptr || header->code != static_cast<UINT>(NM_DBLCLK)) {
        return false;
    }
    // The item comes from the selection, not from the cursor, so a double click that leaves no row
    // selected yields a null item.
    return CheckListItem(list, RowItem(header->hwndFrom, FirstSelected(header->hwndFrom)), hit);
}

}  // namespace ks::gui
