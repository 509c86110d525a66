// The button bar and the application window on real windows: button widths
// and commands passed up; the application window's parts laid out for each
// set of flags, its menu band, a second menu replacing the band's child,
// re-layout when the rebar's height changes, and a closed window that lives
// on safely.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/windows/driver.h"
#include "tests/uiparts/containerkit.h"
#include "tests/uiparts/notifications.h"
#include "tests/uiparts/uiparts.h"

namespace ks::test {
namespace {

// Builds button bars, application windows and menu windows inside a visible host of 400 x 300 and
// checks their geometry, their toolbar and rebar contents and the results of the calls. Commands
// that climb to the host are collected in this one vector, which CommandHostProc fills and each
// new CommandHost empties, so a test should keep a single host alive. Most layouts are forced with
// a sent WM_SIZE and read at once; only the change of the rebar's height is waited for with
// PumpUntil. Parts and menus are windows below the host and go when it is destroyed.
std::vector<WPARAM> commands;

LRESULT CALLBACK CommandHostProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_COMMAND) {
        // The whole WPARAM is kept, so the high word may hold a notification code; use LOWORD to
        // compare a command id.
        commands.push_back(w);
        return 0;
    }
    return DefWindowProcA(window, message, w, l);
}

// A 400 x 300 top-level window (client area) that records its commands.
struct CommandHost {
    CommandHost() {
        KSC(KSCInitControlsS, 0)();
        // A WS_POPUP window without border or caption has a client area as large as itself, which
        // is why the expected boxes can use 400 and 300 directly.
        window = CreateWindowExA(0, TestClass("KestrumCommandHost", CommandHostProc), "host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, 400,
                                 300, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        commands.clear();
    }
    ~CommandHost() { DestroyWindow(window); }
    HWND window;
};

// Looks at direct children only and returns null when there is no toolbar among them.
HWND ToolbarOf(HWND window) { return FindWindowExA(window, nullptr, TOOLBARCLASSNAMEA, nullptr); }

TEST(UipartsButtonBar, ButtonsAre70PixelsWideAndTheirCommandsReachTheParent) {
    CommandHost host;
    HWND bar = KSC(KSCCreateButtonBarS, 4)(host.window);
    ASSERT_NE(bar, nullptr);
    MoveWindow(bar, 0, 0, 400, 60, TRUE);
    HICON icon = LoadIcon(nullptr, IDI_APPLICATION);
    KSCBUTTON buttons[] = {{"Open", 1001, icon, icon}, {"Save", 1002, icon, icon}, {"Close", 1003, icon, icon}};
    for (KSCBUTTON& button : buttons) {
        EXPECT_EQ(KSC(KSCAppendButtonS, 8)(bar, &button), 1);
    }
    KSCBUTTON no_text{nullptr, 1004, icon, icon};
    // The call reports success although no button appears; the count of 3 below proves that
    // nothing was added.
    EXPECT_EQ(KSC(KSCAppendButtonS, 8)(bar, &no_text), 1) << "adds nothing";
    EXPECT_EQ(KSC(KSCAppendButtonS, 8)(host.window, &buttons[0]), 0) << "no button bar";
    HWND toolbar = ToolbarOf(bar);
    ASSERT_EQ(SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0), 3);
    // Starts below zero so that a first button at x 0 still counts as further right.
    int left = -1;
    for (int i = 0; i < 3; ++i) {
        RECT r{};
        SendMessageA(toolbar, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        EXPECT_EQ(r.right - r.left, 70) << i;
        EXPECT_GT(r.left, left) << "left to right";
        left = r.left;
    }
    RECT second{};
    SendMessageA(toolbar, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    // The middle of the second button, in the toolbar's client coordinates. Press and release must
    // both fall on the same button to make a click, and index 1 is "Save", hence the command 1002.
    const LPARAM at = MAKELPARAM((second.left + second.right) / 2, (second.top + second.bottom) / 2);
    SendMessageA(toolbar, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(toolbar, WM_LBUTTONUP, 0, at);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0]), 1002);
    // Closing destroys the bar and its record with it.
    SendMessageA(bar, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(bar));
}

