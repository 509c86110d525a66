// The property grid on real windows: the message protocol as one table of
// add, get, set and find cases; clicks and keys at coordinates computed from
// its rows, with the notifications its parent records; scrolling kept
// within the rows; and pixel probes of a category row and its box.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/gui/propertygrid/propertygrid.h"
#include "tests/support/windows/capture.h"
#include "tests/support/windows/driver.h"
#include "tests/uiparts/containerkit.h"
#include "tests/uiparts/uiparts.h"

namespace ks::test {
namespace {

// Sends messages straight to a property grid and compares the results, filled buffers, row lists,
// coordinates and captured pixels with fixed expectations. GridScene creates the parent and the
// grid and wraps the messages; ParentProc appends what the parent hears to the file-wide told,
// which a new scene empties. The tables of messages, clicks and scrolls run in order on one scene,
// with each case starting from the state the previous one left, so moving or removing a case
// changes what later ones should expect.
constexpr int kGridId = 42;

// What the parent was told: code and value (custom drawing left out).
struct Told {
    UINT code;
    INT_PTR value;
    bool operator==(const Told&) const = default;
};
// GoogleTest finds this by argument-dependent lookup and uses it in failure messages. The cast to
// int shows system codes as the negative numbers they are defined as, so NM_CLICK prints as -2.
void PrintTo(const Told& t, std::ostream* out) { *out << "{" << static_cast<int>(t.code) << ", " << t.value << "}"; }

// File-wide because ParentProc is a plain callback with no pointer to a scene. Creating a second
// scene in the same test empties it too.
std::vector<Told> told;
// What ParentProc returns to code 800. GridScene's constructor puts it back to 0, so a test sets
// it after creating its scene.
LRESULT wants_tab_answer = 0;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NOTIFY) {
        const auto* n = reinterpret_cast<const KSCPROPERTYNOTIFY*>(l);
        // Custom drawing comes with painting, so recording it would make told depend on repaints.
        // Only the header is read before this check, and the answer 0 is CDRF_DODEFAULT, which
        // leaves the drawing to the control.
        if (n->header.code == static_cast<UINT>(NM_CUSTOMDRAW)) {
            return 0;
        }
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return an LRESULT.
        EXPECT_EQ(w, static_cast<WPARAM>(kGridId));
        told.push_back({n->header.code, n->value});
        return n->header.code == 800 ? wants_tab_answer : 0;
    }
    return DefWindowProcA(window, message, w, l);
}

