// The toolkit's start-up and its miscellaneous window functions: modules
// started and ended twice, message queues shown in boxes, windows centred
// and moved, the tracking loop's four results, scroll bars.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lib/dbc/messages/msgqueue.h"
#include "tests/support/windows/driver.h"
#include "tests/support/windows/references.h"
#include "tests/uiparts/uiparts.h"

namespace ks::test {
namespace {

// Lets a unique_ptr own a message queue, so that it is destroyed also when an ASSERT leaves the
// test early.
struct QueueDeleter {
    void operator()(void* queue) const { DBCDestroyMsgQueueS(queue); }
};
using Queue = std::unique_ptr<void, QueueDeleter>;

// Starts are not counted against ends: after two starts the first end already removes the window
// class, and the second end still returns 1.
TEST(UipartsStartUp, StartsTwiceEndsTwiceAndRegistersItsClassOnce) {
    WNDCLASSA info{};
    EXPECT_EQ(KSC(KSCInitControlsS, 0)(), 1);
    EXPECT_EQ(KSC(KSCInitControlsS, 0)(), 1);
    EXPECT_TRUE(GetClassInfoA(Toolkit().module(), KSC_MESSAGE_ONLY_CLASS, &info));
    EXPECT_EQ(KSC(KSCTerminateControlsS, 0)(), 1);
    EXPECT_FALSE(GetClassInfoA(Toolkit().module(), KSC_MESSAGE_ONLY_CLASS, &info));
    EXPECT_EQ(KSC(KSCTerminateControlsS, 0)(), 1);
    EXPECT_EQ(KSC(KSCInitMiscS, 0)(), 1);
    EXPECT_EQ(KSC(KSCTerminateMiscS, 0)(), 1);
}

TEST(UipartsResources, TheTextsAndMenusAreTheModulesOwn) {
    const struct {
        UINT id;
        const char* text;
    } strings[] = {
        {9000, "KESTRUM - Message"}, {9100, "Network Resources"}, {9101, "KESTRUM Connections"},
        {9102, " All Folders"},      {9103, " Contents of"},      {9200, "Container"},
        {9201, "Name"},              {9202, "Type"},              {9300, "<unknown>"},
        {9301, "Computer"},          {9302, "Harddisk"},          {9303, "Diskette"},
        {9304, "CD-ROM"},            {9305, "Folder"},            {9306, "File"},
        {9307, "Network"},           {9308, "Connections"},       {9309, "Local Computer"},
    };
    for (const auto& c : strings) {
        char text[64] = {};
        // LoadStringA returns the number of characters copied and 0 for a missing id, so a missing
        // string is reported apart from a wrong one.
        EXPECT_GT(LoadStringA(Toolkit().module(), c.id, text, sizeof text), 0) << c.id;
        EXPECT_STREQ(text, c.text) << c.id;
    }
    const struct {
        int menu;
        const char* popup;
        std::vector<std::pair<UINT, std::string>> items;
    } menus[] = {
        {7000, "&View", {{7100, "&Large Icons"}, {7101, "&Small Icons"}, {7102, "L&ist"}, {7103, "&Details"}}},
        {7001, "&Directory", {{7104, "&Refresh"}}},
        {7002, "&View", {{7100, "&Large Icons"}, {7101, "&Small Icons"}, {7102, "L&ist"}, {7103, "&Details"}}},
    };
    for (const auto& m : menus) {
        SCOPED_TRACE(m.menu);
        // The loaded menu is a bar whose entry at position 0 is the pop-up to check. That entry is
        // read by position because a pop-up has no command id to look it up by.
        HMENU menu = LoadMenuA(Toolkit().module(), MAKEINTRESOURCEA(m.menu));
        ASSERT_NE(menu, nullptr);
        char text[64] = {};
        GetMenuStringA(menu, 0, text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, m.popup);
        HMENU popup = GetSubMenu(menu, 0);
        // The loop below indexes m.items by the pop-up's own count, so a different count has to
        // end the test first.
        ASSERT_EQ(GetMenuItemCount(popup), static_cast<int>(m.items.size()));
        for (int i = 0; i < GetMenuItemCount(popup); ++i) {
            GetMenuStringA(popup, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            EXPECT_EQ(GetMenuItemID(popup, i), m.items[static_cast<std::size_t>(i)].first);
            EXPECT_EQ(text, m.items[static_cast<std::size_t>(i)].second);
        }
        // This destroys the pop-up along with the bar, so the pop-up needs no call of its own.
        DestroyMenu(menu);
    }
    for (int cursor : {8000, 8001, 8002}) {
        EXPECT_NE(LoadCursorA(Toolkit().module(), MAKEINTRESOURCEA(cursor)), nullptr) << cursor;
    }
    EXPECT_NE(LoadImageA(Toolkit().module(), MAKEINTRESOURCEA(2400), IMAGE_BITMAP, 0, 0, 0), nullptr);
    // The icons of the entry types, small (even) and large (odd), and the
    // expand and collapse boxes.
    for (int icon = 2100; icon <= 2115; ++icon) {
        // For example 2100 has to be 16 pixels wide and 2101 has to be 32.
        const int size = icon % 2 == 0 ? 16 : 32;
        // Width and height 0 without LR_DEFAULTSIZE load the icon at the size stored in the
        // resource. With the default size the width check below would see the system's icon size
        // instead.
        HICON loaded = static_cast<HICON>(
            LoadImageA(Toolkit().module(), MAKEINTRESOURCEA(icon), IMAGE_ICON, 0, 0, 0));
        ASSERT_NE(loaded, nullptr) << icon;
        ICONINFO info{};
        // GetIconInfo creates new bitmaps for the mask and the colours. They belong to the caller
        // and are deleted here separately from the icon.
        GetIconInfo(loaded, &info);
        BITMAP mask{};
        GetObjectA(info.hbmMask, sizeof mask, &mask);
        EXPECT_EQ(mask.bmWidth, size) << icon;
        DeleteObject(info.hbmMask);
        DeleteObject(info.hbmColor);
        DestroyIcon(loaded);
    }
    for (int icon : {2500, 2501}) {
        EXPECT_NE(LoadIconA(Toolkit().module(), MAKEINTRESOURCEA(icon)), nullptr) << icon;
    }
    for (int dialog : {1000, 1001}) {
        // Looking the resource up shows that the template is there without creating a dialog from
        // it.
        EXPECT_NE(FindResourceA(Toolkit().module(), MAKEINTRESOURCEA(dialog), MAKEINTRESOURCEA(5)), nullptr)
            << dialog;  // RT_DIALOG
    }
}

// What one message box showed, read before the box is answered.
struct BoxSeen {
    std::string title;
    std::string text;
};

// Shows `queue` with KSCDisplayMsgQueueS while the driver answers each box
// with the next of `answers`, and reports the boxes it saw.
std::vector<BoxSeen> ShowQueue(HWND owner, DBCHANDLE queue, std::vector<int> answers,
                               const char* reference = nullptr) {
    std::vector<BoxSeen> seen;
    // The display call returns only when its boxes are answered, so the answers have to come from
    // the driver running beside it.
    RunWithDriver([&] { KSC(KSCDisplayMsgQueueS, 8)(owner, queue); },
                  [&] {
                      for (int answer : answers) {
                          HWND box = WaitForWindow(DialogOwnedBy(owner));
                          // A fatal failure inside the lambda leaves only the driver, not the
                          // test. The list then comes back shorter than `answers`, which is why
                          // the callers check its size before they index it.
                          ASSERT_NE(box, nullptr) << "box " << seen.size() + 1;
                          seen.push_back({TextOf(box), TextOf(GetDlgItem(box, 0xFFFF))});
                          // The box was just added, so a size of 1 means the first box: only that
                          // one is compared with the reference, and before the click closes it.
                          if (reference != nullptr && seen.size() == 1) {
                              ExpectWindowMatches(box, "uiparts", reference);
                          }
                          Click(GetDlgItem(box, answer));
                          // Without this wait the next round could find the same box again while
                          // it is still closing.
                          WaitClosed(box);
                      }
                  });
    return seen;
}

TEST(UipartsMessageBoxes, EachRecordIsOneBoxAndCancelDiscardsTheRest) {
    TestWindow owner("message owner");
    ASSERT_EQ(KSC(KSCInitControlsS, 0)(), 1);
    Queue queue(DBCCreateMsgQueueS(nullptr));
    DBCRegisterMsgNoPrefixS(queue.get(), "01000", 0, 1, "first, a warning");
    DBCRegisterMsgNoPrefixS(queue.get(), "HY000", 0, -1, "second, an error");
    DBCRegisterMsgNoPrefixS(queue.get(), "HY000", 0, -1, "third, never shown");
    // Two answers for three records: OK goes on to the second, and Cancel there has to keep the
    // third from appearing.
    const auto seen = ShowQueue(owner.get(), queue.get(), {IDOK, IDCANCEL}, "message-box");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].title, "KESTRUM - Message");
    // The record registered with "01000" and 1 is shown behind "Info: ", the one with "HY000" and
    // -1 behind "Error: ".
    EXPECT_EQ(seen[0].text, "Info: first, a warning");
    EXPECT_EQ(seen[1].text, "Error: second, an error");
    EXPECT_EQ(FindWindowNow(DialogOwnedBy(owner.get())), nullptr) << "no third box";
    // Cancel empties the queue: the third record is gone, not kept for the next display. The check
    // of an empty queue below relies on this.
    EXPECT_EQ(DBCQueryMsgS(queue.get(), nullptr, nullptr, nullptr, nullptr, 0, nullptr), DBC_NO_DATA);