// A missing part counts as height 0, so the layout sums below hold whether or not a bar exists.
int Height(HWND window) { return window == nullptr ? 0 : BoxInParent(window).height; }

TEST(UipartsApplWindow, PartsAreLaidOutForEachSetOfFlags) {
    // Bit 1 asks for the rebar and bit 2 for the status bar, so 0 to 3 covers every combination.
    for (DWORD flags = 0; flags <= 3; ++flags) {
        SCOPED_TRACE(flags);
        CommandHost host;
        HWND appl = KSC(KSCCreateApplWindowS, 8)(host.window, flags);
        ASSERT_NE(appl, nullptr);
        // The index picks the part: 0 client, 1 rebar, 2 status bar, 3 menu. A part that does not
        // exist, an index past these or a window of another kind gives null.
        HWND client = KSC(KSCGetApplWindowS, 8)(appl, 0);
        HWND rebar = KSC(KSCGetApplWindowS, 8)(appl, 1);
        HWND status = KSC(KSCGetApplWindowS, 8)(appl, 2);
        EXPECT_EQ(KSC(KSCGetApplWindowS, 8)(appl, 3), nullptr) << "no menu yet";
        EXPECT_EQ(KSC(KSCGetApplWindowS, 8)(appl, 4), nullptr);
        EXPECT_EQ(KSC(KSCGetApplWindowS, 8)(host.window, 0), nullptr);
        EXPECT_EQ(rebar != nullptr, (flags & 1) != 0);
        EXPECT_EQ(status != nullptr, (flags & 2) != 0);
        // Starts at 5,5 with a size of 5 x 5, so the full client box found later can only come
        // from the layout.
        HWND child = CreateWindowExA(0, "STATIC", "child", WS_CHILD | WS_VISIBLE, 5, 5, 5, 5, client, nullptr, nullptr,
                                     nullptr);
        // The message names a size of 0 x 0, yet the window fills its parent: the layout measures
        // the parent and ignores the message's numbers.
        SendMessageA(appl, WM_SIZE, 0, 0);
        EXPECT_EQ(BoxInParent(appl), (Box{0, 0, 400, 300})) << "fills its parent";
        // With a status bar 20 high and no rebar, top is 0 and bottom 280, so the client area
        // would be 400 x 280 at the top.
        const int top = Height(rebar), bottom = 300 - Height(status);
        EXPECT_EQ(BoxInParent(client), (Box{0, top, 400, bottom - top}));
        if (status != nullptr) {
            EXPECT_GT(Height(status), 0);
            EXPECT_EQ(BoxInParent(status).y, bottom) << "at the bottom";
        }
        EXPECT_EQ(BoxInParent(child), (Box{0, 0, 400, bottom - top})) << "a child fills the client area";
    }
}

// A menu window with entries 1, 2, 3.
HWND MenuWindow(HWND parent, std::vector<HMENU>* popups = nullptr) {
    HWND menu = KSC(KSCCreateMenuS, 8)(parent, nullptr);
    const char* names[] = {"&File", "&Edit", "&Help"};
    for (int i = 0; i < 3; ++i) {
        HMENU popup = CreatePopupMenu();
        // Commands are numbered by entry: the first pop-up holds 101 and 102, the third 301 and
        // 302, apart from the entries' own ids 1 to 3.
        AppendMenuA(popup, MF_STRING, static_cast<UINT_PTR>(100 * (i + 1) + 1), "first");
        AppendMenuA(popup, MF_STRING, static_cast<UINT_PTR>(100 * (i + 1) + 2), "second");
        KSCMENUITEM entry{names[i], i + 1, popup};
        EXPECT_EQ(KSC(KSCAppendMenuS, 8)(menu, &entry), 1);
        if (popups != nullptr) {
            popups->push_back(popup);
        }
    }
    return menu;
}