// A parent window with a 300 x 200 grid of `style`.
struct GridScene {
    explicit GridScene(DWORD style, int height = 200) {
        KSC(KSCInitControlsS, 0)();
        // A popup without a border is all client area, so the grid fits with 20 pixels to spare on
        // the right and below.
        parent = CreateWindowExA(0, TestClass("KestrumGridParent", ParentProc), "grid parent", WS_POPUP | WS_VISIBLE, 20, 20, 320, height + 20,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        // For a child window the menu argument is the control id, which comes back as the WPARAM
        // that ParentProc checks.
        grid = CreateWindowExA(0, KS_PROPERTY_GRID_CLASS, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 300, height, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kGridId)), GetModuleHandleA(nullptr),
                               nullptr);
        // The grid answers with the inner window that shows the rows. Clicks, scrolling and
        // captures go to this window, while keys and item messages go to grid.
        view = reinterpret_cast<HWND>(SendMessageA(grid, 0x8323, 0, 0));
        // Emptied after both windows exist, so whatever was reported during creation is not
        // counted against the test.
        told.clear();
        wants_tab_answer = 0;
    }
    // Destroying the parent takes its child windows along, so grid and view need no calls of their
    // own. ParentProc may still be called meanwhile, which works because it uses only file-wide
    // data.
    ~GridScene() { DestroyWindow(parent); }
    LRESULT Send(UINT message, WPARAM w, KSCPROPERTYITEM* item) const {
        return SendMessageA(grid, message, w, reinterpret_cast<LPARAM>(item));
    }
    LRESULT Add(UINT message, int category, const char* name, const char* value = nullptr, int position = 99) {
        KSCPROPERTYITEM item{};
        // Bit 0x2 stands for the name and 0x4 for the value. With a null value the 0x4 bit stays
        // clear, which is how the categories are added.
        item.mask = 0x1 | 0x2 | (value != nullptr ? 0x4 : 0);
        item.position = position;
        item.category = category;
        item.name = const_cast<char*>(name);
        item.value = const_cast<char*>(value);
        return Send(message, 0, &item);
    }
    // The two categories and four properties most cases use.
    void Fill() {
        // With categories shown, the rows become 1 General, 2 Size, 3 Beta, 4 Alpha, 5 Layout, 6
        // Size; the tests below rely on these numbers. Beta goes in before Alpha so that insertion
        // order and name order differ, and Size appears twice so that equal names are covered.
        Add(0x8320, 1, "General", nullptr, 0);
        Add(0x8320, 2, "Layout", nullptr, 5);
        Add(0x8322, 1, "Size", "10", 0);
        Add(0x8322, 1, "Beta", "b");
        Add(0x8322, 1, "Alpha", "a");
        Add(0x8322, 2, "Size", "20");
    }
    // The names of the rows; categories in capitals.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        const auto count = static_cast<int>(SendMessageA(grid, 0x832B, 0, 0));
        // Rows count from 1, so the last valid row equals the count.
        for (int row = 1; row <= count; ++row) {
            char name[64] = {};
            KSCPROPERTYITEM item{};
            item.mask = 0x2;
            item.position = row;
            item.name = name;
            item.name_size = sizeof name;
            // A result of 0 marks a category row, whose name the grid does not hand out, so a
            // fixed marker stands in the list.
            rows.push_back(Send(0x8326, 0, &item) != 0 ? name : "(category)");
        }
        return rows;
    }
    RECT ValueCell() const {
        RECT cell{};
        SendMessageA(grid, 0x8324, 0, reinterpret_cast<LPARAM>(&cell));
        return cell;
    }
    // The row height, read from the current row's value cell.
    int RowHeight() const {
        const RECT cell = ValueCell();
        // The cell ends one pixel above the next row, hence the 1: a cell from 0 to 17 means rows
        // 18 high. A current row is needed, so callers press Down first.
        return cell.bottom + 1 - cell.top;
    }
    // For a double click the caller passes WM_LBUTTONDBLCLK in place of the button-down message;
    // the first click that a user's double click would begin with is not sent.
    void Click(int x, int y, UINT message = WM_LBUTTONDOWN) const {
        SendMessageA(view, message, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageA(view, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    // A sent message does not touch the keyboard state, so a test that needs Ctrl held must set
    // that state itself.
    void Key(WPARAM key) const { SendMessageA(grid, WM_KEYDOWN, key, 0); }
    int SliderX() const { return BoxInParent(FindWindowExA(view, nullptr, "KSCPropertyGridSlider", nullptr)).x; }
    HWND parent = nullptr, grid = nullptr, view = nullptr;
};

TEST(UipartsPropertyGrid, MessagesAddGetSetAndFindCategoriesAndProperties) {
    GridScene s(0);
    char name[16], value[16];
    KSCPROPERTYITEM item{};
    // Refills the one item and the two buffers that the cases share, and returns the item's
    // address. It must run inside a case's function, just before the send, or another case's text
    // would be in the buffers. Texts have to fit 16 bytes with their terminator. A size of 3
    // leaves room for two characters and the terminator, so "Size" comes back as "Si".
    auto reset = [&](UINT mask, int position, const char* n = nullptr, const char* v = nullptr, int size = 16,
                     LPARAM data = 0) {
        item = KSCPROPERTYITEM{};
        item.data = data;
        item.mask = mask;
        item.position = position;
        item.category = 1;
        lstrcpyA(name, n != nullptr ? n : "");
        lstrcpyA(value, v != nullptr ? v : "");
        item.name = name;
        item.name_size = size;
        item.value = value;
        item.value_size = size;
        return &item;
    };
    const struct {
        const char* name;
        // Called in the loop below and not while the table is built, so a case sees what earlier
        // ones stored. Setting row 6 to blanks, for example, is why Size with value 20 is later
        // not found, while the search for an empty value returns 6.
        std::function<LRESULT()> act;
        // A find returns the first match after the start row, or -1: Size gives 2 from 0, 6 from 2
        // and -1 from 6.
        LRESULT result;
        // Cases that must leave the buffers alone fill them with "keep" first, so a stray write
        // would show.
        std::string name_after, value_after;  // the buffers afterwards ("*" not looked at)
    } cases[] = {
        {"add a category", [&] { return s.Add(0x8320, 1, "General", nullptr, 0); }, 0, "*", "*"},
        {"a category id twice", [&] { return s.Add(0x8320, 1, "Again", nullptr, 0); }, -1, "*", "*"},
        {"position 5 of 1 is kept as 1", [&] { return s.Add(0x8320, 2, "Layout", nullptr, 5); }, 0, "*", "*"},
        {"categories", [&] { return SendMessageA(s.grid, 0x8321, 0, 0); }, 2, "*", "*"},
        {"a property", [&] { return s.Add(0x8322, 1, "Size", "10", 0); }, 0, "*", "*"},
        {"position 99 appends", [&] { return s.Add(0x8322, 1, "Beta", "b"); }, 0, "*", "*"},
        {"and again", [&] { return s.Add(0x8322, 1, "Alpha", "a  "); }, 0, "*", "*"},
        {"to an unknown category", [&] { return s.Add(0x8322, 7, "Lost", "x"); }, -1, "*", "*"},
        {"to the second", [&] { return s.Add(0x8322, 2, "Size", "20"); }, 0, "*", "*"},
        {"rows", [&] { return SendMessageA(s.grid, 0x832B, 0, 0); }, 6, "*", "*"},
        {"get row 2", [&] { return s.Send(0x8326, 0, reset(0x6, 2)); }, 1, "Size", "10"},
        {"get a name cut to its buffer", [&] { return s.Send(0x8326, 0, reset(0x2, 2, nullptr, nullptr, 3)); }, 1,
         "Si", ""},
        {"trailing blanks are not kept", [&] { return s.Send(0x8327, 4, reset(0, 0)); }, 1, "", "a"},
        {"get a category row: no row", [&] { return s.Send(0x8326, 0, reset(0x6, 1, "keep", "keep")); }, 0, "keep",
         "keep"},
        {"get beyond the rows", [&] { return s.Send(0x8326, 0, reset(0x6, 7, "keep", "keep")); }, 0, "keep", "keep"},
        {"set a value", [&] { return s.Send(0x8329, 3, reset(0, 0, nullptr, "bb   ")); }, 1, "*", "*"},
        {"read it back", [&] { return s.Send(0x8327, 3, reset(0, 0)); }, 1, "", "bb"},
        {"set name and data", [&] { return s.Send(0x8328, 0, reset(0x2 | 0x8, 4, "Alef", nullptr, 16, 77)); }, 1, "*", "*"},
        {"set a category row: no row", [&] { return s.Send(0x8328, 0, reset(0x2, 5, "Gone")); }, 0, "*", "*"},
        {"set an empty value: none", [&] { return s.Send(0x8329, 6, reset(0, 0, nullptr, "  ")); }, 1, "*", "*"},
        {"find Size from 0", [&] { return s.Send(0x832C, 0, reset(0x2, 0, "Size")); }, 2, "*", "*"},
        {"find Size after row 2", [&] { return s.Send(0x832C, 2, reset(0x2, 0, "Size")); }, 6, "*", "*"},
        {"a negative start counts as 0", [&] { return s.Send(0x832C, static_cast<WPARAM>(-5), reset(0x2, 0, "Size")); },
         2, "*", "*"},
        {"nothing after the last", [&] { return s.Send(0x832C, 6, reset(0x2, 0, "Size")); }, -1, "*", "*"},
        {"find by name and value", [&] { return s.Send(0x832C, 0, reset(0x6, 0, "Size", "20")); }, -1, "*", "*"},
        {"find an empty value", [&] { return s.Send(0x832C, 0, reset(0x4, 0, nullptr, "")); }, 6, "*", "*"},
        {"categories are never found", [&] { return s.Send(0x832C, 0, reset(0x2, 0, "General")); }, -1, "*", "*"},
        {"an empty mask finds nothing", [&] { return s.Send(0x832C, 0, reset(0, 0, "Size")); }, -1, "*", "*"},
        {"find by data", [&] { return s.Send(0x832C, 0, reset(0x8, 0, nullptr, nullptr, 16, 77)); }, 4, "*", "*"},
        {"get the data", [&] { return s.Send(0x8326, 0, reset(0x8, 4)) == 1 ? item.data : -1; }, 77, "*", "*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before the buffer checks, since this call both fills the buffers and lets
        // the grid write to them.
        EXPECT_EQ(c.act(), c.result);
        if (c.name_after != "*") {
            EXPECT_EQ(std::string(name), c.name_after);
        }
        if (c.value_after != "*") {
            EXPECT_EQ(std::string(value), c.value_after);
        }
    }
    // Row 4 carries its new name Alef, and the refused additions "Again" and "Lost" have left no
    // rows behind.
    EXPECT_EQ(s.Rows(), (std::vector<std::string>{"(category)", "Size", "Beta", "Alef", "(category)", "Size"}));
}

TEST(UipartsPropertyGrid, TheSortedViewListsEveryPropertyByNameWithoutCategories) {
    GridScene s(ks::gui::kGridSorted);
    s.Fill();
    // Both Size properties are listed, so equal names from different categories are not merged.
    EXPECT_EQ(s.Rows(), (std::vector<std::string>{"Alpha", "Beta", "Size", "Size"}));
    // The strip's second button switches back to categories, the first to sorted again.
    GridScene strip(ks::gui::kGridSorted | ks::gui::kGridStrip);
    strip.Fill();
    HWND tray = FindWindowExA(strip.grid, nullptr, KS_TOOL_TRAY_CLASS, nullptr);
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(BoxInParent(tray), (Box{0, 0, 300, 24}));
    // The view starts one pixel below the 24-pixel strip and keeps one pixel free at the other
    // edges: 300 - 2 = 298 wide and 200 - 25 - 1 = 174 high.
    EXPECT_EQ(BoxInParent(strip.view), (Box{1, 25, 298, 174}));
    // The press at x 10 brings the two category rows back, giving 6 rows, and the one at x 30
    // leaves the 4 properties. The button-down message alone is enough for the switch.
    SendMessageA(tray, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_EQ(strip.Rows().size(), 6u);
    SendMessageA(tray, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 10));
    EXPECT_EQ(strip.Rows().size(), 4u);
}

TEST(UipartsPropertyGrid, TheNameColumnKeepsItsBounds) {
    GridScene s(0);
    RECT client{};
    GetClientRect(s.view, &client);
    const struct {
        WPARAM width;
        // The slider stands 28 pixels to the right of the width in force, so 36 gives 64. Widths
        // below 20 count as 20 and give 48. At the other end the client width sets the limit: in a
        // client 300 wide, 1000 would give 294.
        int slider_x;
    } cases[] = {{36, 64}, {0, 48}, {19, 48}, {20, 48}, {1000, static_cast<int>(client.right) - 20 + 14}};
    for (const auto& c : cases) {
        SendMessageA(s.grid, 0x832A, c.width, 0);
        EXPECT_EQ(s.SliderX(), c.slider_x) << c.width;
    }
    // Ctrl+Right five times widens it by 25 pixels; Ctrl+Left back.
    SendMessageA(s.grid, 0x832A, 36, 0);
    // The grid can learn of Ctrl only from this thread's keyboard state, so the current state is
    // read, the high bit that means "down" is set for one key, and the whole table is written
    // back.
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    // Each press adds 5 pixels: from 64 to 89 after five, and the single Left below goes back to
    // 84.
    for (int i = 0; i < 5; ++i) {
        s.Key(VK_RIGHT);
    }
    EXPECT_EQ(s.SliderX(), 89);
    s.Key(VK_LEFT);
    EXPECT_EQ(s.SliderX(), 84);
    // The keyboard state belongs to the thread and outlasts this scene, so a Ctrl left down would
    // turn plain arrow keys in later tests into column resizing.
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    // Dragging the slider by 5 pixels or more moves it.
    HWND slider = FindWindowExA(s.view, nullptr, "KSCPropertyGridSlider", nullptr);
    SendMessageA(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 5));
    SendMessageA(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(4, 5));
    EXPECT_EQ(s.SliderX(), 84) << "under 5 pixels";
    // Once past the threshold the whole distance from the press counts, without taking off the 5
    // pixels: 84 + 10 = 94.
    SendMessageA(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 5));
    SendMessageA(slider, WM_LBUTTONUP, 0, MAKELPARAM(10, 5));
    EXPECT_EQ(s.SliderX(), 94);
}

TEST(UipartsPropertyGrid, ClicksAndKeysOpenCloseMoveAndAskForEdits) {
    GridScene s(0);
    s.Fill();
    s.Key(VK_DOWN);  // no current row: row 1
    EXPECT_EQ(s.ValueCell().top, 0);
    const int h = s.RowHeight();
    // A rectangle left at zeros would give a height of 1, and the click positions computed from it
    // would then mean nothing, so the test stops here.
    ASSERT_GT(h, 4);
    // The box is hit at x 6 in the middle of row 1; the cases use x 30 for the name column and x
    // 200 for the value column.
    const int box_x = 6, box_y = h / 2;

    const struct {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> rows;
        // NM_CLICK carries the position within the category and 801 the row. The click at 2 * h +
        // h / 2 falls in row 3, Beta, which is position 1 of General, hence {NM_CLICK, 1} and
        // {801, 3}. The next click makes row 4 current, which is why Tab then reports {801, 4}.
        std::vector<Told> told;
    } cases[] = {
        {"the box closes an open category", [&] { s.Click(box_x, box_y); },
         {"(category)", "(category)", "Size"}, {}},
        {"and opens it again", [&] { s.Click(box_x, box_y); },
         {"(category)", "Size", "Beta", "Alpha", "(category)", "Size"}, {}},
        {"a click on the name does not", [&] { s.Click(30, box_y); },
         {"(category)", "Size", "Beta", "Alpha", "(category)", "Size"}, {}},
        {"a double click closes", [&] { s.Click(30, box_y, WM_LBUTTONDBLCLK); },
         {"(category)", "(category)", "Size"}, {}},
        {"Right opens the current category", [&] { s.Key(VK_RIGHT); },
         {"(category)", "Size", "Beta", "Alpha", "(category)", "Size"}, {}},
        {"Left closes it", [&] { s.Key(VK_LEFT); }, {"(category)", "(category)", "Size"}, {}},
        {"Return opens it", [&] { s.Key(VK_RETURN); },
         {"(category)", "Size", "Beta", "Alpha", "(category)", "Size"}, {}},
        {"a click on a value cell: NM_CLICK with the position, then 801 with the row",
         [&] { s.Click(200, 2 * h + h / 2); }, {"(category)", "Size", "Beta", "Alpha", "(category)", "Size"},
         {{static_cast<UINT>(NM_CLICK), 1}, {801, 3}}},
        {"a click on a name cell asks nothing", [&] { s.Click(30, 3 * h + 1); },
         {"(category)", "Size", "Beta", "Alpha", "(category)", "Size"}, {}},
        {"Tab on a property asks to edit it", [&] { s.Key(VK_TAB); },
         {"(category)", "Size", "Beta", "Alpha", "(category)", "Size"}, {{801, 4}}},
        {"a scroll while the edit is pending ends it, each time", [&] {
             // The pending edit is on Alpha, row 4 but position 2 of its category, and 802 carries
             // the position. It is reported twice because a scroll does not clear the pending
             // state.
             SendMessageA(s.view, WM_VSCROLL, SB_LINEUP, 0);
             SendMessageA(s.view, WM_VSCROLL, SB_LINEUP, 0);
         },
         {"(category)", "Size", "Beta", "Alpha", "(category)", "Size"}, {{802, 2}, {802, 2}}},
        {"until the grid has the focus again", [&] {
             // Sent directly, so the grid clears its pending edit whether or not the test window
             // really holds the focus.
             SendMessageA(s.grid, WM_SETFOCUS, 0, 0);
             SendMessageA(s.view, WM_VSCROLL, SB_LINEUP, 0);
         },
         {"(category)", "Size", "Beta", "Alpha", "(category)", "Size"}, {}},
        {"Tab on a category asks nothing", [&] {
             // Moves from row 4 to row 5, the Layout category, which has no value to edit.
             s.Key(VK_DOWN);
             s.Key(VK_TAB);
         },
         {"(category)", "Size", "Beta", "Alpha", "(category)", "Size"}, {}},
        {"Down then Tab", [&] {
             // Moves on to row 6, the Size of Layout, so 801 carries 6.
             s.Key(VK_DOWN);
             s.Key(VK_TAB);
         },
         {"(category)", "Size", "Beta", "Alpha", "(category)", "Size"}, {{801, 6}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the comparison below sees just what this step caused. Rows
        // runs before that comparison, so a notification caused by reading the rows would fail the
        // case as well.
        told.clear();
        c.act();
        EXPECT_EQ(s.Rows(), c.rows);
        EXPECT_EQ(told, c.told);
    }
}

TEST(UipartsPropertyGrid, TheDialogManagerLearnsWhetherTheGridWantsTab) {
    GridScene s(0);
    s.Fill();
    // The dialog manager passes the message it is considering in the LPARAM of WM_GETDLGCODE; this
    // stands for a Tab press on the grid.
    MSG tab{s.grid, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    auto code = [&] { return SendMessageA(s.grid, WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&tab)); };
    EXPECT_EQ(code(), DLGC_WANTARROWS) << "no current row: not asked";
    EXPECT_TRUE(told.empty());
    s.Key(VK_DOWN);
    s.Key(VK_DOWN);  // row 2: Size, position 0 of its category
    EXPECT_EQ(code(), DLGC_WANTARROWS);
    // The value is Size's position in its category, 0, and not its row, 2.
    EXPECT_EQ(told, (std::vector<Told>{{800, 0}}));
    // The parent is asked anew at each query, so the changed answer takes effect on the next call.
    wants_tab_answer = 1;
    EXPECT_EQ(code(), DLGC_WANTARROWS | DLGC_WANTTAB);
}

TEST(UipartsPropertyGrid, ScrollingStopsAtTheFirstAndTheLastRow) {
    // A height of 100 is too small for the 31 rows added below, so there is something to scroll.
    GridScene s(0, 100);
    s.Add(0x8320, 1, "Many", nullptr, 0);
    for (int i = 0; i < 30; ++i) {
        s.Add(0x8322, 1, ("p" + std::to_string(i)).c_str(), "v");
    }
    s.Key(VK_DOWN);
    const int h = s.RowHeight();
    RECT client{};
    GetClientRect(s.view, &client);
    // The top of row 1 when the last row touches the bottom of the view; 31 is the category plus
    // its 30 properties. With rows 18 high and a client height of 100 this is -(558 - 100) = -458.
    const int last = -(31 * h - client.bottom);
    const struct {
        const char* name;
        WPARAM request;
        // The large counts ask for more pages than there are rows, so the request runs on after
        // the end is reached and must leave the position there.
        int times;
        int top;  // of row 1
    } cases[] = {
        {"line up at the top", SB_LINEUP, 1, 0},
        {"line down", SB_LINEDOWN, 1, -h},
        {"page down past the end", SB_PAGEDOWN, 40, last},
        {"line down at the end", SB_LINEDOWN, 3, last},
        {"page up past the top", SB_PAGEUP, 40, 0},
        {"thumb past the end", MAKEWPARAM(SB_THUMBTRACK, 5000), 1, last},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.times; ++i) {
            SendMessageA(s.view, WM_VSCROLL, c.request, 0);
        }
        // Scrolling does not change the current row, so the value cell still belongs to row 1 and
        // its top turns negative as the rows move up.
        EXPECT_EQ(s.ValueCell().top, c.top);
    }
}

// A COLORREF as the image's 0x00RRGGBB.
std::uint32_t Pixel(COLORREF colour) {
    // A COLORREF keeps red in its lowest byte, so red and blue trade places: RGB(1, 2, 3) is
    // 0x00030201 and becomes 0x00010203.
    return (static_cast<std::uint32_t>(GetRValue(colour)) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}

TEST(UipartsPropertyGrid, ACategoryRowIsFilledAndItsBoxShowsMinusOrPlus) {
    GridScene s(0);
    s.Fill();
    s.Key(VK_DOWN);
    const int h = s.RowHeight();
    // The box is centred on the row. For a row 18 high its top is 5, the horizontal line is probed
    // at y 9 and the vertical one at y 7, above the crossing.
    const int box_top = h / 2 - 4;
    const std::uint32_t menu = Pixel(GetSysColor(COLOR_MENU)), text = Pixel(GetSysColor(COLOR_WINDOWTEXT));
    // Carries out the pending paint now, so the capture shows the current state.
    UpdateWindow(s.view);
    Image open = CaptureWindow(s.view);
    ASSERT_GT(open.width, 200);
    EXPECT_EQ(open.At(250, h / 2), menu) << "the category row's fill";
    EXPECT_EQ(open.At(2, box_top), text) << "the box's frame";
    EXPECT_EQ(open.At(5, box_top + 4), text) << "minus";
    EXPECT_EQ(open.At(6, box_top + 2), menu) << "no vertical line while open";
    s.Key(VK_LEFT);
    UpdateWindow(s.view);
    Image closed = CaptureWindow(s.view);
    EXPECT_EQ(closed.At(6, box_top + 2), text) << "plus while closed";
    // The horizontal line stays when the category closes; the plus is the minus with a vertical
    // line added.
    EXPECT_EQ(closed.At(6, box_top + 4), text);
}

TEST(UipartsPropertyGrid, AStripButtonIsLitWhileTheMouseIsOverIt) {
    GridScene s(ks::gui::kGridStrip);
    HWND strip = FindWindowExA(s.grid, nullptr, KS_TOOL_TRAY_CLASS, nullptr);
    ASSERT_NE(strip, nullptr);
    const std::uint32_t menu = Pixel(GetSysColor(COLOR_MENU)), shadow = Pixel(GetSysColor(COLOR_BTNSHADOW));
    // The checks below tell a flat button from a raised or sunken one by these two colours, so a
    // colour scheme where they are equal would prove nothing.
    ASSERT_NE(menu, shadow);
    // A raised edge has its shadow on the right, a sunken one on the top;
    // a flat button has neither.
    auto at = [&](int x, int y) {
        // Paints and captures anew on each call, so a probe reflects the message sent just before
        // it.
        UpdateWindow(strip);
        return CaptureWindow(strip).At(x, y);
    };
    constexpr int kSortedRight = 47, kMiddle = 10;
    EXPECT_EQ(at(4, 0), shadow) << "the categorised button is pressed: sunken";
    EXPECT_EQ(at(kSortedRight, kMiddle), menu) << "the sorted button is flat";
    SendMessageA(strip, WM_MOUSEMOVE, 0, MAKELPARAM(30, kMiddle));
    EXPECT_EQ(at(kSortedRight, kMiddle), shadow) << "lit: raised";
    // x 100 is still on the strip but past both buttons, so the light must go out without the
    // mouse leaving the window.
    SendMessageA(strip, WM_MOUSEMOVE, 0, MAKELPARAM(100, kMiddle));
    EXPECT_EQ(at(kSortedRight, kMiddle), menu) << "left";
    // Lights the button again, so that the leave message has something to undo.
    SendMessageA(strip, WM_MOUSEMOVE, 0, MAKELPARAM(30, kMiddle));
    SendMessageA(strip, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(at(kSortedRight, kMiddle), menu) << "the mouse left the strip";
    EXPECT_EQ(at(4, 0), shadow) << "the pressed button stays pressed";
}

}  // namespace
}  // namespace ks::test
