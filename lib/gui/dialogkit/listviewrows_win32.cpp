// The rows of a list view read and written: columns, texts in full, parameters, selected rows.
#include "lib/gui/dialogkit/listviewrows.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

namespace ks::gui {

namespace {

// The parameter of an object's row that has a schema of its own.
constexpr LPARAM kHasSchema = 1;

}  // namespace

void InsertListViewColumn(HWND list, int column, const std::string& heading, int width,
                          int format) {
    // The structure wants a pointer to writable text, hence the copy.
    std::string text = heading;
    LVCOLUMNA c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM | LVCF_FMT;
    c.fmt = format;
    c.pszText = text.data();
    c.cx = width;
    c.iSubItem = column;
    SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(column),
                 reinterpret_cast<LPARAM>(&c));
}

// Works in two passes: the first measures each column's values and heading, the second sets the
// widths. With values of 80 and 60 and headings of 100 and 90, 190 are needed. A list 200 wide
// gives 100 and 90; one 170 wide has 30 left beyond the values, so the first heading gets its 20
// and the second the last 10, making 100 and 70.
void FitListViewColumns(HWND list, int columns) {
    // The list's own room around a text: its texts are drawn inset.
    constexpr LRESULT kTextMargin = 16;
    // A negative count is taken as 0, which would otherwise turn into a huge size.
    std::vector<LRESULT> items(static_cast<std::size_t>(std::max(columns, 0)));
    std::vector<LRESULT> headings(items.size());
    LRESULT needed = 0;
    for (std::size_t column = 0; column < items.size(); ++column) {
        // The list sizes the column to its widest value itself; the next call reads that width
        // back.
        SendMessageA(list, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(LVSCW_AUTOSIZE, 0));
        items[column] = SendMessageA(list, LVM_GETCOLUMNWIDTH, column, 0);
        char heading[256] = {};
        LVCOLUMNA c{};
        c.mask = LVCF_TEXT;
        c.pszText = heading;
        c.cchTextMax = sizeof heading;
        SendMessageA(list, LVM_GETCOLUMNA, column, reinterpret_cast<LPARAM>(&c));
        headings[column] =
            SendMessageA(list, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(heading)) + kTextMargin;
        needed += std::max(items[column], headings[column]);
    }
    // Headings whole too where the list has the room; where it has not, the
    // values stay whole and the room left goes to the headings in order.
    RECT client{};
    GetClientRect(list, &client);
    LRESULT room = client.right - client.left;
    for (const LRESULT width : items) {
        room -= width;
    }
    for (std::size_t column = 0; column < items.size(); ++column) {
        LRESULT width = std::max(items[column], headings[column]);
        if (needed > client.right - client.left) {
            // Where the values alone are wider than the list, room is negative; it is raised to 0
            // because std::clamp needs an upper bound no lower than the lower one.
            const LRESULT more = std::clamp(headings[column] - items[column], LRESULT{0},
                                            std::max(room, LRESULT{0}));
            width = items[column] + more;
            room -= more;
        }
        SendMessageA(list, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(width, 0));
    }
}

int AppendListViewRow(HWND list, const std::string& text, LPARAM parameter, int image) {
    std::string label = text;
    LVITEMA i{};
    // With an image of -1 the image bit stays out of the mask and the list ignores the field.
    i.mask = LVIF_TEXT | LVIF_PARAM | (image >= 0 ? LVIF_IMAGE : 0);
    i.iItem = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    i.pszText = label.data();
    i.lParam = parameter;
    i.iImage = image;
    // The list answers with the position it really used, which in a sorting list need not be the
    // last, or -1 on failure. Further columns must be set on that position.
    return static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&i)));
}

std::string ListViewItemText(HWND list, int item, int column) {
    // The list copies at most the buffer less its terminator: a text that
    // fills it may be longer, so it is read again into a larger one.
    std::string text(256, '\0');
    for (;;) {
        LVITEMA i{};
        i.iSubItem = column;
        i.pszText = text.data();
        i.cchTextMax = static_cast<int>(text.size());
        const auto length = static_cast<std::size_t>(SendMessageA(
            list, LVM_GETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&i)));
        // A text of 300 characters first answers 255, which fills the 256 buffer, so it is read
        // again with 1024. Growth ends at 1048576; a text longer than that is cut.
        if (length + 1 < text.size() || text.size() >= (1U << 20)) {
            text.resize(std::min(length, text.size()));
            return text;
        }
        text.assign(text.size() * 4, '\0');
    }
}

void SetListViewItemText(HWND list, int item, int column, const std::string& text) {
    std::string copy = text;
    LVITEMA i{};
    i.iSubItem = column;
    i.pszText = copy.data();
    SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&i));
}

// A row that cannot be read answers 0, since the structure starts out zeroed.
LPARAM ListViewItemParameter(HWND list, int item) {
    LVITEMA i{};
    i.mask = LVIF_PARAM;
    i.iItem = item;
    SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&i));
    return i.lParam;
}

std::vector<int> SelectedListViewRows(HWND list) {
    std::vector<int> rows;
    // The search begins after the row given, so -1 includes the first row; the list answers -1
    // when no selected row follows.
    for (int item = -1;
         (item = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(item),
                                               LVNI_SELECTED))) >= 0;) {
        rows.push_back(item);
    }
    return rows;
}

void AppendObjectRow(HWND list, const std::vector<std::string>& names, const std::string& none) {
    if (names.empty()) {
        return;
    }
    const bool schema = !names[0].empty();
    // Whether there is a schema is kept in the row's parameter, not read from the text, so a
    // schema that is spelled like `none` still counts as one.
    const int row = AppendListViewRow(list, schema ? names[0] : none, schema ? kHasSchema : 0);
    for (std::size_t column = 1; column < names.size(); ++column) {
        SetListViewItemText(list, row, static_cast<int>(column), names[column]);
    }
}

std::vector<std::vector<std::string>> SelectedObjectRows(HWND list, int columns) {
    std::vector<std::vector<std::string>> rows;
    for (const int row : SelectedListViewRows(list)) {
        std::vector<std::string> names;
        for (int column = 0; column < columns; ++column) {
            // Rows for this function must come from AppendObjectRow: with another parameter than
            // kHasSchema the first column reads as empty. The names "" and "T" are shown as `none`
            // and "T" and come back as "" and "T".
            const bool none = column == 0 && ListViewItemParameter(list, row) != kHasSchema;
            names.push_back(none ? std::string() : ListViewItemText(list, row, column));
        }
        rows.push_back(std::move(names));
    }
    return rows;
}

}  // namespace ks::gui
