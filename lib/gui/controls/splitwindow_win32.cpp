// The split window's classes, procedure and layout.
#include "lib/gui/controls/splitwindow.h"

#include "lib/gui/window/notification.h"
#include "lib/gui/window/windowclasses.h"

#include <array>
#include <memory>

namespace ks::gui {

namespace {

// Holds two windows taken from other parents and divides the client area between them by a
// percentage. SplitWindowProc keeps the state in a SplitRecord made at WM_CREATE; messages change
// the record, pass thickness or percentage on to the bar, and let LayoutPanes place everything.
// The bar's keys and drags come back as the same kSplitSetPosition message that callers send.
// SetPane notes a window's parent before adopting it, and WM_CLOSE uses that note to return the
// window. InitSplitWindow must have registered the classes first, which CreateSplitWindow sees to.
struct Pane {
    HWND window = nullptr;
    HWND former_parent = nullptr;
};

// The width and height are those of the last WM_SIZE and serve the collapsed layout; the divided
// layout asks for the client rectangle.
struct SplitRecord {
    int width = 0;
    int height = 0;
    HWND bar = nullptr;
    std::array<Pane, 2> panes;
    bool stacked = false;
    int thickness = 3;
    int percent = 50;
    bool collapse = false;
};

ClassSet split_classes;

void PlacePane(HWND window, int x, int y, int width, int height) {
    // Null stands for an empty pane or for a split window without a bar.
    if (window != nullptr) {
        InvalidateRect(window, nullptr, TRUE);
        MoveWindow(window, x, y, width, height, TRUE);
    }
}

void LayoutPanes(HWND split, const SplitRecord& r) {
    RECT client{};
    GetClientRect(split, &client);
    const int w = client.right;
    const int h = client.bottom;
    HWND first = r.panes[0].window;
    HWND second = r.panes[1].window;
    // With the collapse style and a pane missing, the bar is hidden and the remaining pane gets
    // the whole area; with both missing nothing is placed. Without that style an empty pane keeps
    // its share.
    if ((first == nullptr || second == nullptr) && r.collapse) {
        if (r.bar != nullptr) {
            ShowWindow(r.bar, SW_HIDE);
        }
        PlacePane(first != nullptr ? first : second, 0, 0, r.width, r.height);
    } else {
        if (r.bar != nullptr) {
            ShowWindow(r.bar, SW_SHOW);
        }
        if (r.stacked) {
            const int p = ((h - r.thickness) * r.percent) / 100;
            PlacePane(first, 0, 0, w, p);
            PlacePane(r.bar, 0, p, w, r.thickness);
            PlacePane(second, 0, p + r.thickness, w, h - p - r.thickness);
        } else {
            // The first pane's share is rounded down and the second takes what is left, so no gap
            // opens. At width 204, thickness 3 and 50 percent, p is 201 * 50 / 100 = 100, the bar
            // stands at 100 and the second pane gets 101 from 103 on.
            const int p = ((w - r.thickness) * r.percent) / 100;
            PlacePane(first, 0, 0, p, h);
            PlacePane(r.bar, p, 0, r.thickness, h);
            PlacePane(second, p + r.thickness, 0, w - p - r.thickness, h);
        }
    }
    if (HWND parent = GetParent(split); parent != nullptr) {
        InvalidateRect(parent, nullptr, TRUE);
    }
}

HWND CreateBar(HWND split, const SplitRecord& r, DWORD style) {
    if ((style & kSplitNoBar) != 0) {
        return nullptr;
    }
    // The low style word carries kSplitStacked to the bar, which reads it at its own WM_CREATE.
    // The two bar classes differ just in their cursor. The bar starts with no size; LayoutPanes
    // gives it one.
    HWND bar = CreateWindowExA(0, r.stacked ? KS_SPLIT_VBAR_CLASS : KS_SPLIT_HBAR_CLASS, "",
                               (style & 0xFFFF) | WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 0, split,
                               nullptr, reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(split, GWLP_HINSTANCE)),
                               nullptr);
    SendMessageA(bar, kSplitSetThickness, static_cast<WPARAM>(r.thickness), 0);
    SendMessageA(bar, kSplitSetPosition, static_cast<WPARAM>(r.percent), 0);
    return bar;
}

// The pane keeps its handles afterwards, so the caller must overwrite or clear it.
void GiveBack(Pane& pane) {
    if (pane.window != nullptr) {
        SetParent(pane.window, pane.former_parent);
    }
}

void SetPane(HWND split, SplitRecord& r, Pane& pane, HWND window) {
    if (window == pane.window) {
        return;
    }
    if (pane.window != nullptr) {
        // Hidden first, so that the window does not appear in its former parent.
        ShowWindow(pane.window, SW_HIDE);
        GiveBack(pane);
    }
    // The parent must be read before SetParent below, after which it would be the split window.
    pane = {window, window != nullptr ? GetParent(window) : nullptr};
    if (window != nullptr) {
        SetParent(window, split);
        ShowWindow(window, SW_SHOW);
        LayoutPanes(split, r);
    }
}

LRESULT CALLBACK SplitWindowProc(HWND split, UINT message, WPARAM w, LPARAM l) {
    SplitRecord* r = RecordIn<SplitRecord>(split);
    switch (message) {
    case WM_CREATE: {
        const DWORD style = reinterpret_cast<const CREATESTRUCTA*>(l)->style;
        auto record = std::make_unique<SplitRecord>();
        record->stacked = (style & kSplitStacked) != 0;
        record->collapse = (style & kSplitCollapse) != 0;
        // CreateBar reads the record's stacked flag, thickness and percentage, so the flag has to
        // be set before.
        record->bar = CreateBar(split, *record, style);
        KeepRecord(split, std::move(record));
        return 0;
    }
    default:
        break;
    }
    if (FreeRecordAtEnd<SplitRecord>(split, message) || r == nullptr) {
        return DefWindowProcA(split, message, w, l);
    }
    switch (message) {
    case WM_SIZE:
        r->width = LOWORD(l);
        r->height = HIWORD(l);
        LayoutPanes(split, *r);
        return 0;
    case WM_CLOSE:
        GiveBack(r->panes[0]);
        GiveBack(r->panes[1]);
        // The default handling destroys the split window with its children. The panes are no
        // longer among them, and clearing the record keeps a later layout from moving them.
        r->panes = {};
        break;
    // What the panes report goes to the split window's parent, and its answer back to the pane, as
    // if the panes were still direct children there.
    case WM_NOTIFY:
    case WM_COMMAND:
    case kToolkitNotify:
        return SendMessageA(GetParent(split), message, w, l);
    case WM_STYLECHANGED: {
        if (w != static_cast<WPARAM>(GWL_STYLE)) {
            break;
        }
        const DWORD style = reinterpret_cast<const STYLESTRUCT*>(l)->styleNew;
        // The bar learns its direction and cursor at creation, so a change of style needs a new
        // bar; CreateBar hands it the present thickness and percentage.
        if (r->bar != nullptr) {
            DestroyWindow(r->bar);
        }
        r->stacked = (style & kSplitStacked) != 0;
        r->bar = CreateBar(split, *r, style);
        LayoutPanes(split, *r);
        return 0;
    }
    case kSplitSetThickness:
        r->thickness = static_cast<int>(w);
        SendMessageA(r->bar, kSplitSetThickness, w, 0);
        LayoutPanes(split, *r);
        return 0;
    case kSplitSetPosition:
        // The value is unsigned, so one upper bound is enough: 130 becomes 100, and so does a
        // negative number, which arrives as a huge one.
        r->percent = static_cast<int>(w > 100 ? 100 : w);
        SendMessageA(r->bar, kSplitSetPosition, static_cast<WPARAM>(r->percent), 0);
        LayoutPanes(split, *r);
        return 0;
    case kSplitSetPane:
        // Keeps the index within the two panes.
        if (w > 1) {
            return 0;
        }
        SetPane(split, *r, r->panes[w], reinterpret_cast<HWND>(l));
        return 0;
    default:
        break;
    }
    return DefWindowProcA(split, message, w, l);
}

}  // namespace

