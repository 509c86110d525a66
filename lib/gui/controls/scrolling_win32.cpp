// Scroll bars and scrolling of child windows.
#include "lib/gui/controls/scrolling.h"

namespace ks::gui {

namespace {

// Sizes the two scroll bars of a window and turns their messages into movement of its child
// windows. SetScrollBars decides which bars show and gives them range and page;
// ScrollWindowChildren later turns a bar message into a request to SetScrollThumb, which moves the
// thumb and returns the distance it allowed. That distance, not the one asked for, goes to
// MoveChildren, so thumb and children stay in step. Nothing is stored here: position, page and
// range live in the window's scroll bars.
enum class Action { kLine, kPage, kTrack };

RECT Client(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client;
}

void SetRange(HWND window, int bar, int minimum, int page) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = minimum;
    info.nPage = static_cast<UINT>(page);
    info.nPos = 0;
    SetScrollInfo(window, bar, &info, TRUE);
}

// Moves the thumb and answers how far it moved.
int SetScrollThumb(HWND window, int bar, Action action, int amount) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    if (!GetScrollInfo(window, bar, &info)) {
        return 0;
    }
    // For a page the amount gives just the direction; the distance is the bar's page, which
    // SetRange set to the client size.
    const int page = static_cast<int>(info.nPage);
    int delta = action == Action::kLine   ? amount
                : action == Action::kPage ? (amount < 0 ? -page : page)
                                          : info.nTrackPos - info.nPos;
    // A tracked thumb is already held within the range by Windows, so only line and page steps are
    // cut.
    if (action != Action::kTrack) {
        if (info.nPos + delta < info.nMin) {
            delta = info.nMin - info.nPos;
        }
        // With maximum 500, page 200 and position 295, a step of 10 reaches 505, so it is cut to
        // 500 - 200 + 1 - 295 = 6 and the thumb stops at 301.
        if (info.nPos + page + delta > info.nMax) {
            delta = info.nMax - page + 1 - info.nPos;
        }
    }
    info.fMask = SIF_POS;
    info.nPos += delta;
    SetScrollInfo(window, bar, &info, TRUE);
    return delta;
}

// Moves every direct child of `window` back by `delta` along one axis.
void MoveChildren(HWND window, int delta, bool horizontal) {
    RECT outer{};
    GetWindowRect(window, &outer);
    // MoveWindow leaves the z-order alone, so the walk from sibling to sibling stays valid while
    // the children move.
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT rect{};
        GetWindowRect(child, &rect);
        const int x = rect.left - outer.left - (horizontal ? delta : 0);
        const int y = rect.top - outer.top - (horizontal ? 0 : delta);
        InvalidateRect(child, nullptr, TRUE);
        MoveWindow(child, x, y, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    }
}

}  // namespace

void SetScrollBars(HWND window, int min_width, int min_height, int* width, int* height) {
    RECT client = Client(window);
    bool horizontal = client.right - client.left < min_width;
    ShowScrollBar(window, SB_HORZ, horizontal);
    client = Client(window);
    const bool vertical = client.bottom - client.top < min_height;
    ShowScrollBar(window, SB_VERT, vertical);
    client = Client(window);
    // A vertical bar takes width from the client area, so the width is tested again. With 300
    // available, 290 needed and a bar 17 wide, 283 are left and the horizontal bar is needed after
    // all.
    if (vertical && !horizontal) {
        horizontal = client.right - client.left < min_width;
        ShowScrollBar(window, SB_HORZ, horizontal);
        client = Client(window);
    }
    if (horizontal) {
        SetRange(window, SB_HORZ, min_width, client.right - client.left);
    }
    if (vertical) {
        SetRange(window, SB_VERT, min_height, client.bottom - client.top);
    }
    if (width != nullptr) {
        *width = horizontal ? min_width : client.right - client.left;
    }
    if (height != nullptr) {
        *height = vertical ? min_height : client.bottom - client.top;
    }
}

void ScrollWindowChildren(HWND window, UINT message, WPARAM w, LPARAM) {
    if (message != WM_HSCROLL && message != WM_VSCROLL) {
        return;
    }
    const bool horizontal = message == WM_HSCROLL;
    const int line = horizontal ? 10 : 5;
    const int bar = horizontal ? SB_HORZ : SB_VERT;
    int delta = 0;
    switch (LOWORD(w)) {
    case SB_LINEUP:  // SB_LINELEFT
        delta = SetScrollThumb(window, bar, Action::kLine, -line);
        break;
    case SB_LINEDOWN:  // SB_LINERIGHT
        delta = SetScrollThumb(window, bar, Action::kLine, line);
        break;
    case SB_PAGEUP:
        delta = SetScrollThumb(window, bar, Action::kPage, -1);
        break;
    case SB_PAGEDOWN:
        delta = SetScrollThumb(window, bar, Action::kPage, 1);
        break;
    case SB_THUMBTRACK:
        delta = SetScrollThumb(window, bar, Action::kTrack, 0);
        break;
    // Other requests, such as the end of scrolling, leave delta at 0 and move nothing.
    default:
        break;
    }
    if (delta != 0) {
        MoveChildren(window, delta, horizontal);
    }
}

}  // namespace ks::gui
