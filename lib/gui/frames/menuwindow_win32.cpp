// The menu window: a flat toolbar of drop-down buttons, one per top-level
// entry, whose pop-ups are tracked in turn; the chosen command goes to the
// menu window's parent.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "lib/base/platform/entryguard.h"
#include "lib/gui/frames/frames.h"
#include "lib/gui/frames/menuwindow.h"
#include "lib/gui/frames/ownrecord.h"
#include "lib/gui/window/windowclasses.h"

namespace ks::gui {

namespace {

// Turns a child window with a toolbar in it into a menu bar. CreateMenuWindow copies a menu's
// top-level items into buttons through AppendMenuEntry; clicks, hot-item changes and keys then
// reach HandleMenu, whose helpers post kMenuOpenPopup back to the window so that OpenPopup runs as
// a message of its own. The window owns its MenuRecord, and a table of fixed size also points to
// it, from which ActiveMenu picks the menu of the thread's active window. InitMenuWindow must run
// before the first window is created.
ClassSet menu_classes;
std::array<MenuRecord*, kMenuWindowsMax> menu_table{};
// The highest slot ever filled bounds the scan in ActiveMenu; at -1 the scan ends at once.
int menu_highest = -1;  // never lowered
constexpr int kMenuTextBuffer = 255;

LRESULT Toolbar(const MenuRecord& menu, UINT message, WPARAM w = 0, LPARAM l = 0) {
    return SendMessageA(menu.toolbar, message, w, l);
}

// Hot entries are kept as button indexes but pop-ups are opened by command id, so the arrow keys
// convert here.
int CommandAt(const MenuRecord& menu, int index) {
    TBBUTTON button{};
    Toolbar(menu, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button));
    return button.idCommand;
}

// The open pop-up cancelled and its button released.
void CancelPopup(MenuRecord& menu) {
    Toolbar(menu, TB_PRESSBUTTON, static_cast<WPARAM>(menu.popup), FALSE);
    // The window with the capture is the one running the pop-up's loop; WM_CANCELMODE ends that
    // loop, and TrackPopupMenuEx in OpenPopup returns 0.
    if (HWND capture = GetCapture()) {
        SendMessageA(capture, WM_CANCELMODE, 0, 0);
    }
    // Cleared here and not left to the returning OpenPopup, so that its tracking test does not
    // turn away the next kMenuOpenPopup.
    menu.tracking = false;
}

void OpenPopup(MenuRecord& menu, int command) {
    if (menu.tracking) {
        return;
    }
    // The button's lParam is the pop-up's handle, stored as dwData by AppendMenuEntry.
    TBBUTTONINFOA info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_LPARAM;
    Toolbar(menu, TB_GETBUTTONINFOA, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&info));
    Toolbar(menu, TB_PRESSBUTTON, static_cast<WPARAM>(command), TRUE);
    menu.popup = command;
    // The button's rectangle is relative to the toolbar, the toolbar's is in screen coordinates. A
    // toolbar at (100, 50) and a button with left 60 and bottom 22 put the pop-up at (160, 72).
    RECT button{}, toolbar{};
    Toolbar(menu, TB_GETRECT, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&button));
    GetWindowRect(menu.toolbar, &toolbar);
    menu.tracking = true;
    // The handle is copied because the pop-up runs a message loop in which the window, and `menu`
    // with it, may go; after the call the record has to be looked up again.
    const HWND window = menu.window;
    const int chosen = TrackPopupMenuEx(reinterpret_cast<HMENU>(info.lParam), TPM_RETURNCMD, toolbar.left + button.left,
                                        toolbar.top + button.bottom, window, nullptr);
    MenuRecord* still = RecordIn<MenuRecord>(window);
    if (still == nullptr) {
        return;  // destroyed while its pop-up ran
    }
    still->tracking = false;
    Toolbar(*still, TB_PRESSBUTTON, static_cast<WPARAM>(command), FALSE);
    // TPM_RETURNCMD gives the chosen id, or 0 when cancelled. The focus goes back before the
    // parent handles the command, and the record is not used after that, since the command may
    // destroy this window.
    if (chosen != 0) {
        SetFocus(still->focus_return);
        SendMessageA(still->parent, WM_COMMAND, static_cast<WPARAM>(chosen), 0);
    }
}

void HotItemChange(MenuRecord& menu, const NMTBHOTITEM& change) {
    // There is no new entry when the pointer leaves, so `hot` keeps the last one for the keys to
    // go on from.
    if ((change.dwFlags & HICF_LEAVING) != 0) {
        return;
    }
    menu.hot = static_cast<int>(Toolbar(menu, TB_COMMANDTOINDEX, static_cast<WPARAM>(change.idNew)));
    // Only the mouse moving over another entry switches the open pop-up.
    if (menu.tracking && (change.dwFlags & HICF_MOUSE) != 0 && change.idNew != menu.popup) {
        // OpenPopup for the old entry is still waiting in TrackPopupMenuEx, so the new pop-up is
        // posted and not opened from here.
        CancelPopup(menu);
        PostMessageA(menu.window, kMenuOpenPopup, static_cast<WPARAM>(change.idNew), 0);
    }
}

