// The property grid's view: mouse, keys and scrolling over its rows.
#include <algorithm>
#include <cstdlib>

#include "lib/base/platform/entryguard.h"
#include "lib/gui/propertygrid/gridrecord.h"
#include "lib/gui/window/windowclasses.h"

namespace ks::gui {

namespace {

// A click selects the row first. Then a category reacts only in its expand box, and a property
// only in its value cell, where an edit begins.
void Click(GridRecord& grid, int x, int y) {
    SetFocus(grid.control);
    const int row = RowAt(grid, y);
    if (grid.model.Row(row) == nullptr) {
        return;
    }
    MakeCurrent(grid, row);
    const RECT box = ExpandBox(grid, row);
    const POINT at{x, y};
    if (grid.model.CategoryAt(row) != nullptr) {
        if (PtInRect(&box, at)) {
            ToggleCategory(grid, row);
        }
    } else if (x >= grid.name_width + kGridMargin + 1) {
        NotifyParent(grid, static_cast<UINT>(NM_CLICK), grid.model.PropertyAt(row)->position);
        BeginEdit(grid);
    }
}

void Scroll(GridRecord& grid, WPARAM request) {
    EndEdit(grid);  // the edit stays pending until the grid has the focus again
    // A page is a whole number of rows, so paging does not shift the rows' alignment: a view of
    // 200 with rows of 17 moves by 11 rows, 187 pixels. A height of 0, before the first paint,
    // would divide by zero.
    const int page = grid.row_height <= 0 ? 0 : ViewHeight(grid) / grid.row_height * grid.row_height;
    int offset = grid.offset;
    switch (LOWORD(request)) {
    case SB_LINEUP:
        offset += grid.row_height;
        break;
    case SB_LINEDOWN:
        offset -= grid.row_height;
        break;
    case SB_PAGEUP:
        offset += page;
        break;
    case SB_PAGEDOWN:
        offset -= page;
        break;
    case SB_THUMBTRACK:
        // The thumb position counts down from the top of the rows, while the offset is 0 or
        // negative, hence the sign.
        offset = -static_cast<int>(HIWORD(request));
        break;
    default:
        return;
    }
    // Neither above the first row nor past the last.
    grid.offset = KeptOffset(grid, offset);
    InvalidateRect(grid.view, nullptr, TRUE);
}

void MoveCurrent(GridRecord& grid, int step) {
    const int count = grid.model.RowCount();
    int row = grid.current;
    if (row < 1) {
        // With no current row, Up starts just past the end and lands on the last row, and Down
        // starts at 0 and lands on row 1. In an empty grid both results fail the range test, so
        // nothing becomes current.
        row = step < 0 ? count + 1 : 0;
    }
    row += step;
    if (row >= 1 && row <= count) {
        MakeCurrent(grid, row);
    }
}

// Shared by Ctrl with the arrow keys and by dragging the slider. The slider is a separate window,
// so it must be placed again whenever the name width changes.
void MoveBoundary(GridRecord& grid, int step) {
    grid.name_width = KeptNameWidth(grid, grid.name_width + step);
    InvalidateRect(grid.view, nullptr, TRUE);
    PlaceSlider(grid);
}

void Key(GridRecord& grid, WPARAM key) {
    const Category* category = grid.model.CategoryAt(grid.current);
    const bool control = GetKeyState(VK_CONTROL) < 0;
    switch (key) {
    case VK_TAB:
        // BeginEdit and ToggleCategory check the kind of row themselves, so Tab on a category and
        // Return on a property do nothing.
        BeginEdit(grid);
        break;
    case VK_RETURN:
        ToggleCategory(grid, grid.current);
        break;
    case VK_UP:
    case VK_DOWN:
        MoveCurrent(grid, key == VK_UP ? -1 : 1);
        break;
    case VK_LEFT:
    case VK_RIGHT: {
        const bool left = key == VK_LEFT;
        if (control) {
            MoveBoundary(grid, left ? -5 : 5);
        } else if (category != nullptr && category->expanded == left) {
            ToggleCategory(grid, grid.current);
        } else {
            MoveCurrent(grid, left ? -1 : 1);
        }
        break;
    }
    default:
        break;
    }
}

// Leaves the rows alone because the paint code covers them itself; erasing them first would make
// them flicker.
void EraseBelowRows(const GridRecord& grid, HDC dc) {
    RECT below{};
    GetClientRect(grid.view, &below);
    below.top = std::max<LONG>(below.top, RowTop(grid, grid.model.RowCount() + 1));
    FillRect(dc, &below, GetSysColorBrush(COLOR_WINDOW));
}

// `result` is written only where the answer is not 0; the caller starts it at 0.
bool HandleView(HWND view, GridRecord& grid, UINT message, WPARAM w, LPARAM l, LRESULT& result) {
    switch (message) {
    case WM_SIZE:
        InvalidateRect(view, nullptr, TRUE);
        PlaceSlider(grid);
        return true;
    case WM_SETFOCUS:
        SetFocus(grid.control);
        return true;
    case WM_ERASEBKGND:
        EraseBelowRows(grid, reinterpret_cast<HDC>(w));
        result = 1;
        return true;
    case WM_STYLECHANGED:
        grid.model.Rebuild();
        // The old offset was measured in the former list of rows and may lie beyond the end of the
        // new one.
        grid.offset = 0;
        InvalidateRect(view, nullptr, TRUE);
        return true;
    case WM_GETDLGCODE:
        // Inside a dialog, Tab, Return and the arrow keys would otherwise be taken for dialog
        // navigation and not reach Key.
        result = DLGC_WANTALLKEYS;
        return true;
    case WM_LBUTTONDOWN:
        Click(grid, static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l)));
        return true;
    case WM_LBUTTONDBLCLK:
        // The first press of the double click has already come in as WM_LBUTTONDOWN and made the
        // clicked row current.
        ToggleCategory(grid, grid.current);
        return true;
    case WM_VSCROLL:
        Scroll(grid, w);
        return true;
    case WM_KEYDOWN:
        Key(grid, w);
        return true;
    case WM_PAINT:
        if (GetUpdateRect(view, nullptr, FALSE)) {
            PaintGridView(grid);
        }
        return true;
    default:
        return false;
    }
}

}  // namespace