    // An empty queue shows nothing.
    EXPECT_TRUE(ShowQueue(owner.get(), queue.get(), {}).empty());
    // With no answers the driver looks for no box, so the absence of one is checked here.
    EXPECT_EQ(FindWindowNow(DialogOwnedBy(owner.get())), nullptr);
    KSC(KSCTerminateControlsS, 0)();
}

TEST(UipartsMessageBoxes, ATitleIsCutTo255CharactersAndNullChangesNothing) {
    TestWindow owner("title owner");
    ASSERT_EQ(KSC(KSCInitControlsS, 0)(), 1);
    const std::string long_title(300, 'T');
    // The order of the cases matters, since the title lasts from one to the next: the null case
    // expects the 255 characters that the case before it set.
    const struct {
        const char* set;
        std::string shown;
    } cases[] = {{long_title.c_str(), std::string(255, 'T')}, {nullptr, std::string(255, 'T')}, {"Short", "Short"}};
    for (const auto& c : cases) {
        KSC(KSCSetMessageTitleS, 4)(c.set);
        // A new queue with a single record for each case, so that exactly one box needs an answer.
        Queue queue(DBCCreateMsgQueueS(nullptr));
        DBCRegisterMsgNoPrefixS(queue.get(), "01000", 0, 1, "note");
        const auto seen = ShowQueue(owner.get(), queue.get(), {IDOK});
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].title, c.shown);
    }
    KSC(KSCTerminateControlsS, 0)();
}

