// In-process capture of a window's image.
#include "tests/support/windows/capture.h"

#include <cstring>

#include "tests/support/windows/driver.h"
#include "tests/support/windows/input.h"

namespace ks::test {

namespace {

// Draws into a 32-bit bitmap of the window's size with `draw` and reads it.
template <typename Draw>
Image Grab(int width, int height, Draw draw) {
    Image image;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        if (draw(memory, screen)) {
            GdiFlush();
            image.width = width;
            image.height = height;
            image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
            std::memcpy(image.pixels.data(), bits, image.pixels.size() * 4);
            for (auto& p : image.pixels) {
                p &= 0xFFFFFF;
            }
        }
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return image;
}

Image CaptureOnce(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) {
        return {};
    }
    // Wine's PrintWindow draws the frame without the children: the screen
    // holds the whole picture (no window manager runs on the test display,
    // so nothing covers a window shown last).
    return Grab(width, height, [&](HDC memory, HDC screen) {
        return BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY) != FALSE;
    });
}

// The control of `window` (or the window itself) under the pointer, or null.
HWND HoveredIn(HWND window) {
    POINT at{};
    if (GetCursorPos(&at) == FALSE) {
        return nullptr;
    }
    HWND hovered = WindowFromPoint(at);
    return hovered != nullptr && (hovered == window || IsChild(window, hovered) != FALSE) ? hovered
                                                                                          : nullptr;
}

// A pointer left over the window (by a click of this program or of another
// test on the shared display, before the window came there) draws what it
// hovers lit, a list header's item for one, until Wine's leave check runs,
// which on a busy machine comes after the capture. The pointer goes to a
// corner of the screen that no window covers, and the control it hovered is
// told at once that it left. Wine may bring an earlier place back when the
// window's thread reads the display's events, so the move is repeated until
// it holds.
void MovePointerOff(HWND window) {
    HWND hovered = HoveredIn(window);
    if (hovered == nullptr) {
        return;
    }
    const LONG right = GetSystemMetrics(SM_CXSCREEN) - 1;
    const LONG bottom = GetSystemMetrics(SM_CYSCREEN) - 1;
    POINT away{right, bottom};
    for (const POINT corner :
         {POINT{right, bottom}, POINT{0, bottom}, POINT{right, 0}, POINT{0, 0}}) {
        if (WindowFromPoint(corner) == GetDesktopWindow()) {
            away = corner;
            break;
        }
    }
    static_cast<void>(WaitUntil(
        [&] {
            MouseTo(away);
            Settle(window);
            return HoveredIn(window) == nullptr;
        },
        std::chrono::seconds(2)));
    SendAnswered(hovered, WM_MOUSELEAVE);
}

}  // namespace

Image CaptureWindow(HWND window) {
    // Window tests run side by side on one display, so another program's
    // window may hold the activation, or take it between two captures: a
    // captioned window is drawn with the caption of an active window, as its
    // user sees it, before every capture.
    const bool captioned =
        (GetWindowLongPtrA(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION && GetParent(window) == nullptr;
    const auto draw_active = [&] {
        if (captioned) {
            SendMessageA(window, WM_NCACTIVATE, TRUE, 0);
        }
    };
    MovePointerOff(window);
    draw_active();
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return TakeSettled(window, [&] {
        draw_active();
        return CaptureOnce(window);
    });
}

}  // namespace ks::test
