// Input tests of the menu window: real keyboard and mouse input (SendInput)
// on the active window. Alt enters and leaves the menu bar; with a pop-up
// open, Right and Left move to the next pop-up and wrap around, the mouse
// moved over another entry opens its pop-up, and a chosen command reaches
// the parent while the focus goes back. They run alone (ctest test
// uiparts_input, label "input"): another program's window could take the
// input away from them.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "tests/support/windows/driver.h"
#include "tests/support/windows/input.h"
#include "tests/uiparts/containerkit.h"
#include "tests/uiparts/notifications.h"
#include "tests/uiparts/uiparts.h"

namespace ks::test {
namespace {

std::vector<WPARAM> chosen;

// The times a menu loop of this thread went idle (WM_ENTERIDLE is sent just
// before it waits, and the wait reads the display's pending events).
std::atomic<int> menu_idles{0};

LRESULT CALLBACK CountIdles(int code, WPARAM w, LPARAM l) {
    if (code >= 0 && reinterpret_cast<const CWPSTRUCT*>(l)->message == WM_ENTERIDLE) {
        ++menu_idles;
    }
    return CallNextHookEx(nullptr, code, w, l);
}

// Asks the host's thread to move the mouse to the point in lParam.
constexpr UINT kMoveMouse = WM_APP + 1;

LRESULT CALLBACK MenuHostProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == kMoveMouse) {
        MouseTo({static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))});
        return 0;
    }
    if (message == WM_COMMAND && l == 0) {  // menu commands (the edit field's come with its handle)
        chosen.push_back(w);
        return 0;
    }
    return DefWindowProcA(window, message, w, l);
}

// An active top-level window with an edit field that has the focus, and a
// menu window of entries 1, 2 and 3 (commands 101, 102, 201, ...).
struct MenuScene {
    MenuScene() {
        KSC(KSCInitControlsS, 0)();
        chosen.clear();
        host = CreateWindowExA(0, TestClass("KestrumMenuHost", MenuHostProc), "menu host", WS_POPUP | WS_VISIBLE, 100,
                               100, 400, 200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        SetForegroundWindow(host);
        SetActiveWindow(host);
        edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 60, 200, 24, host, nullptr,
                               nullptr, nullptr);
        menu = KSC(KSCCreateMenuS, 8)(host, nullptr);
        const char* names[] = {"&File", "&Edit", "&Help"};
        for (int i = 0; i < 3; ++i) {
            HMENU popup = CreatePopupMenu();
            AppendMenuA(popup, MF_STRING, static_cast<UINT_PTR>(100 * (i + 1) + 1), "first");
            AppendMenuA(popup, MF_STRING, static_cast<UINT_PTR>(100 * (i + 1) + 2), "second");
            popups.push_back(popup);
            KSCMENUITEM entry{names[i], i + 1, popup};
            KSC(KSCAppendMenuS, 8)(menu, &entry);
        }
        MoveWindow(menu, 0, 0, 400, 22, TRUE);
        toolbar = FindWindowExA(menu, nullptr, TOOLBARCLASSNAMEA, nullptr);
        SetFocus(edit);
        idle_hook = SetWindowsHookExA(WH_CALLWNDPROC, CountIdles, nullptr, GetCurrentThreadId());
    }
    ~MenuScene() {
        UnhookWindowsHookEx(idle_hook);
        DestroyWindow(host);
        for (HMENU popup : popups) {
            DestroyMenu(popup);
        }
    }
    bool Pressed(int command) const { return SendMessageA(toolbar, TB_ISBUTTONPRESSED, command, 0) != 0; }
    POINT Centre(int index) const {
        RECT r{};
        SendMessageA(toolbar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(toolbar, &at);
        return at;
    }
    // The mouse moved while a pop-up runs. Under Wine the pop-up's thread
    // holds the display's pointer grab then, so the move is made on that
    // thread: made from another one, the display's pointer would stay where
    // it was and bring the earlier place back whenever the loop reads the
    // display's events.
    void MoveDuringPopup(POINT at) const { PostMessageA(host, kMoveMouse, 0, MAKELPARAM(at.x, at.y)); }
    // From the driver: returns once the pop-up's loop has gone idle twice
    // after this call, so that every mouse message queued before it has been
    // handled (Wine turns the display's pointer events into input when the
    // loop waits).
    bool Idled() const {
        for (int i = 0; i < 2; ++i) {
            const int before = menu_idles;
            PostMessageA(host, WM_NULL, 0, 0);
            if (!WaitUntil([&] { return menu_idles > before; }, 3s)) {
                ADD_FAILURE() << "the pop-up's loop did not go idle";
                return false;
            }
        }
        return true;
    }
    HWND host = nullptr, edit = nullptr, menu = nullptr, toolbar = nullptr;
    HHOOK idle_hook = nullptr;
    std::vector<HMENU> popups;
};

TEST(UipartsMenuWindowInput, AltEntersTheMenuBarAndAltOrEscapeLeavesIt) {
    MenuScene s;
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == s.edit; }));
    PressKey(VK_MENU);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == s.menu; })) << "Alt pressed and released";
    EXPECT_EQ(SendMessageA(s.toolbar, TB_GETHOTITEM, 0, 0), 0) << "the first entry lit";
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == s.edit; })) << "Escape gives the focus back";
    EXPECT_EQ(SendMessageA(s.toolbar, TB_GETHOTITEM, 0, 0), -1);
    PressKey(VK_MENU);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == s.menu; }));
    PressKey(VK_MENU);
    EXPECT_TRUE(PumpUntil([&] { return GetFocus() == s.edit; })) << "Alt again leaves";
}