TEST(UipartsApplWindow, AMenuBandIsAddedOnceAndItsChildReplaced) {
    CommandHost host;
    HWND appl = KSC(KSCCreateApplWindowS, 8)(host.window, 3);
    HWND rebar = KSC(KSCGetApplWindowS, 8)(appl, 1);
    // Both menus begin below the host; adding one to the application window is what moves it into
    // the rebar.
    HWND first = MenuWindow(host.window), second = MenuWindow(host.window);
    EXPECT_EQ(KSC(KSCAddApplWindowMenuS, 8)(appl, first), 1);
    EXPECT_EQ(SendMessageA(rebar, RB_GETBANDCOUNT, 0, 0), 1);
    EXPECT_EQ(GetParent(first), rebar);
    // The band made the rebar taller: the window is laid out again.
    ASSERT_TRUE(PumpUntil([&] { return BoxInParent(KSC(KSCGetApplWindowS, 8)(appl, 0)).y == Height(rebar); }));
    EXPECT_GE(Height(rebar), 22);
    EXPECT_EQ(KSC(KSCAddApplWindowMenuS, 8)(appl, second), 1);
    EXPECT_EQ(SendMessageA(rebar, RB_GETBANDCOUNT, 0, 0), 1) << "no second band";
    // The control needs cbSize to know which version of the structure it gets, and fMask limits
    // the answer to the child window.
    REBARBANDINFOA band{};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_CHILD;
    SendMessageA(rebar, RB_GETBANDINFOA, 0, reinterpret_cast<LPARAM>(&band));
    EXPECT_EQ(band.hwndChild, second);
    EXPECT_EQ(KSC(KSCGetApplWindowS, 8)(appl, 3), second);
    EXPECT_EQ(KSC(KSCAddApplWindowMenuS, 8)(host.window, second), 0) << "no application window";
}

TEST(UipartsApplWindow, WithoutARebarTheMenuLiesOnTopAt22Pixels) {
    CommandHost host;
    // Flag 2 alone gives a status bar and no rebar, so the menu becomes a direct child of the
    // application window and the client area starts below it, at 22.
    HWND appl = KSC(KSCCreateApplWindowS, 8)(host.window, 2);
    HWND menu = MenuWindow(host.window);
    KSC(KSCAddApplWindowMenuS, 8)(appl, menu);
    SendMessageA(appl, WM_SIZE, 0, 0);
    EXPECT_EQ(GetParent(menu), appl);
    EXPECT_EQ(BoxInParent(menu), (Box{0, 0, 400, 22}));
    EXPECT_EQ(BoxInParent(KSC(KSCGetApplWindowS, 8)(appl, 0)).y, 22);
}

