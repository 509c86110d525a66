// Frames of an application's main window: the button bar (a flat toolbar of
// large text buttons), the application window (an optional rebar with a
// menu band, a client area whose children fill it, an optional status bar)
// and the menu window (a menu bar made of a flat toolbar of drop-down
// buttons, entered with Alt and driven by arrows and hot tracking).
#pragma once

#include <windows.h>

#define KSC_BUTTON_BAR_CLASS "KSCButtonBar"
#define KSC_APPL_WINDOW_CLASS "KSCApplWindow"
#define KSC_APPL_CLIENT_CLASS "KSCApplClient"
#define KSC_MENU_CLASS "KSCMenu"

// A button of a button bar (the caller's record).
struct tagKSCBUTTON {
    const char* text;
    int command;
    HICON icon;
    HICON disabled_icon;
};
using KSCBUTTON = tagKSCBUTTON;
using PKSCBUTTON = tagKSCBUTTON*;

// An entry of a menu window (the caller's record).
struct tagKSCMENUITEM {
    const char* text;  // under 255 characters
    int command;
    HMENU popup;
};
using KSCMENUITEM = tagKSCMENUITEM;
using PKSCMENUITEM = tagKSCMENUITEM*;

namespace ks::gui {

constexpr int kButtonBarWidth = 70;

bool InitButtonBar(HINSTANCE instance);
void TerminateButtonBar(HINSTANCE instance);
HWND CreateButtonBar(HINSTANCE instance, HWND parent);
// False for a window that is no button bar; a button without text adds nothing.
bool AppendButton(HWND bar, const KSCBUTTON* button);

// Creation flags and parts of the application window.
constexpr DWORD kApplRebar = 0x1;
constexpr DWORD kApplStatusBar = 0x2;
enum ApplPart { kApplClient = 0, kApplRebarPart = 1, kApplStatusPart = 2, kApplMenuPart = 3 };
constexpr int kMenuBandHeight = 22;

bool InitApplWindow(HINSTANCE instance);
void TerminateApplWindow(HINSTANCE instance);
HWND CreateApplWindow(HINSTANCE instance, HWND parent, DWORD flags);
HWND ApplWindowPart(HWND window, int part);
bool AddApplWindowMenu(HWND window, HWND menu);

// The menu window's private message: open the pop-up of command wParam.
constexpr UINT kMenuOpenPopup = 0x2B10;
constexpr int kMenuWindowsMax = 100;

bool InitMenuWindow(HINSTANCE instance);
void TerminateMenuWindow(HINSTANCE instance);
HWND CreateMenuWindow(HINSTANCE instance, HWND parent, HMENU menu);
bool AppendMenuEntry(HWND window, const KSCMENUITEM* entry);

}  // namespace ks::gui
