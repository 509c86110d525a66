// Menu helpers: a source menu's first pop-up appended (shared, not copied)
// behind a separator, radio checks, and the view-mode menu of list views.
#pragma once

#include <windows.h>

namespace ks::gui {

// The view-mode commands of menu 7002.
enum ViewCommand : UINT { kViewLargeIcons = 7100, kViewSmallIcons, kViewList, kViewDetails };

bool AppendSubMenu(HMENU menu, HMENU source);
void CheckMenuRadioItem(HMENU menu, UINT id, bool checked);
// Shows `menu`'s first pop-up at `point` with the list view's present view
// checked; a view command switches the list view and answers -1, any other
// command is answered as it is (0 when nothing was chosen); -1 at once when
// the menu is already up.
int ListViewContextMenu(HWND list, HMENU menu, POINT point);

}  // namespace ks::gui
