// Subclass chains, the icon and text holders, and the layout engine on real
// windows: call order, holders' answers, properties gone with the window,
// and children laid out by anchors and docking as the parent changes size.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/windows/driver.h"
#include "tests/support/windows/references.h"
#include "tests/uiparts/uiparts.h"

namespace ks::test {
namespace {

// Shared by the three window procedures below, which have no parameter for a place to record in. A
// test clears it before sending the message it wants to follow.
std::vector<std::string> calls;

// Passes its own address along, which tells the toolkit where in the window's chain to go on from.
// The result of the next procedure is returned unchanged, so an answer from the end of the chain
// reaches the sender.
LRESULT CALLBACK First(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_USER) {
        calls.emplace_back("first");
    }
    return KSC(KSCPrevWindowProcS, 20)(First, window, message, w, l);
}

LRESULT CALLBACK Second(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_USER) {
        calls.emplace_back("second");
    }
    return KSC(KSCPrevWindowProcS, 20)(Second, window, message, w, l);
}

// The window class's own procedure and so the end of the chain. It answers 42, which the default
// procedure would not give, to show that the result came from here.
LRESULT CALLBACK Original(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_USER) {
        calls.emplace_back("original");
        return 42;
    }
    return DefWindowProcA(window, message, w, l);
}

// The class is registered on the first call only, since registering the same name again would
// fail. The window is never shown, and the caller destroys it.
HWND PlainWindow(const char* text = "plain") {
    static const ATOM registered = [] {
        WNDCLASSA c{};
        c.lpfnWndProc = Original;
        c.hInstance = GetModuleHandleA(nullptr);
        c.lpszClassName = "KestrumSubclassed";
        return RegisterClassA(&c);
    }();
    EXPECT_NE(registered, 0);
    return CreateWindowExA(0, "KestrumSubclassed", text, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

// The toolkit's properties of a window (Wine keeps some of its own).
BOOL CALLBACK CollectProperty(HWND, LPSTR name, HANDLE, ULONG_PTR param) {
    // Atoms have no name to read.
    if ((reinterpret_cast<ULONG_PTR>(name) >> 16) != 0 && std::string(name).rfind("KSC", 0) == 0) {
        reinterpret_cast<std::vector<std::string>*>(param)->emplace_back(name);
    }
    // FALSE would end the enumeration at the first property.
    return TRUE;
}

// The enumeration finishes before EnumPropsExA returns, so the callback may write into the local
// vector.
std::vector<std::string> Properties(HWND window) {
    std::vector<std::string> names;
    EnumPropsExA(window, CollectProperty, reinterpret_cast<LPARAM>(&names));
    return names;
}

// Of the five installs only the first two count: a procedure already in the chain, a null window
// and a null procedure are ignored. The repeated First does not move to the front either, or it
// would be recorded before "second".
TEST(UipartsSubclass, LaterProceduresRunFirstAndEachIsInstalledOnce) {
    HWND window = PlainWindow();
    KSC(KSCSubclassWindowS, 8)(window, First);
    KSC(KSCSubclassWindowS, 8)(window, Second);
    KSC(KSCSubclassWindowS, 8)(window, First);  // changes nothing
    KSC(KSCSubclassWindowS, 8)(nullptr, First);
    KSC(KSCSubclassWindowS, 8)(window, nullptr);
    calls.clear();
    EXPECT_EQ(SendMessageA(window, WM_USER, 0, 0), 42);
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "first", "original"}));
    // Two installs took effect and two properties are found; the ignored calls left none behind.
    EXPECT_EQ(Properties(window).size(), 2u);
    // A procedure never installed passes straight to the default procedure.
    EXPECT_EQ(KSC(KSCPrevWindowProcS, 20)(Original, window, WM_GETTEXTLENGTH, 0, 0), 5);
    DestroyWindow(window);
}