TEST(UipartsMenuWindowInput, ArrowsAndTheMouseMoveBetweenOpenPopupsAndACommandIsChosen) {
    MenuScene s;
    std::atomic<bool> done{false};
    RunWithDriver(
        [&] { PumpUntil([&] { return done.load(); }, std::chrono::milliseconds(8000)); },
        [&] {
            auto open = [&](int command) { return WaitUntil([&] { return s.Pressed(command); }, 3s); };
            ClickAt(s.Centre(0));
            EXPECT_TRUE(open(1)) << "a click opens the first pop-up";
            const struct {
                WORD key;
                int opens;
            } steps[] = {{VK_RIGHT, 2}, {VK_RIGHT, 3}, {VK_RIGHT, 1}, {VK_LEFT, 3}};
            // The pointer rests over the first entry meanwhile: the mouse
            // messages sent at its place as pop-ups come and go (read once the
            // loop goes idle) are no moves and leave the pop-up alone.
            for (const auto& step : steps) {
                PressKey(step.key);
                EXPECT_TRUE(open(step.opens) && s.Idled() && s.Pressed(step.opens))
                    << "key " << step.key << " opens " << step.opens;
            }
            // Hot tracking: the mouse moving over another entry opens its
            // pop-up (moves are coalesced: it moves about the entry until
            // then, and again when a late message moved the pop-up back).
            auto hover = [&](int index, int command) {
                const POINT centre = s.Centre(index);
                for (int i = 0; i < 20; ++i) {
                    s.MoveDuringPopup({centre.x + (i % 2 == 0 ? 1 : -1), centre.y});
                    if (WaitUntil([&] { return s.Pressed(command); }, 100ms) && s.Idled() && s.Pressed(command)) {
                        return true;
                    }
                }
                return false;
            };
            EXPECT_TRUE(hover(1, 2)) << "the mouse over the second entry";
            EXPECT_TRUE(hover(0, 1)) << "and over the first";
            PressKey(VK_DOWN);
            PressKey(VK_RETURN);
            EXPECT_TRUE(WaitUntil([&] { return !chosen.empty(); }, 3s));
            done = true;
        });
    EXPECT_EQ(chosen, (std::vector<WPARAM>{101}));
    EXPECT_TRUE(PumpUntil([&] { return GetFocus() == s.edit; })) << "the focus goes back";
}

TEST(UipartsMenuWindowInput, AClickOpensAnEntrysPopupAndASecondClickClosesIt) {
    MenuScene s;
    std::atomic<bool> done{false};
    RunWithDriver([&] { PumpUntil([&] { return done.load(); }, std::chrono::milliseconds(8000)); },
                  [&] {
                      ClickAt(s.Centre(1));
                      EXPECT_TRUE(WaitUntil([&] { return s.Pressed(2); }, 3s)) << "open";
                      WindowQuery popup;
                      popup.class_name = "#32768";
                      EXPECT_NE(WaitForWindow(popup, 3s), nullptr);
                      ClickAt(s.Centre(1));
                      EXPECT_TRUE(WaitUntil([&] { return !s.Pressed(2) && FindWindowNow(popup) == nullptr; }, 3s))
                          << "closed";
                      done = true;
                  });
    EXPECT_TRUE(chosen.empty());
}

}  // namespace
}  // namespace ks::test
