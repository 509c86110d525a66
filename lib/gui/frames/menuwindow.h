// The menu window's record and the table of menu windows, shared by its
// procedure and the thread hooks that carry the keyboard and the mouse into
// it while its pop-ups run their own loop.
#pragma once

#include <windows.h>

namespace ks::gui {

struct MenuRecord {
    HWND window = nullptr;
    HWND parent = nullptr;
    HWND toolbar = nullptr;
    int count = 0;
    int popup = -1;  // command of the entry whose pop-up is open or was opened last
    bool tracking = false;
    // Where the thread last saw the pointer (screen): a mouse message at the
    // same place (sent as windows come and go) is no move.
    POINT pointer{-1, -1};
    int hot = 0;
    int slot = -1;
    HWND active = nullptr;        // the top-level window this menu serves
    HWND focus_return = nullptr;  // where the focus goes back to
    bool has_focus = false;
    bool alt_handled = false;
};

// The menu window of the active window of this thread, or null.
MenuRecord* ActiveMenu();
bool InstallMenuHooks();
void RemoveMenuHooks();
// Whether `window` is the menu window or a child of it.
bool InMenu(const MenuRecord& menu, HWND window);

}  // namespace ks::gui
