// The property grid: named values in two columns, grouped under collapsible
// categories or sorted by name in one list, filled through messages; the
// parent is told by WM_NOTIFY when the user wants to edit a value (the
// editor is the application's). The tool tray is a plain child window class
// that keeps its creation parameter; the grid's button strip is one.
#pragma once

#include <windows.h>

#define KS_PROPERTY_GRID_CLASS "KSPropertyGrid"
#define KSC_PROPERTY_GRID_VIEW_CLASS "KSCPropertyGridView"
#define KSC_PROPERTY_GRID_SLIDER_CLASS "KSCPropertyGridSlider"
#define KS_TOOL_TRAY_CLASS "KSToolTray"

// A category or property as the application gives and gets it.
struct tagKSCPROPERTYITEM {
    UINT mask;      // 0x1 category id, 0x2 name, 0x4 value, 0x8 data
    int position;   // insertion position, or the row (get, set, find)
    int category;   // category id
    char* name;
    int name_size;  // buffer size (get)
    char* value;
    int value_size;
    LPARAM data;    // the application's
};
using KSCPROPERTYITEM = tagKSCPROPERTYITEM;
using PKSCPROPERTYITEM = tagKSCPROPERTYITEM*;

// The grid's WM_NOTIFY record: the header and one value.
struct tagKSCPROPERTYNOTIFY {
    NMHDR header;
    INT_PTR value;
};
using KSCPROPERTYNOTIFY = tagKSCPROPERTYNOTIFY;

namespace ks::gui {

// Style bits of the grid.
constexpr DWORD kGridSorted = 0x0001;
constexpr DWORD kGridStrip = 0x0004;

// Messages to the grid.
constexpr UINT kGridAddCategory = 0x8320;
constexpr UINT kGridCategoryCount = 0x8321;
constexpr UINT kGridAddProperty = 0x8322;
constexpr UINT kGridView = 0x8323;
constexpr UINT kGridValueCell = 0x8324;
constexpr UINT kGridViewRect = 0x8325;
constexpr UINT kGridGet = 0x8326;
constexpr UINT kGridGetValue = 0x8327;
constexpr UINT kGridSet = 0x8328;
constexpr UINT kGridSetValue = 0x8329;
constexpr UINT kGridNameWidth = 0x832A;
constexpr UINT kGridRowCount = 0x832B;
constexpr UINT kGridFind = 0x832C;

// Notification codes.
constexpr UINT kGridWantsTab = 800;
constexpr UINT kGridBeginEdit = 801;
constexpr UINT kGridEndEdit = 802;

// Icons of the strip's buttons (categorised, sorted).
constexpr int kGridStripIcons[2] = {2500, 2501};

// The classes are registered with `instance`, whose resources hold the
// strip's icons. Once only: a second call answers true.
bool InitPropertyGrid(HINSTANCE instance);
void TerminatePropertyGrid(HINSTANCE instance);
bool InitToolTray(HINSTANCE instance);
void TerminateToolTray(HINSTANCE instance);

}  // namespace ks::gui