bool InitSplitWindow(HINSTANCE instance) {
    HCURSOR side_by_side = LoadCursorA(instance, MAKEINTRESOURCEA(kSplitCursorSideBySide));
    HCURSOR stacked = LoadCursorA(instance, MAKEINTRESOURCEA(kSplitCursorStacked));
    // Windows takes a system colour plus one as a class background brush.
    HBRUSH bar = reinterpret_cast<HBRUSH>(COLOR_MENU + 1);
    HBRUSH slider = static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH));
    const ClassSpec specs[] = {
        {KSC_SPLIT_WINDOW_CLASS, CS_GLOBALCLASS, SplitWindowProc, nullptr, nullptr},
        {KS_SPLIT_HBAR_CLASS, CS_GLOBALCLASS, SplitBarProc, side_by_side, bar},
        {KS_SPLIT_VBAR_CLASS, CS_GLOBALCLASS, SplitBarProc, stacked, bar},
        {KS_SPLIT_HSLIDER_CLASS, CS_GLOBALCLASS, SplitSliderProc, side_by_side, slider},
        {KS_SPLIT_VSLIDER_CLASS, CS_GLOBALCLASS, SplitSliderProc, stacked, slider},
    };
    return split_classes.Register(instance, specs);
}

void TerminateSplitWindow(HINSTANCE instance) { split_classes.Unregister(instance); }

HWND CreateSplitWindow(HINSTANCE instance, HWND parent, DWORD style, int thickness, int percent) {
    if (!InitSplitWindow(instance)) {
        return nullptr;
    }
    HWND split = CreateWindowExA(0, KSC_SPLIT_WINDOW_CLASS, "", style, 0, 0, 0, 0, parent, nullptr, instance,
                                 nullptr);
    if (split != nullptr) {
        // WM_CREATE reads just the style bits, so thickness and percentage follow as messages. The
        // window has no size until the caller gives it one.
        SendMessageA(split, kSplitSetThickness, static_cast<WPARAM>(thickness), 0);
        SendMessageA(split, kSplitSetPosition, static_cast<WPARAM>(percent), 0);
    }
    return split;
}

}  // namespace ks::gui
