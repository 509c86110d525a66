// Painting the property grid's view, with the parent's custom drawing.
#include <commctrl.h>

#include <algorithm>

#include "lib/gui/propertygrid/gridrecord.h"

namespace ks::gui {

namespace {

constexpr LRESULT kNewFont = CDRF_NEWFONT;
constexpr LRESULT kSkipDefault = CDRF_SKIPDEFAULT;

// SendMessageA returns once the parent has handled the notification, so a font or colour the
// parent selects into `dc` is already in force when the caller goes on drawing. The answer is the
// parent's CDRF_ value, 0 when it takes no part.
LRESULT CustomDraw(const GridRecord& grid, DWORD stage, HDC dc, const RECT& rect, UINT state = 0) {
    NMCUSTOMDRAW draw{};
    draw.hdr.hwndFrom = grid.control;
    draw.hdr.idFrom = static_cast<UINT_PTR>(grid.id);
    draw.hdr.code = static_cast<UINT>(NM_CUSTOMDRAW);
    draw.dwDrawStage = stage;
    draw.hdc = dc;
    draw.rc = rect;
    draw.uItemState = state;
    return SendMessageA(GetParent(grid.control), WM_NOTIFY, static_cast<WPARAM>(grid.id),
                        reinterpret_cast<LPARAM>(&draw));
}

// The brush from GetSysColorBrush belongs to the system and must not be deleted.
void Fill(HDC dc, RECT rect, int colour) { FillRect(dc, &rect, GetSysColorBrush(colour)); }

void Line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// A text wider than its cell is cut at `clip`. ETO_OPAQUE is not given, so the cell is not filled
// here and callers that want a background fill it first.
void Text(HDC dc, int x, int y, const RECT& clip, const std::optional<std::string>& text, int colour, int back) {
    SetTextColor(dc, GetSysColor(colour));
    SetBkColor(dc, GetSysColor(back));
    // The conditional yields a temporary string, which the reference keeps alive to the end of the
    // function. A missing text draws zero characters.
    const std::string& shown = text ? *text : std::string();
    ExtTextOutA(dc, x, y, ETO_CLIPPED, &clip, shown.c_str(), static_cast<UINT>(shown.size()), nullptr);
}

void DrawCategory(const GridRecord& grid, HDC dc, int row, const Category& category) {
    const RECT rect = RowRect(grid, row);
    LRESULT answer = 0;
    // The parent is asked about each category row only if its pre-paint answer was not 0, so
    // PaintGridView must have stored `predraw` before the rows are drawn.
    if (grid.predraw != 0) {
        const UINT state = row != grid.current ? CDIS_DEFAULT : grid.focused ? CDIS_FOCUS : CDIS_GRAYED;
        answer = CustomDraw(grid, CDDS_ITEMPREPAINT, dc, rect, state);
    }
    if (answer == 0 || answer == kNewFont) {
        SelectObject(dc, grid.bold.get());
    }
    if (answer == 0) {
        Fill(dc, rect, COLOR_MENU);
    }
    // The box: a minus while open, a plus while closed.
    const RECT box = ExpandBox(grid, row);
    FrameRect(dc, &box, grid.text_brush.get());
    HGDIOBJ pen = SelectObject(dc, grid.text_pen.get());
    // LineTo leaves out its end point. With the box from x 2 to 11 the minus covers x 4 to 8, five
    // pixels centred on 6, and the plus stroke at x 6 is built the same way.
    const int middle_y = box.top + 4, middle_x = box.left + 4;
    Line(dc, box.left + 2, middle_y, box.right - 2, middle_y);
    if (!category.expanded) {
        Line(dc, middle_x, box.top + 2, middle_x, box.bottom - 2);
    }
    SelectObject(dc, pen);
    if (answer != kNewFont) {
        Text(dc, 18, rect.top + 2, rect, category.name, COLOR_WINDOWTEXT, COLOR_MENU);
    }
}

// With a name width of 50 the name cell runs from x 14 to 64, the column line stands at 64 and the
// value cell starts at 65. Both texts begin 4 pixels inside their cells, at 18 and 69.
void DrawProperty(const GridRecord& grid, HDC dc, int row, const Property& property) {
    const RECT rect = RowRect(grid, row);
    SelectObject(dc, grid.normal.get());
    Fill(dc, {0, rect.top, kGridMargin, rect.bottom}, COLOR_MENU);
    const int boundary = kGridMargin + grid.name_width;
    struct {
        int fill, text, back;
    } colours{COLOR_WINDOW, COLOR_GRAYTEXT, COLOR_WINDOW};
    // The row keeps its active colours during an edit or a slider drag, even if another window,
    // such as the application's editor, has the focus.
    if (row == grid.current && (grid.focused || grid.editing || grid.slider_held)) {
        colours = {COLOR_ACTIVECAPTION, COLOR_CAPTIONTEXT, COLOR_ACTIVECAPTION};
    } else if (row == grid.current) {
        colours = {COLOR_MENU, COLOR_WINDOWTEXT, COLOR_MENU};
    }
    // The bottom pixel row is left out of the name cell because the separator line is drawn there.
    const RECT name{kGridMargin, rect.top, boundary, rect.bottom - 1};
    const RECT value{boundary + 1, rect.top, rect.right, rect.bottom};
    Fill(dc, name, colours.fill);
    Fill(dc, value, COLOR_WINDOW);
    HGDIOBJ pen = SelectObject(dc, grid.menu_pen.get());
    Line(dc, kGridMargin, rect.bottom - 1, boundary, rect.bottom - 1);
    Line(dc, boundary, rect.top, boundary, rect.bottom);
    SelectObject(dc, pen);
    Text(dc, 18, rect.top + 2, name, property.name, colours.text, colours.back);
    Text(dc, grid.name_width + 19, rect.top + 2, value, property.value, COLOR_GRAYTEXT, COLOR_WINDOW);
}

void ShowScrollRange(GridRecord& grid) {
    const int total = grid.model.RowCount() * grid.row_height;
    const int height = ViewHeight(grid);
    if (total > height) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        // With nMax at total - 1 and a page of `height`, the furthest thumb position is total -
        // height, the same limit KeptOffset applies. 20 rows of 17 pixels in a view of 200 give
        // nMax 339 and a last position of 140, which is offset -140.
        info.nMax = total - 1;
        info.nPage = static_cast<UINT>(height);
        info.nPos = -grid.offset;
        SetScrollInfo(grid.view, SB_VERT, &info, TRUE);
        ShowScrollBar(grid.view, SB_VERT, TRUE);
    } else {
        // Once all rows fit, an old scroll offset would leave the first rows above the view with
        // no bar to bring them back.
        grid.offset = 0;
        ShowScrollBar(grid.view, SB_VERT, FALSE);
    }
}

void DrawFocus(const GridRecord& grid, HDC dc) {
    const Category* category = grid.model.CategoryAt(grid.current);
    if (category == nullptr || !grid.focused) {
        return;
    }
    HGDIOBJ font = SelectObject(dc, grid.bold.get());
    // A category without a name still needs a visible focus mark, so a sample text gives the
    // rectangle its width.
    const std::string text = category->name ? *category->name : "AAAAA";
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    const int top = RowTop(grid, grid.current) + 1;
    const RECT focus{17, top, size.cx + 20, top + size.cy + 2};
    // DrawFocusRect inverts pixels, so a second call on the same rectangle would remove it. It is
    // therefore drawn once per paint, after the row backgrounds.
    DrawFocusRect(dc, &focus);
    SelectObject(dc, font);
}

}  // namespace

