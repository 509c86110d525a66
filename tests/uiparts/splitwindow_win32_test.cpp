// The split window on real windows: panes laid out by position, thickness
// and direction, collapse, replaced panes given back, arrow keys at the
// ends, a drag with its slider, and WM_CLOSE returning the panes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "lib/gui/controls/splitwindow.h"
#include "tests/support/windows/capture.h"
#include "tests/support/windows/driver.h"
#include "tests/support/windows/dump.h"
#include "tests/support/windows/references.h"
#include "tests/uiparts/uiparts.h"

namespace ks::test {
namespace {


// A host window with two panes of its own and a 400x300 split window.
struct SplitFixture {
    // Builds the panes as children of the host, not of the split window, so a test can watch them
    // being adopted and given back. The split window gets its 400x300 only after creation, and the
    // expected boxes are worked out from that size.
    explicit SplitFixture(DWORD bits, int thickness = 3, int percent = 50)
        : host("split host", 500, 400, WS_POPUP | WS_VISIBLE),
          first(Pane("first pane")),
          second(Pane("second pane")),
          split(KSC(KSCCreateSplitWindowS, 16)(host.get(), WS_CHILD | WS_VISIBLE | bits, thickness, percent)) {
        MoveWindow(split, 0, 0, 400, 300, TRUE);
    }
    // The 10x10 at the origin is a placeholder; a pane with another box has been laid out by the
    // split window.
    HWND Pane(const char* text) {
        return CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE | SS_SUNKEN | SS_CENTER, 0, 0, 10, 10,
                               host.get(), nullptr, nullptr, nullptr);
    }
    // Finds the bar whichever way the window is split, by trying one class and then the other.
    // Visibility is not asked for, so a bar hidden by a collapse can be found too. The answer is
    // null if there is no bar.
    HWND Bar() const {
        WindowQuery query;
        query.parent = split;
        query.visible = false;
        query.class_name = KS_SPLIT_HBAR_CLASS;
        HWND bar = FindWindowNow(query);
        query.class_name = KS_SPLIT_VBAR_CLASS;
        return bar != nullptr ? bar : FindWindowNow(query);
    }
    // The host must stay declared before the handles: members are initialised in this order, and
    // the panes and the split window are created with host.get().
    TestWindow host;
    HWND first;
    HWND second;
    HWND split;
};

// The bar's thickness comes off first, then the percentage is taken of the rest and rounded down.
// Side by side: 400 - 3 = 397, half of it is 198, the bar covers 198 to 200, and the second pane
// gets 400 - 201 = 199. Stacked: 300 - 5 = 295, a quarter is 73, and the second pane starts at 78
// with 222 left.
TEST(UipartsSplitWindow, PanesAreLaidOutByPositionThicknessAndDirection) {
    const struct {
        const char* name;
        DWORD bits;
        int thickness, percent;
        Box first, bar, second;
    } cases[] = {
        {"side by side", 0, 3, 50, {0, 0, 198, 300}, {198, 0, 3, 300}, {201, 0, 199, 300}},
        {"position 150 is 100", 0, 3, 150, {0, 0, 397, 300}, {397, 0, 3, 300}, {400, 0, 0, 300}},
        {"position 0", 0, 4, 0, {0, 0, 0, 300}, {0, 0, 4, 300}, {4, 0, 396, 300}},
        {"stacked", ks::gui::kSplitStacked, 5, 25, {0, 0, 400, 73}, {0, 73, 400, 5}, {0, 78, 400, 222}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SplitFixture f(c.bits, c.thickness, c.percent);
        ASSERT_NE(f.split, nullptr);
        EXPECT_EQ(KSC(KSCSetSplitWindowFirstS, 8)(f.split, f.first), 1);
        EXPECT_EQ(KSC(KSCSetSplitWindowSecondS, 8)(f.split, f.second), 1);
        EXPECT_EQ(GetParent(f.first), f.split) << "adopted";
        // Measured once both panes are in, as a window with one pane may be laid out differently.
        EXPECT_EQ(BoxInParent(f.first), c.first);
        EXPECT_EQ(BoxInParent(f.Bar()), c.bar);
        EXPECT_EQ(BoxInParent(f.second), c.second);
    }
}

// With one pane the percentage is put aside and the bar hidden. The second pane brings back the
// bar and the 50 percent split, 198 of 397.
TEST(UipartsSplitWindow, ACollapsingSplitGivesTheOnlyPaneTheWholeWindow) {
    SplitFixture f(ks::gui::kSplitCollapse);
    KSC(KSCSetSplitWindowFirstS, 8)(f.split, f.first);
    EXPECT_EQ(BoxInParent(f.first), (Box{0, 0, 400, 300}));
    EXPECT_FALSE(IsWindowVisible(f.Bar()));
    KSC(KSCSetSplitWindowSecondS, 8)(f.split, f.second);
    EXPECT_TRUE(IsWindowVisible(f.Bar()));
    EXPECT_EQ(BoxInParent(f.first), (Box{0, 0, 198, 300}));
    // No bar at all with 0x0004.
    SplitFixture bare(ks::gui::kSplitNoBar);
    // Here the bar is never found, whereas a collapsed split merely hides it.
    EXPECT_EQ(bare.Bar(), nullptr);
}

TEST(UipartsSplitWindow, AReplacedPaneIsHiddenAndGivenBackAndCloseReturnsThemAll) {
    SplitFixture f(0);
    KSC(KSCSetSplitWindowFirstS, 8)(f.split, f.first);
    KSC(KSCSetSplitWindowFirstS, 8)(f.split, f.first);  // the same window: nothing changes
    EXPECT_TRUE(IsWindowVisible(f.first));
    // The second window is put in the first pane's place. The one it pushes out goes back to the
    // host, its parent before the adoption, and is left hidden.
    KSC(KSCSetSplitWindowFirstS, 8)(f.split, f.second);
    EXPECT_EQ(GetParent(f.first), f.host.get());
    EXPECT_FALSE(IsWindowVisible(f.first));
    EXPECT_EQ(GetParent(f.second), f.split);
    EXPECT_EQ(SendMessageA(f.split, ks::gui::kSplitSetPane, 2, reinterpret_cast<LPARAM>(f.first)), 0);
    EXPECT_EQ(GetParent(f.first), f.host.get()) << "pane 2 does not exist";
    // Destroying a window destroys its children, so the pane has to be handed to the host before
    // the split window goes.
    SendMessageA(f.split, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(f.split));
    EXPECT_TRUE(IsWindow(f.second)) << "the pane is the caller's";
    EXPECT_EQ(GetParent(f.second), f.host.get());
}

// One key press moves the position by one percent, not one pixel, and the pane's size is then
// rounded down: from 0 to 1 percent of 397 gives 3. Keys along the bar rather than across it
// change nothing, so the width stays 198.
TEST(UipartsSplitWindow, ArrowKeysMoveTheBarByOneAndStopAtTheEnds) {
    const struct {
        const char* name;
        DWORD bits;
        int percent;
        WPARAM key;
        int first_extent;  // width (side by side) or height (stacked) of the first pane afterwards
    } cases[] = {
        {"left at 0", 0, 0, VK_LEFT, 0},
        {"right at 0", 0, 0, VK_RIGHT, 3},             // (397 * 1) / 100
        {"right at 100", 0, 100, VK_RIGHT, 397},
        {"left at 100", 0, 100, VK_LEFT, 393},         // (397 * 99) / 100
        {"up when side by side", 0, 50, VK_UP, 198},
        {"down stacked", ks::gui::kSplitStacked, 50, VK_DOWN, 151},  // (297 * 51) / 100
        {"up stacked at 0", ks::gui::kSplitStacked, 0, VK_UP, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SplitFixture f(c.bits, 3, c.percent);
        KSC(KSCSetSplitWindowFirstS, 8)(f.split, f.first);
        KSC(KSCSetSplitWindowSecondS, 8)(f.split, f.second);
        // Without this answer a dialog's keyboard handling would use the arrow keys to move
        // between controls and the bar would not see them.
        EXPECT_EQ(SendMessageA(f.Bar(), WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
        SendMessageA(f.Bar(), WM_KEYDOWN, c.key, 0);
        const Box first = BoxInParent(f.first);
        EXPECT_EQ((c.bits & ks::gui::kSplitStacked) != 0 ? first.height : first.width, c.first_extent);
    }
}

TEST(UipartsSplitWindow, DraggingShowsADarkSliderAndDropsTheBarWhereItWas) {
    SplitFixture f(0);
    KSC(KSCSetSplitWindowFirstS, 8)(f.split, f.first);
    KSC(KSCSetSplitWindowSecondS, 8)(f.split, f.second);
    HWND bar = f.Bar();
    // The bar starts at 198 and is gripped one pixel in. Mouse positions are relative to the bar,
    // so 1 - 98 means 98 pixels to the left and puts the slider at 198 - 98 = 100. The cast to
    // WORD keeps the low 16 bits of the negative number, which are read back as signed.
    SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 10));
    SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(1 - 98), 10));
    WindowQuery query;
    query.parent = f.split;
    query.class_name = KS_SPLIT_VSLIDER_CLASS;
    HWND slider = FindWindowNow(query);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(BoxInParent(slider), (Box{100, 0, 3, 300}));
    const Image image = CaptureWindow(f.split);
    ASSERT_EQ(image.width, 400);
    // Column 101 is the middle of the slider's three, 100 to 102, and row 150 is half way down.
    EXPECT_EQ(image.At(101, 150), 0x404040u) << "the slider's dark grey";
    // Dragged past the end: kept inside.
    SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(-500), 10));
    EXPECT_EQ(BoxInParent(slider), (Box{0, 0, 3, 300}));
    // Going back to the earlier point must give the earlier place: the overshoot past the edge is
    // not carried along.
    SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(1 - 98), 10));
    SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(1 - 98), 10));
    EXPECT_FALSE(IsWindow(slider));
    // The position is kept in whole percent, so the pane ends one pixel short of where the slider
    // stood.
    EXPECT_EQ(BoxInParent(f.first).width, 99);  // position (100 * 100) / 397 = 25; (397 * 25) / 100
    // Both references show the window after the drop, so a change to the drag above changes them
    // as well.
    EXPECT_TRUE(MatchesGolden(DumpWindowTree(f.host.get()), "uiparts", "split-window"));
    EXPECT_TRUE(WindowMatchesReference(f.host.get(), "uiparts", "split-window"));
}

}  // namespace
}  // namespace ks::test