void DropDown(MenuRecord& menu, int command) {
    // The focus comes first: WM_SETFOCUS is handled during this call and may reset `hot` to 0, so
    // the entry's index is stored after it.
    SetFocus(menu.window);
    // The entry's own index, whatever its command id.
    menu.hot = static_cast<int>(Toolbar(menu, TB_COMMANDTOINDEX, static_cast<WPARAM>(command)));
    if (command == menu.popup) {
        menu.popup = -1;  // a second click closes
    } else {
        PostMessageA(menu.window, kMenuOpenPopup, static_cast<WPARAM>(command), 0);
    }
}

void KeyDown(MenuRecord& menu, WPARAM key) {
    switch (key) {
    case VK_ESCAPE:
        // With a pop-up remembered, Escape releases its button and keeps the entry hot; with none,
        // it leaves the menu and gives the focus back.
        if (menu.popup != -1) {
            Toolbar(menu, TB_PRESSBUTTON, static_cast<WPARAM>(menu.popup), FALSE);
            Toolbar(menu, TB_SETHOTITEM, static_cast<WPARAM>(menu.hot));
            menu.popup = -1;
        } else {
            Toolbar(menu, TB_SETHOTITEM, static_cast<WPARAM>(-1));
            SetFocus(menu.focus_return);
        }
        break;
    case VK_LEFT:
    case VK_RIGHT:
        // With no entries the remainder below would divide by zero.
        if (menu.count < 1) {
            break;
        }
        // Wraps at both ends: with 3 entries, Left from 0 gives (0 + 2) % 3 = 2 and Right from 2
        // gives 3 % 3 = 0.
        menu.hot = (menu.hot + (key == VK_LEFT ? menu.count - 1 : 1)) % menu.count;
        if (menu.tracking) {
            CancelPopup(menu);
            PostMessageA(menu.window, kMenuOpenPopup, static_cast<WPARAM>(CommandAt(menu, menu.hot)), 0);
        } else {
            Toolbar(menu, TB_SETHOTITEM, static_cast<WPARAM>(menu.hot));
        }
        break;
    case VK_UP:
    case VK_DOWN:
        if (!menu.tracking) {  // an open pop-up moves its own selection
            PostMessageA(menu.window, kMenuOpenPopup, static_cast<WPARAM>(CommandAt(menu, menu.hot)), 0);
        }
        break;
    default:
        break;
    }
}

bool Create(HWND window) {
    int slot = 0;
    // Takes the lowest free slot; when all are taken the window's creation fails.
    while (slot < kMenuWindowsMax && menu_table[static_cast<std::size_t>(slot)] != nullptr) {
        ++slot;
    }
    if (slot == kMenuWindowsMax) {
        return false;
    }
    auto menu = std::make_unique<MenuRecord>();
    menu->window = window;
    menu->parent = GetParent(window);
    menu->toolbar = CreateToolbarEx(window, WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NODIVIDER, 0, 0,
                                    nullptr, 0, nullptr, 0, 0, 0, 0, 0, sizeof(TBBUTTON));
    if (menu->toolbar == nullptr) {
        return false;
    }
    SendMessageA(menu->toolbar, TB_AUTOSIZE, 0, 0);
    menu->slot = slot;
    menu->active = GetActiveWindow();
    // The table only borrows the pointer, and must get it before KeepRecord takes the record over.
    menu_table[static_cast<std::size_t>(slot)] = menu.get();
    menu_highest = std::max(menu_highest, slot);
    KeepRecord(window, std::move(menu));
    return true;
}

