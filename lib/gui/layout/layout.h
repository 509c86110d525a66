// The layout engine: the children of a layout window keep their place,
// follow the parent's edges (anchors) or are docked to a side or fill it,
// whenever the parent changes size or is shown. Each laid-out window keeps
// its rules in the property "KESTRUMLayout", freed when it is destroyed.
#pragma once

#include <windows.h>

#include <cstdint>

namespace ks::gui {

enum LayoutAnchor : std::int32_t { kAnchorTop = 1, kAnchorBottom = 2, kAnchorLeft = 4, kAnchorRight = 8 };
enum LayoutDock : std::int32_t { kDockNone, kDockTop, kDockLeft, kDockRight, kDockBottom, kDockFill };

struct tagLAYOUTRECORD {
    std::int32_t anchors;
    std::int32_t dock;
    std::int32_t x, y, width, height;
    std::int32_t top_distance, left_distance, right_distance, bottom_distance;
};

void MakeLayoutWindow(HWND parent);
void SetLayoutAnchor(HWND window, std::int32_t anchors);
void SetLayoutDock(HWND window, std::int32_t dock);
void SetLayoutLocation(HWND window, const std::int32_t* location);  // {x, y}
void SetLayoutSize(HWND window, const std::int32_t* size);          // {width, height}

}  // namespace ks::gui
