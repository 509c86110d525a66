// The property grid's drawing objects, geometry and notifications.
#include "lib/gui/propertygrid/gridrecord.h"

#include <algorithm>

namespace ks::gui {

namespace {

// The stock font serves as a template for a new font and is itself unchanged. A positive lfHeight
// asks for a cell height, not a character height.
GdiObject<HFONT> GridFont(LONG weight) {
    LOGFONTA font{};
    GetObjectA(GetStockObject(ANSI_VAR_FONT), sizeof font, &font);
    font.lfHeight = 10;
    font.lfWeight = weight;
    return GdiObject<HFONT>(CreateFontIndirectA(&font));
}

GdiObject<HPEN> SystemPen(int colour) { return GdiObject<HPEN>(CreatePen(PS_SOLID, 1, GetSysColor(colour))); }

}  // namespace

// The pointer is the last argument of CreateWindowExA, as MakeStrip passes `&grid`. Messages sent
// before WM_CREATE find no record yet, so the window procedures test for null.
void KeepCreateParam(HWND window, LPARAM create) {
    SetWindowLongPtrA(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<const CREATESTRUCTA*>(create)->lpCreateParams));
}

// Replacing a handle deletes the former object, so none of these may be selected into a device
// context at that moment.
void MakeColourObjects(GridRecord& grid) {
    grid.text_brush.reset(CreateSolidBrush(GetSysColor(COLOR_WINDOWTEXT)));
    grid.text_pen = SystemPen(COLOR_WINDOWTEXT);
    grid.menu_pen = SystemPen(COLOR_MENU);
}

void MakeDrawingObjects(GridRecord& grid, HINSTANCE instance) {
    grid.bold = GridFont(FW_BOLD);
    grid.normal = GridFont(FW_NORMAL);
    MakeColourObjects(grid);
    grid.caption_pen = SystemPen(COLOR_CAPTIONTEXT);
    grid.shadow_pen = SystemPen(COLOR_BTNSHADOW);
    for (int i = 0; i < 2; ++i) {
        // Without LR_SHARED the loaded icon belongs to the caller, which fits GdiDeleter
        // destroying it.
        grid.buttons[i].icon.reset(static_cast<HICON>(
            LoadImageA(instance, MAKEINTRESOURCEA(kGridStripIcons[i]), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR)));
    }
}

// The earlier font is put back, so measuring does not disturb what the painter has selected.
// Category and property rows share this height: a text height of 13 gives rows of 17.
int MeasureRowHeight(const GridRecord& grid, HDC dc) {
    HGDIOBJ before = SelectObject(dc, grid.bold.get());
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, before);
    return metrics.tmHeight + 4;
}

int RowTop(const GridRecord& grid, int row) { return (row - 1) * grid.row_height + grid.offset; }

// Before the first measurement the height is 0; answering row 0, which is no row, avoids a
// division by zero. A point below the last row gives a number past the count, so callers check it
// with Row.
int RowAt(const GridRecord& grid, int y) {
    return grid.row_height <= 0 ? 0 : (y - 1 - grid.offset) / grid.row_height + 1;
}

RECT RowRect(const GridRecord& grid, int row) {
    const int top = RowTop(grid, row);
    return RECT{0, top, ViewWidth(grid), top + grid.row_height};
}

RECT ExpandBox(const GridRecord& grid, int row) {
    // Centres the 9 pixel box in the row: for a height of 17, 17 / 2 - 4 is 4, which leaves 4
    // pixels above and 4 below.
    const int top = RowTop(grid, row) + grid.row_height / 2 - 4;
    return RECT{2, top, 11, top + 9};
}

int ViewWidth(const GridRecord& grid) {
    RECT client{};
    GetClientRect(grid.view, &client);
    return client.right;
}

int ViewHeight(const GridRecord& grid) {
    RECT client{};
    GetClientRect(grid.view, &client);
    return client.bottom;
}

