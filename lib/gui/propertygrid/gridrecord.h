// The record the property grid's windows share (the control, its view, the
// column slider and the button strip keep it in GWLP_USERDATA; the control
// owns it), with the geometry of rows and columns and the notifications.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

#include "lib/gui/propertygrid/gridmodel.h"
#include "lib/gui/propertygrid/propertygrid.h"

namespace ks::gui {

// A GDI object or icon, deleted with its owner.
template <typename Handle>
struct GdiDeleter {
    void operator()(Handle handle) const {
        if constexpr (std::is_same_v<Handle, HICON>) {
            DestroyIcon(handle);
        } else {
            DeleteObject(handle);
        }
    }
};
template <typename Handle>
using GdiObject = std::unique_ptr<std::remove_pointer_t<Handle>, GdiDeleter<Handle>>;

// A button of the strip: 0 shows the categorised view, 1 the sorted view.
enum StripState { kStripFlat = 0, kStripPressed = 1, kStripHot = 8 };
struct StripButton {
    DWORD value;  // the sorted bit it stands for
    RECT rect;
    GdiObject<HICON> icon;
    int state = kStripFlat;
};

constexpr int kGridMargin = 14;        // the left margin before the name cell
constexpr int kGridMinNameWidth = 34;
constexpr int kGridRightReserve = 20;  // the value cell keeps at least this
constexpr int kStripHeight = 24;

struct GridRecord {
    DWORD style = 0;
    int id = 0;
    HWND control = nullptr, view = nullptr, slider = nullptr, strip = nullptr;
    GridModel model;
    GdiObject<HFONT> bold, normal;
    GdiObject<HBRUSH> text_brush;                               // colour 8
    GdiObject<HPEN> text_pen, menu_pen, caption_pen, shadow_pen;  // colours 8, 4, 9, 16
    int row_height = 0;
    bool focused = false;
    bool editing = false;  // an edit was asked for and has not ended
    int current = 0;       // 1-based row; 0 none
    int offset = 0;        // the rows' vertical offset, 0 or less
    int name_width = 50;
    bool slider_held = false;
    LRESULT predraw = 0;   // the custom-draw answer of the last pre-paint
    bool strip_tracking = false;
    StripButton buttons[2] = {{0, {2, 0, 24, 22}, nullptr}, {kGridSorted, {26, 0, 48, 22}, nullptr}};
};

// Makes the record's fonts, brush, pens and icons (`instance` holds the
// icons); the pens and brush again after a change of system colours.
void MakeDrawingObjects(GridRecord& grid, HINSTANCE instance);
void MakeColourObjects(GridRecord& grid);
// The row height from the bold font (text height + 4).
int MeasureRowHeight(const GridRecord& grid, HDC dc);

// Row `row`'s top and bottom in the view, and the row at a view point's y.
int RowTop(const GridRecord& grid, int row);
int RowAt(const GridRecord& grid, int y);
RECT RowRect(const GridRecord& grid, int row);
RECT ExpandBox(const GridRecord& grid, int row);
int ViewWidth(const GridRecord& grid);
int ViewHeight(const GridRecord& grid);
// The name width for `wanted` kept between its bounds.
int KeptNameWidth(const GridRecord& grid, int wanted);
// The offset kept between the end of the rows and 0.
int KeptOffset(const GridRecord& grid, int offset);

void RedrawRow(const GridRecord& grid, int row);
void PlaceSlider(const GridRecord& grid);
// Makes `row` current, redraws both, and scrolls it into view.
void MakeCurrent(GridRecord& grid, int row);
void ScrollIntoView(GridRecord& grid, int row);
// Opens or closes the category of `row`.
void ToggleCategory(GridRecord& grid, int row);

// WM_NOTIFY to the grid's parent with `value`; the parent's answer.
LRESULT NotifyParent(const GridRecord& grid, UINT code, INT_PTR value);
// Begins an edit (801) of the current property row; ends one (802).
void BeginEdit(GridRecord& grid);
void EndEdit(GridRecord& grid);

// At WM_CREATE: keeps the creation parameter in GWLP_USERDATA.
void KeepCreateParam(HWND window, LPARAM create);

// The procedures of the view, the slider, the strip and the tool tray.
LRESULT CALLBACK GridViewProc(HWND view, UINT message, WPARAM w, LPARAM l);
LRESULT CALLBACK GridSliderProc(HWND slider, UINT message, WPARAM w, LPARAM l);
LRESULT CALLBACK GridStripProc(HWND strip, UINT message, WPARAM w, LPARAM l);
LRESULT CALLBACK ToolTrayProc(HWND tray, UINT message, WPARAM w, LPARAM l);
// Paints the view (WM_PAINT).
void PaintGridView(GridRecord& grid);
// The strip made for the grid (style 0x0004), or destroyed.
void MakeStrip(GridRecord& grid);
void SetStripStates(GridRecord& grid);

}  // namespace ks::gui