TEST(UipartsSubclass, HoldersKeepIconsAndTextApartFromTheWindow) {
    HWND window = PlainWindow("own text");
    EXPECT_EQ(KSC(KSCSubclassWindowIconS, 4)(window), 1);
    EXPECT_EQ(KSC(KSCSubclassWindowTextS, 4)(window), 1);
    HICON one = LoadIcon(nullptr, IDI_INFORMATION);
    HICON two = LoadIcon(nullptr, IDI_WARNING);
    // The rows run in order on one window, and each builds on what the earlier ones stored.
    // Setting an icon answers with the one it replaces, or 0 for the first. Big and small are held
    // apart; ICON_SMALL2 answers 0 even while a small icon is held, and setting the unknown kind 7
    // answers 0 too.
    const MessageCase icons[] = {
        {"set big", WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(one), 0},
        {"set big again", WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(two), reinterpret_cast<LRESULT>(one)},
        {"get big", WM_GETICON, ICON_BIG, 0, reinterpret_cast<LRESULT>(two)},
        {"get small", WM_GETICON, ICON_SMALL, 0, 0},
        {"set small", WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(one), 0},
        {"get small now", WM_GETICON, ICON_SMALL, 0, reinterpret_cast<LRESULT>(one)},
        {"get small2", WM_GETICON, ICON_SMALL2, 0, 0},
        {"set other", WM_SETICON, 7, reinterpret_cast<LPARAM>(two), 0},
    };
    for (const auto& c : icons) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SendMessageA(window, c.message, c.w, c.l), c.result);
    }
    // The window was created with "own text", so a length of 0 means the holder answers by itself
    // and does not fall back on the window.
    EXPECT_EQ(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0), 0) << "no text held yet";
    EXPECT_TRUE(SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("held text")));
    // Room for four characters and the terminator, so "held text" is cut to "held" and the answer
    // counts the four copied. The held text itself stays whole, as the length of 9 shows.
    char buffer[5] = "xxxx";
    EXPECT_EQ(SendMessageA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 4);
    EXPECT_STREQ(buffer, "held");
    EXPECT_EQ(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0), 9);
    char own[32] = {};
    // Calling the default procedure directly goes round the subclass chain, and with it the
    // holder.
    DefWindowProcA(window, WM_GETTEXT, sizeof own, reinterpret_cast<LPARAM>(own));
    EXPECT_STREQ(own, "own text") << "the window's own text stays";
    // The last message of the window takes the links, icons and text with it.
    EXPECT_EQ(Properties(window).size(), 5u);
    // Sent by hand so that the window still exists afterwards and its properties can be looked at.
    // After a real DestroyWindow there would be no window to ask.
    SendMessageA(window, WM_NCDESTROY, 0, 0);
    EXPECT_TRUE(Properties(window).empty());
    DestroyWindow(window);
}


// A parent whose client area is exactly `width` x `height`.
void SetClientSize(HWND parent, int width, int height) {
    // Starts from the wanted client area and widens it by the frame that the window's styles call
    // for. Left and top can turn negative in this, so the size is taken as differences.
    RECT rect{0, 0, width, height};
    AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongA(parent, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(parent, GWL_EXSTYLE)));
    SetWindowPos(parent, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER);
}

