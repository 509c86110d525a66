// List-view helpers of drag operations: scrolling when the cursor is above
// or below the items, clearing the selection, selecting the item under the
// cursor.
#pragma once

#include <windows.h>

namespace ks::gui {

LRESULT ListViewDragScroll(HWND list);
void ListViewClearSelection(HWND list);
void ListViewDragSelect(HWND list);

}  // namespace ks::gui
