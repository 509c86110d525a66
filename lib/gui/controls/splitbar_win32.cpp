// The bar of a split window, moved with the arrow keys or dragged with the
// mouse (a slider window shows where it will go), and that slider.
#include <memory>

#include "lib/gui/controls/splitwindow.h"
#include "lib/gui/window/windowclasses.h"

namespace ks::gui {

namespace {

// Lets the user move the bar of a split window and reports the wish as a percentage; the bar does
// not place itself. SplitBarProc keeps one BarRecord per bar and passes keys to Arrow and the
// mouse to StartDrag, Drag and Drop in that order. Arrow and Drop send kSplitSetPosition to the
// parent, which lays out its panes and sends the accepted value back to the bar. During a drag
// only the slider window moves, measured against the split window's rectangle taken at the press.
struct BarRecord {
    HWND slider = nullptr;
    bool stacked = false;
    int thickness = 0;
    int percent = 0;
    LPARAM press = 0;
    RECT split{};  // the split window's screen rectangle at the press
    bool dragging = false;
    bool focused = false;
};


// DrawFocusRect inverts what is there, so a second call over the same rectangle erases the first.
// Gain and loss of focus must therefore call this in turn.
void XorFocus(HWND bar) {
    RECT client{};
    GetClientRect(bar, &client);
    HDC dc = GetDC(bar);
    DrawFocusRect(dc, &client);
    ReleaseDC(bar, dc);
}

// The split window's extent along the bar's axis, less the bar.
int Room(const BarRecord& r) {
    const int extent = r.stacked ? r.split.bottom - r.split.top : r.split.right - r.split.left;
    return extent - r.thickness;
}

// The bar's offset in the split window along its axis.
int BarOffset(HWND bar, const BarRecord& r) {
    RECT rect{};
    GetWindowRect(bar, &rect);
    return r.stacked ? rect.top - r.split.top : rect.left - r.split.left;
}

// The record's percent is not touched here: the split window sends it back before this call
// returns, so the next arrow key counts from the accepted value.
void MoveTo(HWND split, int percent) { SendMessageA(split, kSplitSetPosition, static_cast<WPARAM>(percent), 0); }

void Arrow(HWND bar, BarRecord& r, WPARAM key) {
    const WPARAM lower = r.stacked ? VK_UP : VK_LEFT;
    const WPARAM raise = r.stacked ? VK_DOWN : VK_RIGHT;
    if (key == lower && r.percent > 0) {
        MoveTo(GetParent(bar), r.percent - 1);
    } else if (key == raise && r.percent < 100) {
        MoveTo(GetParent(bar), r.percent + 1);
    }
}

void StartDrag(HWND bar, BarRecord& r, LPARAM press) {
    HWND split = GetParent(bar);
    r.press = press;
    GetWindowRect(split, &r.split);
    RECT rect{};
    GetWindowRect(bar, &rect);
    const int x = r.stacked ? 0 : rect.left - r.split.left;
    r.slider = CreateWindowExA(0, r.stacked ? KS_SPLIT_HSLIDER_CLASS : KS_SPLIT_VSLIDER_CLASS, "",
                               WS_CHILD | WS_VISIBLE, x, rect.top - r.split.top, rect.right - rect.left,
                               rect.bottom - rect.top, split, nullptr,
                               reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(bar, GWLP_HINSTANCE)), nullptr);
    // The bar is only as thick as the split window makes it, so the pointer soon leaves it;
    // capture keeps the moves and the release coming here.
    SetCapture(bar);
    r.dragging = true;
}

// The slider's offset for the mouse at `l`, kept inside the split window.
int SliderOffset(HWND bar, const BarRecord& r, LPARAM l) {
    // Positions left of or above the bar are negative, hence the signed casts: 20 to the left
    // arrives as 65516 and must read as -20.
    const int moved = r.stacked ? static_cast<short>(HIWORD(l)) - static_cast<short>(HIWORD(r.press))
                                : static_cast<short>(LOWORD(l)) - static_cast<short>(LOWORD(r.press));
    const int offset = BarOffset(bar, r) + moved;
    // Where the split window is smaller than the bar, Room is negative and the offset becomes 0.
    return offset < 0 ? 0 : offset > Room(r) ? (Room(r) < 0 ? 0 : Room(r)) : offset;
}

void Drag(HWND bar, const BarRecord& r, LPARAM l) {
    const int offset = SliderOffset(bar, r, l);
    if (r.stacked) {
        MoveWindow(r.slider, 0, offset, r.split.right - r.split.left, r.thickness, TRUE);
    } else {
        MoveWindow(r.slider, offset, 0, r.thickness, r.split.bottom - r.split.top, TRUE);
    }
}

void Drop(HWND bar, BarRecord& r, LPARAM l) {
    ReleaseCapture();
    r.dragging = false;
    // The offset is measured from the bar's present place, so it must be taken before MoveTo has
    // the bar moved.
    const int offset = SliderOffset(bar, r, l);
    DestroyWindow(r.slider);
    r.slider = nullptr;
    // A split window no larger than its bar keeps its division.
    if (Room(r) > 0) {
        // The division rounds down: an offset of 89 in a room of 300 gives 8900 / 300 = 29
        // percent.
        MoveTo(GetParent(bar), (offset * 100) / Room(r));
    }
}

}  // namespace

LRESULT CALLBACK SplitBarProc(HWND bar, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_CREATE) {
        auto record = std::make_unique<BarRecord>();
        record->stacked = (reinterpret_cast<const CREATESTRUCTA*>(l)->style & kSplitStacked) != 0;
        KeepRecord(bar, std::move(record));
        return 0;
    }
    BarRecord* r = RecordIn<BarRecord>(bar);
    if (FreeRecordAtEnd<BarRecord>(bar, message) || r == nullptr) {
        return DefWindowProcA(bar, message, w, l);
    }
    switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        r->focused = message == WM_SETFOCUS;
        XorFocus(bar);
        return 0;
    case WM_PAINT:
        // BeginPaint clips to the part that needs painting, so the rest of the focus rectangle
        // still on screen is not inverted away.
        if (r->focused) {
            PAINTSTRUCT paint;
            BeginPaint(bar, &paint);
            RECT client{};
            GetClientRect(bar, &client);
            DrawFocusRect(paint.hdc, &client);
            EndPaint(bar, &paint);
            return 0;
        }
        break;
    case WM_GETDLGCODE:
        // Without this a dialog would take the arrow keys to move the focus between its controls.
        return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        Arrow(bar, *r, w);
        return 0;
    case WM_LBUTTONDOWN:
        // A second press during a drag is ignored; it would overwrite the slider's handle and
        // leave the first slider undestroyed.
        if (!r->dragging) {
            StartDrag(bar, *r, l);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (r->dragging) {
            Drag(bar, *r, l);
        }
        return 0;
    case WM_LBUTTONUP:
        if (r->dragging) {
            Drop(bar, *r, l);
        }
        return 0;
    case kSplitSetThickness:
        r->thickness = static_cast<int>(w);
        return 0;
    case kSplitSetPosition:
        r->percent = static_cast<int>(w);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(bar, message, w, l);
}

LRESULT CALLBACK SplitSliderProc(HWND slider, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_MOVE || message == WM_SIZE) {
        // The whole slider is painted anew at its new place with its class brush.
        InvalidateRect(slider, nullptr, TRUE);
    }
    return DefWindowProcA(slider, message, w, l);
}

}  // namespace ks::gui