// The parent grows by 100 and 60. Anchors are bits (1 top, 2 bottom, 4 left, 8 right) and keep the
// distance to their edge. Left and right: the child ends at 110, 290 from the right edge, so its
// width becomes 500 - 10 - 290 = 200. Bottom only: it ends 20 above the edge, so it moves to 360 -
// 20 - 30 = 310.
TEST(UipartsLayout, ChildrenFollowTheirAnchorsAndDocksAsTheParentGrows) {
    TestWindow parent("layout", 100, 100, WS_POPUP | WS_VISIBLE);
    SetClientSize(parent.get(), 400, 300);
    // A docked child keeps one measure of its own and takes the other from the parent. Docks do
    // not make room for each other: the left one starts at 0 although the top one covers the first
    // 25 rows.
    const struct {
        const char* name;
        Box start;
        std::int32_t anchors;
        std::int32_t dock;
        Box at_400x300;
        Box at_500x360;
    } cases[] = {
        {"no rule", {10, 10, 50, 20}, 0, 0, {10, 10, 50, 20}, {10, 10, 50, 20}},
        {"left and right", {10, 40, 100, 20}, 4 | 8, 0, {10, 40, 100, 20}, {10, 40, 200, 20}},
        {"bottom only", {10, 250, 80, 30}, 2, 0, {10, 250, 80, 30}, {10, 310, 80, 30}},
        {"right and bottom", {300, 200, 60, 40}, 2 | 8, 0, {300, 200, 60, 40}, {400, 260, 60, 40}},
        {"top and bottom", {200, 20, 30, 100}, 1 | 2, 0, {200, 20, 30, 100}, {200, 20, 30, 160}},
        {"dock top", {5, 5, 10, 25}, 0, 1, {0, 0, 400, 25}, {0, 0, 500, 25}},
        {"dock left", {5, 5, 40, 10}, 0, 2, {0, 0, 40, 300}, {0, 0, 40, 360}},
        {"dock right", {5, 5, 40, 10}, 0, 3, {360, 0, 40, 300}, {460, 0, 40, 360}},
        {"dock bottom", {5, 5, 10, 25}, 0, 4, {0, 275, 400, 25}, {0, 335, 500, 25}},
        {"dock fill beats anchors", {5, 5, 10, 10}, 1 | 2 | 4 | 8, 5, {0, 0, 400, 300}, {0, 0, 500, 360}},
        {"dock out of range keeps its place", {7, 8, 9, 10}, 0, 9, {7, 8, 9, 10}, {7, 8, 9, 10}},
    };
    std::vector<HWND> children;
    for (const auto& c : cases) {
        HWND child = CreateWindowExA(0, "STATIC", c.name, WS_CHILD | WS_VISIBLE, c.start.x, c.start.y,
                                     c.start.width, c.start.height, parent.get(), nullptr, nullptr, nullptr);
        children.push_back(child);
        // Both rules are in place before the parent becomes a layout window; the next test sets
        // its anchor afterwards, so either order has to work.
        KSC(KSCSetLayoutDock, 8)(child, c.dock);
        KSC(KSCSetLayoutAnchor, 8)(child, c.anchors);
    }
    KSC(KSCMakeLayoutWindow, 4)(parent.get());
    for (std::size_t i = 0; i < children.size(); ++i) {
        // Anchored children are still in their starting boxes, because the distances are measured
        // from there. The docked ones have already moved.
        EXPECT_EQ(BoxInParent(children[i]), cases[i].at_400x300) << cases[i].name;
    }
    SetClientSize(parent.get(), 500, 360);
    for (std::size_t i = 0; i < children.size(); ++i) {
        EXPECT_EQ(BoxInParent(children[i]), cases[i].at_500x360) << cases[i].name;
    }
}

TEST(UipartsLayout, ANewLocationOrSizeBecomesTheBaseOfTheDistances) {
    TestWindow parent("layout base", 100, 100, WS_POPUP | WS_VISIBLE);
    SetClientSize(parent.get(), 400, 300);
    HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, parent.get(), nullptr,
                                 nullptr, nullptr);
    KSC(KSCMakeLayoutWindow, 4)(parent.get());
    KSC(KSCSetLayoutAnchor, 8)(child, 8);  // right only
    const std::int32_t location[2] = {300, 100};
    KSC(KSCSetLayoutLocation, 8)(child, location);
    // The right edge is now at 350, which is 50 from the parent's edge.
    EXPECT_EQ(BoxInParent(child), (Box{300, 100, 50, 20}));
    const std::int32_t size[2] = {80, 30};
    KSC(KSCSetLayoutSize, 8)(child, size);
    // The wider child ends at 380, so the distance to keep shrinks to 20.
    EXPECT_EQ(BoxInParent(child), (Box{300, 100, 80, 30}));
    SetClientSize(parent.get(), 450, 300);
    // 450 - 20 - 80 = 350. With the distance of 50 from before the resize it would be 320.
    EXPECT_EQ(BoxInParent(child), (Box{350, 100, 80, 30})) << "right distance 20 kept";
    KSC(KSCSetLayoutLocation, 8)(child, nullptr);  // nothing happens
    EXPECT_EQ(BoxInParent(child), (Box{350, 100, 80, 30}));
    // The record goes with the window's last message.
    EXPECT_NE(GetPropA(child, "KESTRUMLayout"), nullptr);
    // Sent by hand, as the window must outlive the message for the property to be asked for again.
    SendMessageA(child, WM_NCDESTROY, 0, 0);
    EXPECT_EQ(GetPropA(child, "KESTRUMLayout"), nullptr);
}

}  // namespace
}  // namespace ks::test