int KeptNameWidth(const GridRecord& grid, int wanted) {
    // The lower bound is applied last and so wins in a narrow view: a view of 40 would allow 20,
    // but the result is 34. In a view of 200 a wish for 250 becomes 180.
    return std::max(kGridMinNameWidth, std::min(wanted, ViewWidth(grid) - kGridRightReserve));
}

int KeptOffset(const GridRecord& grid, int offset) {
    const int total = grid.model.RowCount() * grid.row_height;
    // With 340 pixels of rows in a view of 200 the offset stays within -140 and 0. If the rows are
    // shorter than the view the inner bound turns positive, and the outer min brings it back to 0.
    return std::min(0, std::max(offset, -(total - ViewHeight(grid))));
}

// A row number without a row does nothing, which lets MakeCurrent pass 0 when there was no current
// row.
void RedrawRow(const GridRecord& grid, int row) {
    if (grid.model.Row(row) != nullptr) {
        const RECT rect = RowRect(grid, row);
        InvalidateRect(grid.view, &rect, TRUE);
    }
}

void PlaceSlider(const GridRecord& grid) {
    MoveWindow(grid.slider, grid.name_width + kGridMargin, 0, 2, ViewHeight(grid), TRUE);
}

void ScrollIntoView(GridRecord& grid, int row) {
    const int top = (row - 1) * grid.row_height;
    if (top + grid.offset < 0) {
        grid.offset = -top;
        InvalidateRect(grid.view, nullptr, TRUE);
    } else if (top + grid.row_height + grid.offset > ViewHeight(grid)) {
        // Puts the row's bottom edge on the view's. Row 13 at height 17 has its top at 204, so a
        // view of 200 needs the offset 200 - 204 - 17 = -21.
        grid.offset = ViewHeight(grid) - top - grid.row_height;
        InvalidateRect(grid.view, nullptr, TRUE);
    }
}

// `row` is stored unchecked, so callers make sure it exists. Invalidating merely queues a paint,
// so the old row is later drawn with the new `current` and loses its highlight.
void MakeCurrent(GridRecord& grid, int row) {
    RedrawRow(grid, grid.current);
    grid.current = row;
    RedrawRow(grid, row);
    ScrollIntoView(grid, row);
}

void ToggleCategory(GridRecord& grid, int row) {
    if (Category* category = grid.model.CategoryAt(row)) {
        category->expanded = !category->expanded;
        // The model's row list still reflects the old state until it is rebuilt, and painting and
        // hit testing both read that list.
        grid.model.Rebuild();
        InvalidateRect(grid.view, nullptr, TRUE);
    }
}

// The record lives on the stack for the length of the call, so the parent must copy what it wants
// to keep.
LRESULT NotifyParent(const GridRecord& grid, UINT code, INT_PTR value) {
    KSCPROPERTYNOTIFY record{};
    record.header.hwndFrom = grid.control;
    record.header.idFrom = static_cast<UINT_PTR>(grid.id);
    record.header.code = code;
    record.value = value;
    return SendMessageA(GetParent(grid.control), WM_NOTIFY, static_cast<WPARAM>(grid.id),
                        reinterpret_cast<LPARAM>(&record));
}

void BeginEdit(GridRecord& grid) {
    if (grid.model.PropertyAt(grid.current) != nullptr) {
        // Set before the notification, because the parent may open its editor and take the focus
        // while SendMessageA is still running. The value sent is the row number, whereas EndEdit
        // sends the property's position.
        grid.editing = true;
        NotifyParent(grid, kGridBeginEdit, grid.current);
    }
}

// `editing` stays set here, so another call before it is cleared notifies the parent again.
void EndEdit(GridRecord& grid) {
    if (!grid.editing) {
        return;
    }
    if (const Property* property = grid.model.PropertyAt(grid.current)) {
        NotifyParent(grid, kGridEndEdit, property->position);
    }
}

}  // namespace ks::gui
