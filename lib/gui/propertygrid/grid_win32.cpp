// The property grid's outer control: its classes, its record, the message
// protocol, layout, focus and the dialog keys.
#include <memory>

#include "lib/base/platform/entryguard.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/gui/propertygrid/gridrecord.h"
#include "lib/gui/window/windowclasses.h"

namespace ks::gui {

namespace {

HINSTANCE grid_instance = nullptr;
ClassSet grid_classes;
ClassSet tray_classes;

// Copies a kept text out into the caller's buffer (cut to its size).
void CopyOut(const std::optional<std::string>& text, char* buffer, int size) {
    // An absent text comes out as an empty string, so the caller's buffer is ended properly in
    // either case.
    if (buffer != nullptr && size > 0) {
        DBCStrCpyS(nullptr, buffer, static_cast<DBCLEN>(size), text ? text->c_str() : "", DBC_NTS);
    }
}

PropertyFields FieldsOf(const KSCPROPERTYITEM& item) {
    return {item.mask, item.position, item.category, item.name, item.value, static_cast<std::intptr_t>(item.data)};
}

void Layout(GridRecord& grid) {
    RECT client{};
    GetClientRect(grid.control, &client);
    const int strip = grid.strip != nullptr ? kStripHeight : 0;
    if (grid.strip != nullptr) {
        MoveWindow(grid.strip, 0, 0, client.right, kStripHeight, TRUE);
    }
    // Leaves one pixel free on each side for the frame that WM_ERASEBKGND draws. Without a strip,
    // a client area of 200 by 300 gives a view at (1, 1) of 198 by 298.
    MoveWindow(grid.view, 1, strip + 1, client.right - 2, client.bottom - 2 - strip, TRUE);
}

bool Create(HWND control, const CREATESTRUCTA& create) {
    auto grid = std::make_unique<GridRecord>();
    grid->control = control;
    grid->style = static_cast<DWORD>(create.style);
    grid->id = GetDlgCtrlID(control);
    grid->model.SetSorted((grid->style & kGridSorted) != 0);
    MakeDrawingObjects(*grid, grid_instance);
    // The plain pointer serves the rest of the function, because KeepRecord takes the ownership.
    // If a later step fails, the record is left to the window's own end.
    GridRecord* record = grid.get();
    KeepRecord(control, std::move(grid));
    // The view takes over the control's general window styles from the high word; the low word
    // holds bits that each class defines for itself and is left out.
    record->view = CreateWindowExA(0, KSC_PROPERTY_GRID_VIEW_CLASS, "", (record->style & 0xFFFF0000) | WS_VSCROLL, 0,
                                   0, 0, 0, control, nullptr, grid_instance, record);
    if (record->view == nullptr) {
        return false;
    }
    record->slider = CreateWindowExA(0, KSC_PROPERTY_GRID_SLIDER_CLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, 1, 0,
                                     record->view, nullptr, grid_instance, record);
    HDC dc = GetDC(control);
    record->row_height = MeasureRowHeight(*record, dc);
    ReleaseDC(control, dc);
    SetStripStates(*record);
    MakeStrip(*record);
    return true;
}

bool WantsTab(GridRecord& grid, const MSG* message) {
    // Tab is claimed only without Shift, outside editing, on a property row and when the parent
    // answers the notification with non-zero. The message is null when the dialog manager asks
    // without a particular key.
    if (message == nullptr || message->message != WM_KEYDOWN || message->wParam != VK_TAB ||
        GetKeyState(VK_SHIFT) < 0 || grid.editing) {
        return false;
    }
    const Property* property = grid.model.PropertyAt(grid.current);
    return property != nullptr && NotifyParent(grid, kGridWantsTab, property->position) != 0;
}

void ValueCell(const GridRecord& grid, RECT* out) {
    if (out == nullptr) {
        return;
    }
    // The cell begins right of the name column and stops one pixel above the row's end: a row from
    // 40 to 60 gives a cell from 40 to 59.
    const RECT row = RowRect(grid, grid.current);
    *out = RECT{grid.name_width + kGridMargin + 2, row.top, row.right, row.bottom - 1};
}

// The grid's own messages; true when answered.
bool HandleGridMessage(GridRecord& grid, UINT message, WPARAM w, LPARAM l, LRESULT& result) {
    // `l` is read as an item before the message is known; the cases that expect a RECT or nothing
    // must not follow this pointer.
    auto* item = reinterpret_cast<KSCPROPERTYITEM*>(l);
    switch (message) {
    case kGridAddCategory:
    case kGridAddProperty:
        result = item == nullptr ? -1
                 : message == kGridAddCategory ? grid.model.AddCategory(FieldsOf(*item))
                                               : grid.model.AddProperty(FieldsOf(*item));
        InvalidateRect(grid.view, nullptr, TRUE);
        return true;
    case kGridCategoryCount:
        result = grid.model.CategoryCount();
        return true;
    case kGridView:
        result = reinterpret_cast<LRESULT>(grid.view);
        return true;
    case kGridValueCell:
        ValueCell(grid, reinterpret_cast<RECT*>(l));
        return true;
    case kGridViewRect:
        if (l != 0) {
            GetClientRect(grid.view, reinterpret_cast<RECT*>(l));
        }
        return true;
    case kGridGet:
    case kGridGetValue:
    case kGridSet:
    case kGridSetValue: {
        // Get and set by item carry the row in item->position, the value messages carry it in `w`.
        // Here position is a row counted from 1 over the whole grid, not a place within a
        // category.
        const int row = message == kGridGet || message == kGridSet ? (item != nullptr ? item->position : 0)
                                                                   : static_cast<int>(w);
        Property* property = item == nullptr ? nullptr : grid.model.PropertyAt(row);
        result = property != nullptr ? 1 : 0;
        if (property == nullptr) {
            return true;
        }
        // Only the fields named in the mask are copied out; kGridGetValue below ignores the mask
        // and wants just the value buffer.
        if (message == kGridGet) {
            if ((item->mask & kFieldName) != 0) {
                CopyOut(property->name, item->name, item->name_size);
            }
            if ((item->mask & kFieldValue) != 0) {
                CopyOut(property->value, item->value, item->value_size);
            }
            if ((item->mask & kFieldData) != 0) {
                item->data = static_cast<LPARAM>(property->data);
            }
        } else if (message == kGridGetValue) {
            CopyOut(property->value, item->value, item->value_size);
        } else if (message == kGridSet) {
            GridModel::Set(*property, FieldsOf(*item));
        } else {
            // KeptText drops trailing blanks, so a blank value becomes an absent one. A value has
            // no part in the row order, so redrawing the one row is enough.
            property->value = KeptText(item->value);
            RedrawRow(grid, row);
        }
        return true;
    }
    case kGridNameWidth:
        // The width moves the column edge of every row, so the slider is placed anew and the whole
        // view redrawn.
        grid.name_width = KeptNameWidth(grid, static_cast<int>(w) + kGridMargin);
        PlaceSlider(grid);
        InvalidateRect(grid.view, nullptr, TRUE);
        return true;
    case kGridRowCount:
        result = grid.model.RowCount();
        return true;
    case kGridFind:
        // The search starts after row `w`, so a result can be passed back to go on: with matches
        // in rows 2 and 5, 0 gives 2, 2 gives 5 and 5 gives -1.
        result = item == nullptr ? -1 : grid.model.Find(static_cast<int>(static_cast<WPARAM>(w)), FieldsOf(*item));
        return true;
    default:
        return false;
    }
}

// Window messages of the control; true when answered.
bool HandleControlMessage(HWND control, GridRecord& grid, UINT message, WPARAM w, LPARAM l, LRESULT& result) {
    switch (message) {
    case WM_KEYDOWN:
        // The control may hold the focus while the view does the row handling, so keys are passed
        // down and the view's answer is returned.
        result = SendMessageA(grid.view, message, w, l);
        return true;
    case WM_SIZE:
        Layout(grid);
        return true;
    case WM_ERASEBKGND: {
        RECT frame{};
        GetClientRect(control, &frame);
        frame.top = grid.strip != nullptr ? kStripHeight : 0;
        // Only the outline is drawn, below the strip if there is one; the result 1 tells the
        // system that no further erasing is needed.
        FrameRect(reinterpret_cast<HDC>(w), &frame, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        result = 1;
        return true;
    }
    case WM_STYLECHANGED:
        // Changes of the extended style arrive here too and are ignored. The strip is remade
        // before Layout because its presence decides where the view begins.
        if (w == static_cast<WPARAM>(GWL_STYLE)) {
            grid.style = reinterpret_cast<const STYLESTRUCT*>(l)->styleNew;
            grid.model.SetSorted((grid.style & kGridSorted) != 0);
            MakeStrip(grid);
            Layout(grid);
            SendMessageA(grid.view, message, w, l);
            if (grid.strip != nullptr) {
                SendMessageA(grid.strip, message, w, l);
            }
            InvalidateRect(control, nullptr, TRUE);
        }
        return true;
    case WM_SYSCOLORCHANGE:
        MakeColourObjects(grid);
        return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        grid.focused = message == WM_SETFOCUS;
        // Getting the focus back ends editing; losing it leaves the flag as it was.
        grid.editing = grid.editing && !grid.focused;
        RedrawRow(grid, grid.current);
        return true;
    case WM_GETDLGCODE:
        // Arrow keys are always claimed, or a dialog would use them to move between controls; Tab
        // is left to the dialog unless WantsTab agrees.
        result = DLGC_WANTARROWS | (WantsTab(grid, reinterpret_cast<const MSG*>(l)) ? DLGC_WANTTAB : 0);
        return true;
    case WM_GETFONT:
        // The font is lent: it still belongs to the record, and the caller must not delete it.
        result = reinterpret_cast<LRESULT>(grid.normal.get());
        return true;
    default:
        return HandleGridMessage(grid, message, w, l, result);
    }
}

LRESULT CALLBACK GridProc(HWND control, UINT message, WPARAM w, LPARAM l) {
    return GuardEntry(LRESULT{0}, [&] {
        if (message == WM_CREATE) {
            return Create(control, *reinterpret_cast<const CREATESTRUCTA*>(l)) ? LRESULT{0} : LRESULT{-1};
        }
        // Comes before the lookup, so that no handler gets a record that has just been freed.
        if (FreeRecordAtEnd<GridRecord>(control, message)) {
            return DefWindowProcA(control, message, w, l);
        }
        LRESULT result = 0;
        GridRecord* grid = RecordIn<GridRecord>(control);
        if (grid != nullptr && HandleControlMessage(control, *grid, message, w, l, result)) {
            return result;
        }
        return DefWindowProcA(control, message, w, l);
    });
}

}  // namespace

// After creation everything is left to the system, so the tray's background is the class brush set
// in InitToolTray.
LRESULT CALLBACK ToolTrayProc(HWND tray, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_CREATE) {
        KeepCreateParam(tray, l);
    }
    return DefWindowProcA(tray, message, w, l);
}

bool InitPropertyGrid(HINSTANCE instance) {
    grid_instance = instance;
    // Of the three classes only the view asks for CS_DBLCLKS, without which Windows sends it no
    // double-click messages.
    const ClassSpec specs[] = {
        {KS_PROPERTY_GRID_CLASS, CS_GLOBALCLASS, GridProc, nullptr, nullptr},
        {KSC_PROPERTY_GRID_VIEW_CLASS, CS_GLOBALCLASS | CS_DBLCLKS, GridViewProc, nullptr, nullptr},
        {KSC_PROPERTY_GRID_SLIDER_CLASS, CS_GLOBALCLASS, GridSliderProc, LoadCursor(nullptr, IDC_SIZEWE), nullptr},
    };
    return grid_classes.Register(instance, specs);
}

void TerminatePropertyGrid(HINSTANCE instance) { grid_classes.Unregister(instance); }

bool InitToolTray(HINSTANCE instance) {
    // The system expects a colour index plus one when it stands in for a brush handle.
    const ClassSpec specs[] = {
        {KS_TOOL_TRAY_CLASS, CS_GLOBALCLASS, ToolTrayProc, nullptr, reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1)},
    };
    return tray_classes.Register(instance, specs);
}

void TerminateToolTray(HINSTANCE instance) { tray_classes.Unregister(instance); }

}  // namespace ks::gui
