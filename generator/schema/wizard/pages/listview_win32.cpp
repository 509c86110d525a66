/*
 * Wraps the list-view messages the wizard needs in functions that take and return strings, row
 * indexes and parameters. Each one talks to the control by SendMessage and keeps no state, so the
 * control alone holds the rows. Texts go in through writable local copies, because the structures
 * take a non-const pointer.
 */
#include "generator/schema/wizard/pages/listview_win32.h"

#include <commctrl.h>

#include <array>

#include "generator/schema/wizard/wizard.h"

namespace ks::defwiz {

void AddColumn(HWND list, int column, UINT text_id, int width) {
    std::string text = LoadText(text_id);
    LVCOLUMNA c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    c.pszText = text.data();
    c.cx = width;
    c.iSubItem = column;
    SendMessageA(list, LVM_INSERTCOLUMNA, column, reinterpret_cast<LPARAM>(&c));
}

std::string ItemText(HWND list, int item, int column) {
    std::array<char, 1024> text{};
    LVITEMA i{};
    i.iSubItem = column;
    i.pszText = text.data();
    i.cchTextMax = static_cast<int>(text.size());
    SendMessageA(list, LVM_GETITEMTEXTA, item, reinterpret_cast<LPARAM>(&i));
    // Text is cut at 1023 characters, the buffer less its terminator.
    return text.data();
}

void SetItemText(HWND list, int item, int column, const std::string& text) {
    std::string copy = text;
    LVITEMA i{};
    i.iSubItem = column;
    i.pszText = copy.data();
    SendMessageA(list, LVM_SETITEMTEXTA, item, reinterpret_cast<LPARAM>(&i));
}

int AppendRow(HWND list, const std::string& text, int image, LPARAM parameter) {
    std::string copy = text;
    LVITEMA i{};
    // A negative image means none: the mask then leaves iImage out.
    i.mask = LVIF_TEXT | LVIF_PARAM | (image >= 0 ? LVIF_IMAGE : 0);
    i.iItem = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    i.pszText = copy.data();
    i.iImage = image;
    i.lParam = parameter;
    return static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&i)));
}

LPARAM RowParameter(HWND list, int item) {
    LVITEMA i{};
    i.mask = LVIF_PARAM;
    i.iItem = item;
    SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&i));
    return i.lParam;
}

std::vector<int> SelectedRows(HWND list) {
    std::vector<int> rows;
    // The search starts before the first row at -1 and goes on from each hit, so the indexes come
    // in ascending order; -1 ends it.
    for (int item = -1;
         (item = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, item, LVNI_SELECTED))) >= 0;) {
        rows.push_back(item);
    }
    return rows;
}

void SelectOnly(HWND list, int item) {
    // Index -1 addresses all rows, so the old selection and focus go before the new ones are set.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(list, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list, item, FALSE);
}

}  // namespace ks::defwiz
