// What the pages share: list-view columns from the string table, rows of
// texts, the selected rows; the wait cursor and the page procedures' guard.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "lib/base/entryguard.h"

namespace ks::defwiz {

void AddColumn(HWND list, int column, UINT text_id, int width);
std::string ItemText(HWND list, int item, int column);
// Sets the text of column `column` of row `item`.
void SetItemText(HWND list, int item, int column, const std::string& text);
// Appends a row with its first column's text, image and parameter; its
// index.
int AppendRow(HWND list, const std::string& text, int image, LPARAM parameter);
LPARAM RowParameter(HWND list, int item);
std::vector<int> SelectedRows(HWND list);
// Only `item` selected and focused, scrolled into view.
void SelectOnly(HWND list, int item);

// The wait cursor for as long as it lives.
class WaitCursor {
  public:
    WaitCursor() : previous_(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(previous_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

  private:
    HCURSOR previous_;
};

// A dialog procedure whose body may throw: what escapes ends as "not
// handled" instead of crossing into the window system.
template <typename Body>
INT_PTR GuardPage(Body&& body) {
    return ks::GuardEntry(INT_PTR{0}, body);
}

}  // namespace ks::defwiz