RECT WindowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

TEST(UipartsPlacement, CentringKeepsTheWindowOnTheDesktop) {
    RECT desktop = WindowRect(GetDesktopWindow());
    const int dw = desktop.right - desktop.left;
    const int dh = desktop.bottom - desktop.top;
    // The expected corner is half of the free room, but never below 0. On a desktop 1024 wide, a
    // width of 200 gives (1024 - 200) / 2 = 412, while 1324 would give -150 and is held at 0. Each
    // direction is limited on its own, as the last case shows.
    const struct {
        const char* name;
        int width, height;
        int left, top;  // expected
    } cases[] = {
        {"small", 200, 100, (dw - 200) / 2, (dh - 100) / 2},
        {"larger than the desktop", dw + 300, dh + 200, 0, 0},
        {"wider only", dw + 10, 100, 0, (dh - 100) / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestWindow window("centred", c.width, c.height, WS_POPUP | WS_VISIBLE);
        KSC(KSCCenterWindowS, 4)(window.get());
        const RECT at = WindowRect(window.get());
        EXPECT_EQ(at.left, c.left);
        EXPECT_EQ(at.top, c.top);
        // A window larger than the desktop is moved but not made smaller.
        EXPECT_EQ(at.right - at.left, c.width);
    }
    // A child is centred over its parent (in screen terms, then moved as a child).
    TestWindow parent("parent", 400, 300, WS_POPUP | WS_VISIBLE);
    HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 50, parent.get(), nullptr,
                                 nullptr, nullptr);
    KSC(KSCCenterWindowS, 4)(child);
    RECT relative{};
    ASSERT_TRUE(KSC(KSCGetRelativeRectS, 8)(child, &relative));
    // MoveWindow takes the screen position computed from the parent as client coordinates.
    const RECT p = WindowRect(parent.get());
    // The offsets are half of the room left in the parent: (400 - 100) / 2 = 150 across and (300 -
    // 50) / 2 = 125 down. The parent has no border, so its client area starts at its window
    // corner.
    EXPECT_EQ(relative.left, p.left + 150);
    EXPECT_EQ(relative.top, p.top + 125);
}

