// Reading and writing the rows of a list view: a column's text in full
// (never cut at a buffer's size), a row's parameter, the selected rows, a
// column added and a row appended; rows of database objects whose first
// column is a schema or the stand-in for none.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

namespace ks::gui {

void InsertListViewColumn(HWND list, int column, const std::string& heading, int width,
                          int format = LVCFMT_LEFT);
// Makes each of the first `columns` columns as wide as its widest value
// and its heading; where the list is too narrow for all that, the values
// stay whole and what room is left goes to the headings, first to last.
void FitListViewColumns(HWND list, int columns);
// Appends a row and gives its position; `image` -1 for none.
int AppendListViewRow(HWND list, const std::string& text, LPARAM parameter, int image = -1);
std::string ListViewItemText(HWND list, int item, int column);
void SetListViewItemText(HWND list, int item, int column, const std::string& text);
LPARAM ListViewItemParameter(HWND list, int item);
// The selected rows, top to bottom.
std::vector<int> SelectedListViewRows(HWND list);

// Appends an object's row: `names` its schema (empty for none, shown as
// `none`) and its other names, one a column.
void AppendObjectRow(HWND list, const std::vector<std::string>& names, const std::string& none);
// The names of the selected object rows, the first `columns` columns of
// each; the schema empty where the row has none.
std::vector<std::vector<std::string>> SelectedObjectRows(HWND list, int columns);

}  // namespace ks::gui
