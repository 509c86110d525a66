// What the pages share: list-view columns from the string table, a row
// chosen alone; the wait cursor and the page procedures' guard.
#pragma once

#include <windows.h>

#include "lib/base/platform/entryguard.h"
#include "lib/gui/dialogkit/waitcursor.h"

namespace ks::defwiz {

// A column headed by the program's text `text_id`.
void AddColumn(HWND list, int column, UINT text_id, int width);
// Only `item` selected and focused, scrolled into view.
void SelectOnly(HWND list, int item);

using gui::WaitCursor;

// A dialog procedure whose body may throw: what escapes ends as "not
// handled" instead of crossing into the window system.
template <typename Body>
INT_PTR GuardPage(Body&& body) {
    return ks::GuardEntry(INT_PTR{0}, body);
}

}  // namespace ks::defwiz
