// A capture is of the window as it stands, not as a pointer left over it
// lights it: the pointer is moved off the captured window, and a header item
// it hovered is drawn cold.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>

#include "tests/support/windows/capture.h"
#include "tests/support/windows/driver.h"
#include "tests/support/windows/input.h"

namespace ks::test {
namespace {

std::atomic<int> header_moves{0};
WNDPROC header_proc = nullptr;

LRESULT CALLBACK CountingHeaderProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_MOUSEMOVE) {
        ++header_moves;
    }
    return CallWindowProcA(header_proc, window, message, w, l);
}

// As a pointer another test left on the display: it rests where the window
// comes, and the header under it lights when the window is shown.
TEST(WindowHarnessInput, APointerLeftWhereAWindowComesIsMovedOffBeforeTheCapture) {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&classes));
    TestWindow window("pointer over a header", 320, 120, WS_OVERLAPPED | WS_CAPTION);
    HWND header =
        CreateWindowExA(0, WC_HEADERA, "", WS_CHILD | WS_VISIBLE | HDS_BUTTONS | HDS_HOTTRACK, 10,
                        10, 280, 24, window.get(), nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(header, nullptr);
    SendMessageA(header, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
    for (const char* name : {"Name", "Size"}) {
        HDITEMA item{};
        item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
        item.pszText = const_cast<char*>(name);
        item.cxy = 140;
        item.fmt = HDF_LEFT | HDF_STRING;
        SendMessageA(header, HDM_INSERTITEMA, 99, reinterpret_cast<LPARAM>(&item));
    }
    header_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(header, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingHeaderProc)));
    RECT frame{}, first{};
    GetWindowRect(window.get(), &frame);
    SendMessageA(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    MapWindowPoints(header, nullptr, reinterpret_cast<POINT*>(&first), 2);
    const POINT outside{frame.right + 40, frame.bottom + 40};
    const POINT over{(first.left + first.right) / 2, (first.top + first.bottom) / 2};
    // The pointer at `at`, as the system has it.
    const auto pointer_at = [](POINT at) {
        MouseTo(at);
        return WaitUntil(
            [&] {
                POINT now{};
                return GetCursorPos(&now) != FALSE && now.x == at.x && now.y == at.y;
            },
            10s);
    };

    std::atomic<bool> done{false};
    bool lit = false, away = false;
    Image cold, hovered;
    RunWithDriver(
        [&] {
            MSG msg;
            while (!done && GetMessageA(&msg, nullptr, 0, 0) > 0) {
                DispatchMessageA(&msg);
            }
        },
        [&] {
            ASSERT_TRUE(pointer_at(outside));
            ShowWindow(window.get(), SW_SHOWNOACTIVATE);
            cold = CaptureWindow(window.get());
            ShowWindow(window.get(), SW_HIDE);
            Settle(window.get());

            ASSERT_TRUE(pointer_at(over));
            header_moves = 0;
            ShowWindow(window.get(), SW_SHOWNOACTIVATE);
            lit = WaitUntil([] { return header_moves > 0; }, 10s);
            hovered = CaptureWindow(window.get());
            POINT at{};
            GetCursorPos(&at);
            away = PtInRect(&frame, at) == FALSE;
            done = true;
            PostMessageA(window.get(), WM_NULL, 0, 0);
        });
    ASSERT_TRUE(lit) << "the header never had the pointer over it";
    EXPECT_TRUE(away) << "the pointer is still over the captured window";
    ASSERT_GT(cold.width, 0);
    EXPECT_TRUE(hovered == cold) << "the header was captured lit by the pointer";
}

}  // namespace
}  // namespace ks::test