// The menu window's own messages; true when answered (with `result`).
bool HandleMenu(MenuRecord& menu, UINT message, WPARAM w, LPARAM l, LRESULT& result) {
    switch (message) {
    case WM_DESTROY:
        // The slot must be emptied before the record is freed, or ActiveMenu would follow a dead
        // pointer. Returning false lets the procedure go on to FreeRecordAtEnd.
        menu_table[static_cast<std::size_t>(menu.slot)] = nullptr;
        return false;
    case WM_SIZE:
        Toolbar(menu, message, w, l);
        return true;
    case WM_SETFOCUS:
        // `w` is the window losing the focus: coming from the toolbar the hot entry stays, from
        // elsewhere the menu starts at its first entry.
        if (reinterpret_cast<HWND>(w) != menu.toolbar) {
            menu.hot = 0;
            Toolbar(menu, TB_SETHOTITEM, 0);
        }
        return true;
    case WM_KILLFOCUS:
        Toolbar(menu, TB_SETHOTITEM, static_cast<WPARAM>(-1));
        return true;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(l);
        if (header->code == static_cast<UINT>(TBN_HOTITEMCHANGE)) {
            HotItemChange(menu, *reinterpret_cast<const NMTBHOTITEM*>(l));
        } else if (header->code == static_cast<UINT>(TBN_DROPDOWN)) {
            DropDown(menu, reinterpret_cast<const NMTOOLBARA*>(l)->iItem);
            result = TBDDRET_DEFAULT;
        } else {
            return false;
        }
        return true;
    }
    case kMenuOpenPopup:
        OpenPopup(menu, static_cast<int>(w));
        return true;
    case WM_KEYDOWN:
        KeyDown(menu, w);
        return true;
    case WM_MOUSEMOVE:
        Toolbar(menu, message, w, l);
        return true;
    case WM_MENUSELECT:
        Toolbar(menu, TB_SETHOTITEM, static_cast<WPARAM>(menu.hot));
        return true;
    case WM_SYSCHAR:
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK MenuWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    return GuardEntry(LRESULT{0}, [&] {
        if (message == WM_CREATE) {
            // -1 makes CreateWindowExA destroy the window and return null, which CreateMenuWindow
            // passes on.
            return Create(window) ? LRESULT{0} : LRESULT{-1};
        }
        LRESULT result = 0;
        MenuRecord* menu = RecordIn<MenuRecord>(window);
        if (menu != nullptr && HandleMenu(*menu, message, w, l, result)) {
            return result;
        }
        FreeRecordAtEnd<MenuRecord>(window, message);
        return DefWindowProcA(window, message, w, l);
    });
}

}  // namespace

MenuRecord* ActiveMenu() {
    // Null when the active window belongs to another thread; the test for null below keeps a menu
    // without an `active` of its own from matching then.
    const HWND active = GetActiveWindow();
    for (int slot = 0; slot <= menu_highest; ++slot) {
        MenuRecord* menu = menu_table[static_cast<std::size_t>(slot)];
        if (menu != nullptr && menu->active == nullptr) {
            menu->active = active;  // none at its creation: the first that is found
        }
        if (menu != nullptr && menu->active == active && active != nullptr) {
            return menu;
        }
    }
    return nullptr;
}

bool InMenu(const MenuRecord& menu, HWND window) { return window == menu.window || IsChild(menu.window, window); }

bool InitMenuWindow(HINSTANCE instance) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    const ClassSpec specs[] = {
        {KSC_MENU_CLASS, CS_GLOBALCLASS, MenuWindowProc, nullptr, reinterpret_cast<HBRUSH>(COLOR_MENU + 1)},
    };
    // Hooks are installed only once the class is registered; TerminateMenuWindow undoes the two in
    // reverse order.
    return menu_classes.Register(instance, specs) && InstallMenuHooks();
}

void TerminateMenuWindow(HINSTANCE instance) {
    RemoveMenuHooks();
    menu_classes.Unregister(instance);
}

HWND CreateMenuWindow(HINSTANCE instance, HWND parent, HMENU menu) {
    HWND window = CreateWindowExA(0, KSC_MENU_CLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr, instance,
                                  nullptr);
    // Runs until GetMenuItemInfoA fails past the last item. The structure is filled afresh each
    // time because the call overwrites cch with the text's length.
    for (UINT position = 0; window != nullptr && menu != nullptr; ++position) {
        char text[kMenuTextBuffer] = {};
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_TYPE;
        info.dwTypeData = text;
        info.cch = kMenuTextBuffer;
        if (!GetMenuItemInfoA(menu, position, TRUE, &info)) {
            break;
        }
        // Only the sub-menu's handle is passed on, so the source menu must live as long as its
        // pop-ups are to open.
        const KSCMENUITEM entry{text, static_cast<int>(info.wID), info.hSubMenu};
        AppendMenuEntry(window, &entry);
    }
    return window;
}

bool AppendMenuEntry(HWND window, const KSCMENUITEM* entry) {
    MenuRecord* menu = OwnRecord<MenuRecord>(window, MenuWindowProc);
    if (menu == nullptr || entry == nullptr || entry->text == nullptr) {
        return false;
    }
    ++menu->count;
    char text[kMenuTextBuffer + 1] = {};  // and a second NUL: a list of one string
    // At most 254 characters and a NUL are copied: a text of 300 leaves NULs at 254 and 255, the
    // pair that ends a TB_ADDSTRINGA list.
    lstrcpynA(text, entry->text, kMenuTextBuffer);
    TBBUTTON button{};
    button.iBitmap = I_IMAGENONE;
    button.idCommand = entry->command;
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = BTNS_DROPDOWN | BTNS_AUTOSIZE;
    button.dwData = reinterpret_cast<DWORD_PTR>(entry->popup);
    // The toolbar keeps its own copy and returns its index, so the local buffer may go.
    button.iString = Toolbar(*menu, TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>(text));
    Toolbar(*menu, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&button));
    Toolbar(*menu, TB_AUTOSIZE);
    return true;
}

}  // namespace ks::gui
