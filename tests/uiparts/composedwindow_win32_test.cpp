// One window composed of the toolkit's parts as an application builds it: an
// application window with a menu band and a button bar band, a split window
// holding a tree view and a list view of one container beside a property
// grid, and a status bar. Checked as a window dump and a reviewed image.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "lib/gui/propertygrid/propertygrid.h"
#include "tests/support/windows/driver.h"
#include "tests/support/windows/references.h"
#include "tests/uiparts/containerkit.h"
#include "tests/uiparts/notifications.h"
#include "tests/uiparts/uiparts.h"

namespace ks::test {
namespace {

// The icon comes from the resources of the toolkit's own module, not of this program, and is
// loaded at size by size pixels. The result is null when that module has no icon with this id.
HICON ToolkitIcon(int id, int size) {
    return static_cast<HICON>(LoadImageA(Toolkit().module(), MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, 0));
}

// For a child window the menu argument of CreateWindowEx carries the control id, hence the cast
// from int through INT_PTR. The 10 by 10 size is a placeholder, since the controls made here are
// handed to a split window later.
HWND Child(const char* class_name, HWND parent, DWORD style, int id = 0) {
    return CreateWindowExA(WS_EX_CLIENTEDGE, class_name, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
}

// RBBIM_CHILDSIZE also takes cxMinChild, which the zeroed structure leaves at 0, so the child has
// no minimum width. RBBS_BREAK starts the band on a new line, and the index of -1 inserts it after
// the bands already there.
void AddBand(HWND rebar, HWND child, int height) {
    REBARBANDINFOA band{};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE;
    band.fStyle = RBBS_BREAK | RBBS_CHILDEDGE;
    band.hwndChild = child;
    band.cyMinChild = height;
    SendMessageA(rebar, RB_INSERTBANDA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));
}

// The structure lives on this function's stack, which works because SendMessage returns only after
// the message has been handled. The casts are needed because the text members are not const.
void AddGridRow(HWND grid, UINT message, int category, const char* name, const char* value) {
    KSCPROPERTYITEM item{};
    item.mask = 0x1 | 0x2 | 0x4;
    item.position = 99;
    item.category = category;
    item.name = const_cast<char*>(name);
    item.value = const_cast<char*>(value);
    SendMessageA(grid, message, 0, reinterpret_cast<LPARAM>(&item));
}

TEST(UipartsComposedWindow, AnApplicationWindowOfTheToolkitsParts) {
    KSC(KSCInitControlsS, 0)();
    TestWindow host("Kestrum catalog", 640, 420, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
    HWND appl = KSC(KSCCreateApplWindowS, 8)(host.get(), 3);
    // The number selects a part of the application window: 0 is the client area that holds the
    // split windows, 1 the rebar that takes the bands, 2 the status bar that shows "Ready".
    HWND client = KSC(KSCGetApplWindowS, 8)(appl, 0);

    // The menu band and a band of buttons.
    HMENU file = CreatePopupMenu(), view = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 101, "&Open");
    AppendMenuA(view, MF_STRING, 201, "&Refresh");
    HWND menu = KSC(KSCCreateMenuS, 8)(host.get(), nullptr);
    KSCMENUITEM entries[] = {{"&File", 1, file}, {"&View", 2, view}, {"&Help", 3, nullptr}};
    for (KSCMENUITEM& entry : entries) {
        KSC(KSCAppendMenuS, 8)(menu, &entry);
    }
    KSC(KSCAddApplWindowMenuS, 8)(appl, menu);
    HWND rebar = KSC(KSCGetApplWindowS, 8)(appl, 1);
    HWND bar = KSC(KSCCreateButtonBarS, 4)(host.get());
    const HICON folder = ToolkitIcon(2108, 16), table = ToolkitIcon(2110, 16);
    KSCBUTTON buttons[] = {{"Open", 1001, folder, folder}, {"Query", 1002, table, table}};
    for (KSCBUTTON& button : buttons) {
        KSC(KSCAppendButtonS, 8)(bar, &button);
    }
    AddBand(rebar, bar, 44);
    SendMessageA(KSC(KSCGetApplWindowS, 8)(appl, 2), SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("Ready"));

    // One container shown by a tree and a list, beside a property grid.
    HWND split = KSC(KSCCreateSplitWindowS, 16)(client, WS_CHILD | WS_VISIBLE, 3, 60);
    HWND views = KSC(KSCCreateSplitWindowS, 16)(host.get(), WS_CHILD | WS_VISIBLE, 3, 40);
    HWND tree = Child(WC_TREEVIEWA, host.get(), TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
    HWND list = Child(WC_LISTVIEWA, host.get(), LVS_REPORT);
    for (const char* heading : {"Name", "Rows"}) {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.cx = 90;
        column.pszText = const_cast<char*>(heading);
        // The index doubles as the insert position: "Name" starts with N and becomes column 0,
        // which shows the item's own text, and "Rows" becomes column 1, filled from the first
        // entry of the item's columns.
        column.iSubItem = heading[0] == 'N' ? 0 : 1;
        ListView_InsertColumn(list, column.iSubItem, &column);
    }
    HWND grid = CreateWindowExA(0, KS_PROPERTY_GRID_CLASS, "", WS_CHILD | WS_VISIBLE | 0x0004, 0, 0, 10, 10,
                                host.get(), reinterpret_cast<HMENU>(7), GetModuleHandleA(nullptr), nullptr);
    // The panes are filled from the inside out: tree and list go into the inner split, which then
    // becomes the first pane of the outer one, with the grid as the second.
    KSC(KSCSetSplitWindowFirstS, 8)(views, tree);
    KSC(KSCSetSplitWindowSecondS, 8)(views, list);
    KSC(KSCSetSplitWindowFirstS, 8)(split, views);
    KSC(KSCSetSplitWindowSecondS, 8)(split, grid);

    // Each item is allocated on its own because its window and the containers keep its address,
    // which must not move when the vector grows.
    std::vector<std::unique_ptr<ItemWindow>> items;
    auto item = [&](const char* name, HICON icon, std::vector<std::string> columns) {
        items.push_back(std::make_unique<ItemWindow>(Named(name, icon)));
        items.back()->answers.columns = std::move(columns);
        return items.back()->item();
    };
    TestContainer catalog;
    // ORDERS is made first but appended second, so it is items.front() and yet the second node of
    // the tree. The selection below relies on the first fact, the expansion on the second.
    PKSCCONTAINERITEM orders = item("ORDERS", folder, {"8"});
    catalog.Append(item("CUSTOMERS", table, {"5"}));
    catalog.Append(orders);
    catalog.Append(item("PRODUCTS", table, {"12"}));
    // The window of ORDERS becomes a container itself and gets its two items before the tree is
    // attached, so the tree has a nested level to show.
    KSC(KSCCreateContainerS, 4)(orders->window);
    SendMessageA(orders->window, kAppend, 0, reinterpret_cast<LPARAM>(item("ORDERS_2025", table, {})));
    SendMessageA(orders->window, kAppend, 0, reinterpret_cast<LPARAM>(item("ORDERS_2026", table, {})));
    KSC(KSCCreateContainerTreeS, 4)(tree);
    KSC(KSCCreateContainerListS, 4)(list);
    catalog.Attach(tree, reinterpret_cast<LPARAM>(TVI_ROOT));
    catalog.Attach(list);
    TreeView_Expand(tree, TreeView_GetNextSibling(tree, TreeView_GetRoot(tree)), TVE_EXPAND);
    KSC(KSCSelectItemS, 8)(catalog.get(), items.front()->item());

    // The message needs an address that is still valid after the lambda returns, so both the text
    // and the structure are static.
    SendMessageA(grid, 0x8320, 0, [] {
        static char name[] = "Table";
        static KSCPROPERTYITEM c{0x1 | 0x2, 0, 1, name, 0, nullptr, 0, 0};
        return reinterpret_cast<LPARAM>(&c);
    }());
    AddGridRow(grid, 0x8322, 1, "Name", "CUSTOMERS");
    AddGridRow(grid, 0x8322, 1, "Rows", "5");
    AddGridRow(grid, 0x8322, 1, "File", "customers.dat");

    SendMessageA(appl, WM_SIZE, 0, 0);
    // The layout has taken in the bands once the client area starts right below the rebar, so the
    // image is not compared before that.
    PumpUntil([&] { return BoxInParent(client).y == BoxInParent(rebar).height; });
    std::atomic<bool> done{false};
    // The first callable keeps messages flowing while the second compares the window; the flag
    // ends the pumping once the comparison has returned.
    RunWithDriver([&] { PumpUntil([&] { return done.load(); }); },
                  [&] {
                      ExpectWindowMatches(host.get(), "uiparts", "composed-window");
                      done = true;
                  });
    EXPECT_EQ(TreeItems(tree), (std::vector<std::string>{"CUSTOMERS", "ORDERS", "  ORDERS_2025", "  ORDERS_2026",
                                                         "PRODUCTS"}));
    // The list shows one level, so the two items nested in ORDERS appear in the tree and not here.
    EXPECT_EQ(ListViewItems(list), (std::vector<std::string>{"CUSTOMERS", "ORDERS", "PRODUCTS"}));
    // The views go while the catalog and its items still exist, so they can still detach from
    // them. The popup menus follow once the window that uses them is gone.
    DestroyWindow(host.get());
    DestroyMenu(file);
    DestroyMenu(view);
}

}  // namespace
}  // namespace ks::test