// Counts the moves a window is asked for.
LRESULT CALLBACK CountMoves(HWND window, UINT message, WPARAM w, LPARAM l) {
    // This message comes before a change of position or size is carried out, so a request is
    // counted even if it would change nothing.
    if (message == WM_WINDOWPOSCHANGING) {
        // The count is kept in a window property, as a number stored in the handle. A property not
        // yet set reads as null, which makes the count start at 0.
        SetPropA(window, "moves", reinterpret_cast<HANDLE>(reinterpret_cast<INT_PTR>(GetPropA(window, "moves")) + 1));
    }
    return KSC(KSCPrevWindowProcS, 20)(CountMoves, window, message, w, l);
}

TEST(UipartsPlacement, MovingToWhereTheWindowStandsMovesNothing) {
    TestWindow parent("parent", 400, 300);
    HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 20, 100, 50, parent.get(), nullptr,
                                 nullptr, nullptr);
    // Subclassed only after creation, so messages sent while the child was being created are not
    // counted.
    KSC(KSCSubclassWindowS, 8)(child, CountMoves);
    auto moves = [&] { return reinterpret_cast<INT_PTR>(GetPropA(child, "moves")); };
    // These are the values the child was created with: the call succeeds without asking the window
    // to move.
    EXPECT_TRUE(KSC(KSCMoveWindowS, 24)(child, 10, 20, 100, 50, TRUE));
    EXPECT_EQ(moves(), 0);
    EXPECT_TRUE(KSC(KSCMoveWindowS, 24)(child, 30, 20, 100, 50, TRUE));
    EXPECT_EQ(moves(), 1);
    RECT rect{};
    EXPECT_TRUE(KSC(KSCGetRelativeRectS, 8)(child, &rect));
    EXPECT_EQ(rect.left, 30);
    // The rectangle may be null; the result then only tells whether there is a relative rectangle
    // to get.
    EXPECT_TRUE(KSC(KSCGetRelativeRectS, 8)(child, nullptr));
    // A window without parent has no relative rectangle and is not moved.
    EXPECT_FALSE(KSC(KSCGetRelativeRectS, 8)(parent.get(), &rect));
    EXPECT_FALSE(KSC(KSCMoveWindowS, 24)(parent.get(), 0, 0, 10, 10, TRUE));
    // A window's properties have to be removed before it is destroyed, and the child goes with its
    // parent.
    RemovePropA(child, "moves");
}

// The results are 1 for Enter, 0 for Escape, 2 for a mouse press outside the pop-up and -1 for a
// cancelled mode or a quit. Messages are posted before each call because the loop returns only
// once one of them ends it.
TEST(UipartsTracking, TheLoopEndsWithTheResultOfWhatCameFirst) {
    TestWindow outside("outside", 200, 100);
    TestWindow popup("popup", 200, 100, WS_POPUP | WS_VISIBLE);
    // A child of the pop-up: a click on it has another window handle than the pop-up's, but still
    // counts as inside.
    HWND inner = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, popup.get(), nullptr,
                                 nullptr, nullptr);
    const struct {
        const char* name;
        HWND target;
        UINT message;
        WPARAM w;
        int result;
        bool delivered_again;  // the ending message is posted again
    } cases[] = {
        {"enter", popup.get(), WM_KEYDOWN, VK_RETURN, 1, false},
        {"escape", popup.get(), WM_KEYDOWN, VK_ESCAPE, 0, false},
        {"click outside", outside.get(), WM_LBUTTONDOWN, 0, 2, true},
        {"caption click outside", outside.get(), WM_NCRBUTTONDOWN, HTCAPTION, 2, true},
        {"cancel mode", popup.get(), WM_CANCELMODE, 0, -1, false},
        {"quit", nullptr, WM_QUIT, 7, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A click inside comes first and is dispatched, not an end.
        PostMessageA(inner, WM_LBUTTONDOWN, 0, 0);
        // WM_QUIT belongs to the thread and not to a window, so it is made with PostQuitMessage.
        // Its exit code 7 comes back as the message's wParam.
        if (c.target == nullptr) {
            PostQuitMessage(static_cast<int>(c.w));
        } else {
            PostMessageA(c.target, c.message, c.w, 0);
        }
        EXPECT_EQ(KSC(KSCTrackWindowS, 4)(popup.get()), c.result);
        MSG msg{};
        // Looks for the ending message and also takes it out of the queue. A quit or an outside
        // click left there would end the next case's loop too early.
        const bool again = PeekMessageA(&msg, nullptr, c.message, c.message, PM_REMOVE) != FALSE;
        EXPECT_EQ(again, c.delivered_again);
        if (again) {
            // In the outside click case this also tells the two button presses apart: the message
            // found has to be the one for `outside`, not the earlier one for `inner`. For the quit
            // both handles are null.
            EXPECT_EQ(msg.hwnd, c.target);
            EXPECT_EQ(msg.wParam, c.w);
        }
    }
}