TEST(UipartsApplWindow, ClosingClosesThePartsAndTheWindowLivesOnSafely) {
    CommandHost host;
    HWND appl = KSC(KSCCreateApplWindowS, 8)(host.window, 3);
    // Closing leaves the window itself standing, unlike the button bar, which WM_CLOSE destroys;
    // it takes DestroyWindow at the end to remove it.
    SendMessageA(appl, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(appl));
    EXPECT_EQ(KSC(KSCGetApplWindowS, 8)(appl, 0), nullptr) << "closed";
    // Its record is still there: sizes and notifications after the close are safe.
    SendMessageA(appl, WM_SIZE, 0, 0);
    NMHDR header{appl, 0, static_cast<UINT>(NM_CLICK)};
    SendMessageA(appl, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    SendMessageA(appl, WM_COMMAND, 77, 0);
    // Exactly one entry: the command went through, and neither the close nor the notification
    // before it produced another.
    EXPECT_EQ(commands, (std::vector<WPARAM>{77})) << "commands still go up";
    DestroyWindow(appl);
    EXPECT_FALSE(IsWindow(appl));
}

TEST(UipartsMenuWindow, EntriesAreDropDownButtonsOfTheMenusItems) {
    CommandHost host;
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), "&File");
    AppendMenuA(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), "&View");
    HWND menu = KSC(KSCCreateMenuS, 8)(host.window, bar);
    ASSERT_NE(menu, nullptr);
    HWND toolbar = ToolbarOf(menu);
    ASSERT_EQ(SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0), 2);
    for (int i = 0; i < 2; ++i) {
        TBBUTTON button{};
        SendMessageA(toolbar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&button));
        // Both bits have to be set; masking keeps further styles of the button out of the
        // comparison.
        EXPECT_EQ(button.fsStyle & (BTNS_DROPDOWN | BTNS_AUTOSIZE), BTNS_DROPDOWN | BTNS_AUTOSIZE);
        // Each button carries its pop-up's handle as its data, in the order of the menu's items.
        EXPECT_EQ(reinterpret_cast<HMENU>(button.dwData), GetSubMenu(bar, i));
    }
    KSCMENUITEM no_text{nullptr, 9, nullptr};
    // An entry without text is refused with 0 here, while the button bar answers 1 to the same
    // omission.
    EXPECT_EQ(KSC(KSCAppendMenuS, 8)(menu, &no_text), 0);
    KSCMENUITEM entry{"&Help", 9, nullptr};
    EXPECT_EQ(KSC(KSCAppendMenuS, 8)(host.window, &entry), 0) << "no menu window";
    // The test made this menu and destroys it; its pop-ups go with it.
    DestroyMenu(bar);
}

TEST(UipartsMenuWindow, AProcessHasAtMostAHundredMenuWindows) {
    CommandHost host;
    std::vector<HWND> menus;
    for (int i = 0; i < 100; ++i) {
        menus.push_back(KSC(KSCCreateMenuS, 8)(host.window, nullptr));
        ASSERT_NE(menus.back(), nullptr) << i;
    }
    EXPECT_EQ(KSC(KSCCreateMenuS, 8)(host.window, nullptr), nullptr) << "the 101st";
    // A slot from the middle is given up, so the next creation has to find a gap and cannot rely
    // on the last position. The other menus go with the host, which frees their slots for later
    // tests.
    DestroyWindow(menus[37]);
    EXPECT_NE(KSC(KSCCreateMenuS, 8)(host.window, nullptr), nullptr) << "a free slot again";
}

TEST(UipartsMenuWindow, AfterADropDownTheKeysStartFromThatEntryWhateverItsCommand) {
    CommandHost host;
    HWND menu = KSC(KSCCreateMenuS, 8)(host.window, nullptr);
    // Ids differ from the positions 0, 1 and 2, so taking a command for an index would show up in
    // the hot item.
    const int ids[] = {5, 7, 9};
    for (int id : ids) {
        KSCMENUITEM entry{"entry", id, nullptr};
        KSC(KSCAppendMenuS, 8)(menu, &entry);
    }
    HWND toolbar = ToolbarOf(menu);
    NMTOOLBARA drop{};
    drop.hdr = {toolbar, 0, static_cast<UINT>(TBN_DROPDOWN)};
    drop.iItem = 7;
    SendMessageA(menu, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&drop));
    MSG open{};
    // Removed from the queue, not just looked at, so that no later pump acts on it.
    EXPECT_TRUE(PeekMessageA(&open, menu, 0x2B10, 0x2B10, PM_REMOVE)) << "its pop-up is to open";
    EXPECT_EQ(open.wParam, 7u);
    SendMessageA(menu, WM_KEYDOWN, VK_RIGHT, 0);
    // Command 7 sits at position 1, so one step right gives 2; the next step passes the last of
    // three entries and comes back to 0.
    EXPECT_EQ(SendMessageA(toolbar, TB_GETHOTITEM, 0, 0), 2) << "the entry after the second";
    SendMessageA(menu, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(SendMessageA(toolbar, TB_GETHOTITEM, 0, 0), 0) << "wraps";
}

}  // namespace
}  // namespace ks::test