LRESULT CALLBACK GridViewProc(HWND view, UINT message, WPARAM w, LPARAM l) {
    return GuardEntry(LRESULT{0}, [&] {
        // Must come before the record is read, since this message is what stores it.
        if (message == WM_CREATE) {
            KeepCreateParam(view, l);
            return LRESULT{0};
        }
        LRESULT result = 0;
        GridRecord* grid = RecordIn<GridRecord>(view);
        if (grid != nullptr && HandleView(view, *grid, message, w, l, result)) {
            return result;
        }
        return DefWindowProcA(view, message, w, l);
    });
}

LRESULT CALLBACK GridSliderProc(HWND slider, UINT message, WPARAM w, LPARAM l) {
    return GuardEntry(LRESULT{0}, [&] {
        if (message == WM_CREATE) {
            KeepCreateParam(slider, l);
            return LRESULT{0};
        }
        GridRecord* grid = RecordIn<GridRecord>(slider);
        if (grid == nullptr) {
            return DefWindowProcA(slider, message, w, l);
        }
        switch (message) {
        case WM_LBUTTONDOWN:
            SetFocus(grid->control);
            // The slider is 2 pixels wide; without the capture the mouse would leave it at once
            // and the drag would stop.
            SetCapture(slider);
            grid->slider_held = true;
            return LRESULT{0};
        case WM_MOUSEMOVE: {
            // The coordinate is relative to the slider and negative to its left. LOWORD alone
            // would turn -7 into 65529.
            const int x = static_cast<short>(LOWORD(l));
            // MoveBoundary also moves the slider, so the next `x` counts from its new place and
            // each `x` is a step, not a total. From a width of 50, `x` 7 gives 57 and the slider
            // follows; moves of less than 5 pixels wait until they add up.
            if (grid->slider_held && std::abs(x) >= 5) {
                MoveBoundary(*grid, x);
            }
            return LRESULT{0};
        }
        case WM_LBUTTONUP:
            grid->slider_held = false;
            ReleaseCapture();
            return LRESULT{0};
        default:
            return DefWindowProcA(slider, message, w, l);
        }
    });
}

}  // namespace ks::gui