void PaintGridView(GridRecord& grid) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(grid.view, &paint);
    RECT client{};
    GetClientRect(grid.view, &client);
    grid.predraw = CustomDraw(grid, CDDS_PREPAINT, dc, client);
    // Read after the pre-paint notification, so the font put back at the end is the one the parent
    // may have selected.
    HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
    if (grid.predraw != kNewFont && grid.predraw != kSkipDefault) {
        SelectObject(dc, grid.bold.get());
    }
    // The height starts at 0 and scales everything below: the scroll range, the row rectangles and
    // the area under the rows. It has to be measured before them, and ShowScrollRange has to run
    // before the loop because it can reset the offset.
    grid.row_height = MeasureRowHeight(grid, dc);
    ShowScrollRange(grid);
    for (int row = 1; row <= grid.model.RowCount(); ++row) {
        const RECT rect = RowRect(grid, row);
        if (rect.top > client.bottom || rect.bottom < client.top) {
            continue;
        }
        if (const Category* category = grid.model.CategoryAt(row)) {
            DrawCategory(grid, dc, row, *category);
        } else if (const Property* property = grid.model.PropertyAt(row)) {
            DrawProperty(grid, dc, row, *property);
        }
    }
    // The top of the row after the last is the bottom edge of the last row. If the rows reach past
    // the view, that edge lies below the client area and nothing visible is filled.
    Fill(dc, {client.left, std::max<LONG>(client.top, RowTop(grid, grid.model.RowCount() + 1)), client.right, client.bottom},
         COLOR_WINDOW);
    DrawFocus(grid, dc);
    SelectObject(dc, font);
    EndPaint(grid.view, &paint);
    if (grid.predraw != 0) {
        CustomDraw(grid, CDDS_POSTPAINT, dc, client);
    }
}

}  // namespace ks::gui
