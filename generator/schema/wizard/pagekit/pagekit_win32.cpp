#include "generator/schema/wizard/pagekit/listview_win32.h"

#include <commctrl.h>

#include "generator/schema/wizard/wizard.h"
#include "lib/gui/dialogkit/listviewrows.h"

namespace ks::defwiz {

void AddColumn(HWND list, int column, UINT text_id, int width) {
    gui::InsertListViewColumn(list, column, LoadText(text_id), width);
}

void SelectOnly(HWND list, int item) {
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(list, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list, item, FALSE);
}

}  // namespace ks::defwiz
