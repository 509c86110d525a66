// The subclass chain and the icon and text holders.
#include "lib/gui/window/subclass.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lib/dbc/strings/dbcstring.h"

namespace ks::gui {

namespace {

// Stacks extra window procedures on a window, each finding the one below it through a window
// property. SubclassWindow records the current procedure and installs the new one, which hands on
// what it does not answer through PrevWindowProc. The icon and text holders are two such links and
// keep their data in further properties. At WM_NCDESTROY they drop that data and still pass the
// message down, so the links below can clean up too.
constexpr const char* kSmallIcon = "KSCIconSmallData";
constexpr const char* kBigIcon = "KSCIconBigData";
constexpr const char* kText = "KSCTextData";

// Null for a kind other than these two, such as ICON_SMALL2; the holder then answers 0 and stores
// nothing.
const char* IconProperty(WPARAM which) {
    return which == ICON_SMALL ? kSmallIcon : which == ICON_BIG ? kBigIcon : nullptr;
}

LRESULT CALLBACK IconHolderProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_GETICON: {
        const char* name = IconProperty(w);
        return name == nullptr ? 0 : reinterpret_cast<LRESULT>(GetPropA(window, name));
    }
    case WM_SETICON: {
        const char* name = IconProperty(w);
        if (name == nullptr) {
            return 0;
        }
        // Read before the property is replaced, because WM_SETICON answers with the earlier icon.
        // The holder stores handles only and destroys no icon.
        auto previous = reinterpret_cast<LRESULT>(GetPropA(window, name));
        SetPropA(window, name, reinterpret_cast<HANDLE>(l));
        return previous;
    }
    case WM_NCDESTROY:
        RemovePropA(window, kSmallIcon);
        RemovePropA(window, kBigIcon);
        break;
    default:
        break;
    }
    return PrevWindowProc(IconHolderProc, window, message, w, l);
}

void FreeText(HWND window) {
    // RemoveProp hands back the stored pointer, or null when there is none, which free ignores; a
    // second call does no harm.
    std::free(RemovePropA(window, kText));
}

LRESULT CALLBACK TextHolderProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_SETTEXT: {
        // The old copy goes first, so a null text or a failed allocation leaves the window without
        // a text.
        FreeText(window);
        const auto* text = reinterpret_cast<const char*>(l);
        if (text == nullptr) {
            return TRUE;
        }
        const std::size_t length = std::strlen(text);
        auto* copy = static_cast<char*>(std::malloc(length + 1));
        if (copy == nullptr) {
            return FALSE;
        }
        std::memcpy(copy, text, length + 1);
        SetPropA(window, kText, copy);
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char*>(l);
        if (buffer == nullptr || w == 0) {
            return 0;
        }
        const auto* text = static_cast<const char*>(GetPropA(window, kText));
        DBCStrCpyS(nullptr, buffer, static_cast<DBCLEN>(w), text != nullptr ? text : "", DBC_NTS);
        // Measured in the buffer, so the answer is the length that arrived there, not that of the
        // stored text.
        return static_cast<LRESULT>(std::strlen(buffer));
    }
    case WM_GETTEXTLENGTH: {
        const auto* text = static_cast<const char*>(GetPropA(window, kText));
        // Without the terminator: "abc" gives 3, and the caller needs a buffer of 4.
        return text == nullptr ? 0 : static_cast<LRESULT>(std::strlen(text));
    }
    case WM_NCDESTROY:
        FreeText(window);
        break;
    default:
        break;
    }
    return PrevWindowProc(TextHolderProc, window, message, w, l);
}

}  // namespace

// The address makes the name unique for each procedure: one at 0x1000 gets "KSCSubclassProc4096".
std::string SubclassPropertyName(WNDPROC proc) {
    // The whole address: a 32-bit long would cut it on this platform.
    return "KSCSubclassProc" +
           std::to_string(static_cast<long long>(reinterpret_cast<std::intptr_t>(proc)));
}

void SubclassWindow(HWND window, WNDPROC proc) {
    if (window == nullptr || proc == nullptr) {
        return;
    }
    const std::string name = SubclassPropertyName(proc);
    // Already in the chain. Installing the topmost procedure again would record it as its own
    // predecessor, and passing a message on would never end.
    if (GetPropA(window, name.c_str()) != nullptr) {
        return;
    }
    auto current = reinterpret_cast<HANDLE>(GetWindowLongPtrA(window, GWLP_WNDPROC));
    // Stored before the switch: from the next line on messages reach the new procedure, which
    // needs this link to pass them on.
    SetPropA(window, name.c_str(), current);
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
}

LRESULT PrevWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM w, LPARAM l) {
    const std::string name = SubclassPropertyName(proc);
    // The caller must pass its own address as `proc`; another procedure's address would look up a
    // different link.
    auto previous = reinterpret_cast<WNDPROC>(GetPropA(window, name.c_str()));
    if (previous == nullptr) {
        return DefWindowProcA(window, message, w, l);
    }
    const LRESULT result = CallWindowProcA(previous, window, message, w, l);
    if (message == WM_NCDESTROY) {
        RemovePropA(window, name.c_str());  // the window's last message: the link goes with it
    }
    return result;
}

void SubclassWindowIcon(HWND window) { SubclassWindow(window, IconHolderProc); }

void SubclassWindowText(HWND window) { SubclassWindow(window, TextHolderProc); }

}  // namespace ks::gui
