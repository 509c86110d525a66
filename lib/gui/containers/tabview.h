// The record of a tab view of containers, shared by the tab view and the
// dialog tab built on it.
#pragma once

#include <windows.h>

#include "lib/gui/containers/iconlist.h"
#include "lib/gui/containers/viewlink.h"

namespace ks::gui {

inline constexpr char kTabProperty[] = "KSCContainerTabData";

struct TabData {
    IconList images{16};
    int current = -1;     // the tab of the item being replaced
    HWND page = nullptr;  // dialog tab: the page shown
    ViewLinks links;
};

inline TabData* TabOf(HWND tab) { return ViewDataOf<TabData>(tab, kTabProperty); }

}  // namespace ks::gui