TEST(UipartsScrolling, BarsAppearWhereTheContentIsLargerAndLinesStopAtTheEnd) {
    TestWindow window("scrolled", 300, 200, WS_POPUP | WS_VISIBLE);
    HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, window.get(), nullptr,
                                 nullptr, nullptr);
    int width = 0, height = 0;
    // The content is 100 by 400 in a window of 300 by 200, so only the vertical bar is needed.
    KSC(KSCSetScrollBarsS, 20)(window.get(), 100, 400, &width, &height);
    RECT client{};
    GetClientRect(window.get(), &client);
    // The client area is read after the call, so its width is already less the vertical bar.
    EXPECT_EQ(width, client.right) << "no horizontal bar: the client width";
    EXPECT_EQ(height, 400);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(window.get(), SB_VERT, &info));
    EXPECT_EQ(info.nMax, 400);
    EXPECT_EQ(static_cast<int>(info.nPage), client.bottom);
    // Page down as far as it goes, then a line: nothing moves any more.
    const int range_end = 400 - client.bottom + 1;
    for (int i = 0; i < 5; ++i) {
        KSC(KSCScrollWindowS, 16)(window.get(), WM_VSCROLL, SB_PAGEDOWN, 0);
    }
    GetScrollInfo(window.get(), SB_VERT, &info);
    EXPECT_EQ(info.nPos, range_end);
    RECT rect{};
    KSC(KSCGetRelativeRectS, 8)(child, &rect);
    // The child started at top 0 and moves up as the position grows, so its top is the negative
    // position, here -201.
    EXPECT_EQ(rect.top, -range_end);
    KSC(KSCScrollWindowS, 16)(window.get(), WM_VSCROLL, SB_LINEDOWN, 0);
    KSC(KSCGetRelativeRectS, 8)(child, &rect);
    EXPECT_EQ(rect.top, -range_end);
    KSC(KSCScrollWindowS, 16)(window.get(), WM_VSCROLL, SB_LINEUP, 0);
    KSC(KSCGetRelativeRectS, 8)(child, &rect);
    // A line is 5 pixels: one line up takes the child from -201 to -196.
    EXPECT_EQ(rect.top, -range_end + 5);
}

TEST(UipartsMenus, TheFirstPopupOfAMenuIsAppendedSharedBehindASeparator) {
    HMENU source = LoadMenuA(Toolkit().module(), MAKEINTRESOURCEA(7001));
    ASSERT_NE(source, nullptr);
    HMENU menu = CreateMenu();
    AppendMenuA(menu, MF_STRING, 1, "&File");
    EXPECT_EQ(KSC(KSCAppendSubMenuS, 8)(menu, source), 1);
    // The single entry has become three: "&File" at 0, the separator at 1 and the pop-up at 2.
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    char text[64] = {};
    GetMenuStringA(menu, 2, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Directory");
    // The same handle, not a copy, so the pop-up now hangs in two menus at once.
    EXPECT_EQ(GetSubMenu(menu, 2), GetSubMenu(source, 0));
    EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 2), 0), 7104u);
    // DestroyMenu also destroys the pop-ups still attached to a menu. The shared one is detached
    // first, without being destroyed, so that only destroying `source` ends it.
    RemoveMenu(menu, 2, MF_BYPOSITION);  // the pop-up stays the source's
    DestroyMenu(menu);
    DestroyMenu(source);
}

}  // namespace
}  // namespace ks::test
