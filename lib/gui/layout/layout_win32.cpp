// Anchors and docking of child windows.
#include "lib/gui/layout/layout.h"

#include <cstdlib>

#include "lib/gui/window/placement.h"
#include "lib/gui/window/subclass.h"

namespace ks::gui {

namespace {

// Places child windows by rules held in a record that hangs on each window as a property. RecordOf
// makes the record on first use and subclasses the window with RecordOwnerProc, which frees it;
// the setters change the record and call Apply. A parent given to MakeLayoutWindow is subclassed
// with LayoutProc, which runs Apply on its direct children when it is sized or shown.
constexpr const char* kLayoutProperty = "KESTRUMLayout";

RECT ParentClient(HWND window) {
    RECT client{};
    if (HWND parent = GetParent(window); parent != nullptr) {
        GetClientRect(parent, &client);
    }
    return client;
}

// These are the gaps that anchors hold. In a client area 400 wide, a child at x 300 with width 80
// has a right distance of 400 - 300 - 80 = 20.
void ComputeDistances(tagLAYOUTRECORD& r, const RECT& client) {
    r.top_distance = r.y - client.top;
    r.left_distance = r.x - client.left;
    r.right_distance = client.right - r.x - r.width;
    r.bottom_distance = client.bottom - r.y - r.height;
}

// Frees a window's record when the window goes.
LRESULT CALLBACK RecordOwnerProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCDESTROY) {
        // The memory came from calloc, so it goes back through free; a missing property gives
        // null, which free ignores.
        std::free(RemovePropA(window, kLayoutProperty));
    }
    return PrevWindowProc(RecordOwnerProc, window, message, w, l);
}

// The window's record, made from its present geometry on first use; null
// when it cannot be allocated.
tagLAYOUTRECORD* RecordOf(HWND window) {
    if (auto* record = static_cast<tagLAYOUTRECORD*>(GetPropA(window, kLayoutProperty)); record != nullptr) {
        return record;
    }
    // Zeroed memory means no anchors and kDockNone, so a new record keeps the window at its
    // recorded place.
    auto* record = static_cast<tagLAYOUTRECORD*>(std::calloc(1, sizeof(tagLAYOUTRECORD)));
    if (record == nullptr) {
        return nullptr;
    }
    RECT rect{};
    if (GetRelativeRect(window, &rect)) {
        record->x = rect.left;
        record->y = rect.top;
        record->width = rect.right - rect.left;
        record->height = rect.bottom - rect.top;
        ComputeDistances(*record, ParentClient(window));
    }
    SetPropA(window, kLayoutProperty, record);
    SubclassWindow(window, RecordOwnerProc);
    return record;
}

void Apply(HWND window, const tagLAYOUTRECORD& r) {
    const RECT client = ParentClient(window);
    const int right = client.right;
    const int bottom = client.bottom;
    // Rectangles as edges (left, top, right, bottom), moved as position and size.
    RECT to{r.x, r.y, r.x + r.width, r.y + r.height};
    // A dock wins over the anchors and is worked out from the whole client area, whatever the
    // siblings take. The record stays unchanged, so kDockNone later brings back the kept geometry.
    switch (r.dock) {
    case kDockTop:
        to = {0, 0, right, r.height};
        break;
    case kDockLeft:
        to = {0, 0, r.width, bottom};
        break;
    case kDockRight:
        to = {right - r.width, 0, right, bottom};
        break;
    case kDockBottom:
        to = {0, bottom - r.height, right, bottom};
        break;
    case kDockFill:
        to = {0, 0, right, bottom};
        break;
    default:  // no dock, or a value no placement is defined for
        if ((r.anchors & kAnchorBottom) != 0) {
            to.bottom = bottom - r.bottom_distance;
            if ((r.anchors & kAnchorTop) == 0) {
                to.top = to.bottom - r.height;
            }
        }
        // With right distance 20, x 300 and width 80, a parent grown to 500 puts the right edge at
        // 480. Anchored right only, the child moves to 400; anchored left too, it stays at 300 and
        // widens to 180.
        if ((r.anchors & kAnchorRight) != 0) {
            to.right = right - r.right_distance;
            if ((r.anchors & kAnchorLeft) == 0) {
                to.left = to.right - r.width;
            }
        }
        break;
    }
    MoveWindow(window, to.left, to.top, to.right - to.left, to.bottom - to.top, TRUE);
}

void Relayout(HWND parent) {
    UpdateWindow(parent);
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        // Children that were never given rules get a record here too, made from their geometry at
        // this moment.
        if (auto* record = RecordOf(child); record != nullptr) {
            Apply(child, *record);
        }
    }
}

LRESULT CALLBACK LayoutProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_SIZE || message == WM_SHOWWINDOW) {
        Relayout(window);
    }
    return PrevWindowProc(LayoutProc, window, message, w, l);
}

// Sets two fields of the geometry from `pair`, makes the new geometry the
// base of the distances and applies it.
void SetGeometry(HWND window, const std::int32_t* pair, std::int32_t tagLAYOUTRECORD::*first,
                 std::int32_t tagLAYOUTRECORD::*second) {
    auto* record = RecordOf(window);
    if (record == nullptr || pair == nullptr) {
        return;
    }
    // The distances must follow the new geometry before Apply, or a right or bottom anchor would
    // place the window by its old gaps.
    record->*first = pair[0];
    record->*second = pair[1];
    ComputeDistances(*record, ParentClient(window));
    Apply(window, *record);
}

}  // namespace

void MakeLayoutWindow(HWND parent) {
    if (parent == nullptr) {
        return;
    }
    RecordOf(parent);
    // This first pass records the children's distances while the parent still has its present
    // size, before LayoutProc reacts to a change.
    Relayout(parent);
    SubclassWindow(parent, LayoutProc);
}

void SetLayoutAnchor(HWND window, std::int32_t anchors) {
    if (auto* record = RecordOf(window); record != nullptr) {
        // The distances are not taken anew: they date from the record's making or the last
        // SetLayoutLocation or SetLayoutSize.
        record->anchors = anchors;
        Apply(window, *record);
    }
}

void SetLayoutDock(HWND window, std::int32_t dock) {
    if (auto* record = RecordOf(window); record != nullptr) {
        record->dock = dock;
        Apply(window, *record);
    }
}

void SetLayoutLocation(HWND window, const std::int32_t* location) {
    SetGeometry(window, location, &tagLAYOUTRECORD::x, &tagLAYOUTRECORD::y);
}

void SetLayoutSize(HWND window, const std::int32_t* size) {
    SetGeometry(window, size, &tagLAYOUTRECORD::width, &tagLAYOUTRECORD::height);
}

}  // namespace ks::gui
