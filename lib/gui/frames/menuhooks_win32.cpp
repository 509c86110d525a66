// The thread hooks of the menu windows: Alt pressed and released enters the
// menu bar and Alt again leaves it; while a pop-up runs, its arrows, Escape,
// selections and mouse moves reach the menu window too, so that keys and
// hot tracking move between entries.
#include <windows.h>
#include <commctrl.h>

#include "lib/gui/frames/frames.h"
#include "lib/gui/frames/menuwindow.h"

namespace ks::gui {

namespace {

// Watches the messages of one thread through three hooks and steers the active menu window's
// record. CallHook follows the focus and remembers where it came from, MessageHook turns Alt into
// entering and leaving, and FilterHook forwards input while a pop-up runs its own message loop.
// They share has_focus, focus_return and pointer in the record, and each passes its call on to the
// next hook.
HHOOK call_hook = nullptr, message_hook = nullptr, filter_hook = nullptr;

LRESULT CALLBACK CallHook(int code, WPARAM w, LPARAM l) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(l);
    if (code >= 0 && call->message == WM_SETFOCUS) {
        if (MenuRecord* menu = ActiveMenu()) {
            if (!InMenu(*menu, call->hwnd)) {
                menu->focus_return = reinterpret_cast<HWND>(call->wParam);
                menu->has_focus = false;
            } else if (!menu->has_focus) {
                // The wParam of WM_SETFOCUS is the window losing the focus, here the one Alt leads
                // back to. Moves inside the menu find has_focus set and leave it alone.
                menu->focus_return = reinterpret_cast<HWND>(call->wParam);
                menu->has_focus = true;
            }
        }
    }
    return CallNextHookEx(call_hook, code, w, l);
}

LRESULT CALLBACK MessageHook(int code, WPARAM w, LPARAM l) {
    const auto* message = reinterpret_cast<const MSG*>(l);
    // A message that is only peeked at comes again later; counting it twice would toggle Alt
    // twice.
    MenuRecord* menu = code >= 0 && w == PM_REMOVE ? ActiveMenu() : nullptr;
    if (menu != nullptr && message->message >= WM_MOUSEFIRST && message->message <= WM_MOUSELAST) {
        menu->pointer = message->pt;
    }
    if (menu != nullptr && message->message == WM_SYSKEYDOWN && menu->has_focus) {
        menu->has_focus = false;
        // The release of this same Alt press follows. Without the mark it would find the focus
        // outside and enter the menu again; with it, the release only clears the mark.
        menu->alt_handled = true;
        SetFocus(menu->focus_return);
    } else if (menu != nullptr && message->message == WM_SYSKEYUP) {
        if (menu->alt_handled) {
            menu->alt_handled = false;
        } else if (!menu->has_focus) {
            SetFocus(menu->window);
            menu->has_focus = true;
        }
    }
    return CallNextHookEx(message_hook, code, w, l);
}

bool ForMenuWindow(const MSG& message) {
    return (message.message == WM_KEYDOWN &&
            (message.wParam == VK_ESCAPE || message.wParam == VK_LEFT || message.wParam == VK_RIGHT ||
             message.wParam == VK_UP || message.wParam == VK_DOWN)) ||
           message.message == WM_MENUSELECT;
}

bool SamePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

LRESULT CALLBACK FilterHook(int code, WPARAM w, LPARAM l) {
    const auto* message = reinterpret_cast<const MSG*>(l);
    // WH_MSGFILTER also reports the messages of dialog and message boxes, which don't concern the
    // menu.
    MenuRecord* menu = code == MSGF_MENU ? ActiveMenu() : nullptr;
    if (menu != nullptr && (menu->has_focus || menu->tracking)) {
        if (ForMenuWindow(*message)) {
            SendMessageA(menu->window, message->message, message->wParam, message->lParam);
        } else if (message->message == WM_MOUSEMOVE && !SamePoint(message->pt, menu->pointer)) {
            menu->pointer = message->pt;  // a move: Wine also sends one at the resting pointer's place
            RECT toolbar{};
            GetWindowRect(menu->toolbar, &toolbar);
            // Screen to toolbar coordinates: a pointer at (130, 45) over a toolbar at (100, 30) is
            // sent as (30, 15).
            const int x = message->pt.x - toolbar.left, y = message->pt.y - toolbar.top;
            SendMessageA(menu->window, WM_MOUSEMOVE, message->wParam, MAKELPARAM(x, y));
        }
    }
    return CallNextHookEx(filter_hook, code, w, l);
}

}  // namespace

bool InstallMenuHooks() {
    // The hooks cover the calling thread only, so this must run on the thread of the menu windows.
    const DWORD thread = GetCurrentThreadId();
    if (call_hook == nullptr) {
        call_hook = SetWindowsHookExA(WH_CALLWNDPROC, CallHook, nullptr, thread);
        message_hook = SetWindowsHookExA(WH_GETMESSAGE, MessageHook, nullptr, thread);
        filter_hook = SetWindowsHookExA(WH_MSGFILTER, FilterHook, nullptr, thread);
    }
    return call_hook != nullptr && message_hook != nullptr && filter_hook != nullptr;
}

void RemoveMenuHooks() {
    for (HHOOK* hook : {&call_hook, &message_hook, &filter_hook}) {
        // Hooks that were never set are skipped, so this also clears up after a partly failed
        // installation.
        if (*hook != nullptr) {
            UnhookWindowsHookEx(*hook);
            *hook = nullptr;
        }
    }
}

}  // namespace ks::gui
