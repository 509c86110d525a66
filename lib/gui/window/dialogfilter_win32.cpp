// The dialog list and its message-filter hook.
#include "lib/gui/window/dialogfilter.h"

#include <algorithm>
#include <vector>

namespace ks::gui {

namespace {

// Lets registered modeless dialogs take keyboard input while another modal loop of the thread
// pumps messages. The hook procedure and the public calls share one static state without a lock,
// so they belong on the thread that installs the hook. Dialogs can be registered before or after
// installation; removing the hook also empties the list.
struct FilterState {
    std::vector<HWND> dialogs;  // in registration order
    HHOOK hook = nullptr;
    bool enabled = true;  // cleared while the filter runs, so it never runs twice
};

FilterState& State() {
    static FilterState state;
    return state;
}

LRESULT CALLBACK MsgFilter(int code, WPARAM w, LPARAM l) {
    FilterState& state = State();
    if (code < 0) {
        return CallNextHookEx(state.hook, code, w, l);
    }
    if (code != MSGF_DIALOGBOX || !state.enabled) {
        return 0;
    }
    // IsDialogMessage may run the message filter again; the nested call then sees the flag and
    // returns 0 at once.
    state.enabled = false;
    auto* msg = reinterpret_cast<MSG*>(l);
    // A copy: a dialog may unregister itself while it handles the message.
    const std::vector<HWND> dialogs = state.dialogs;
    for (HWND dialog : dialogs) {
        // The first dialog to take the message ends the search, and 1 tells the modal loop not to
        // process it again.
        if (IsDialogMessageA(dialog, msg)) {
            state.enabled = true;
            return 1;
        }
    }
    state.enabled = true;
    return 0;
}

}  // namespace

bool InstallDialogFilter() {
    FilterState& state = State();
    // A repeated install keeps the present hook; after a failure the handle is still null, so a
    // later call tries again.
    if (state.hook == nullptr) {
        state.hook = SetWindowsHookExA(WH_MSGFILTER, MsgFilter, nullptr, GetCurrentThreadId());
    }
    return state.hook != nullptr;
}

void RemoveDialogFilter() {
    FilterState& state = State();
    if (state.hook != nullptr) {
        UnhookWindowsHookEx(state.hook);
        state.hook = nullptr;
    }
    state.dialogs.clear();
}

void RegisterDialog(HWND dialog) {
    if (!IsDialogRegistered(dialog)) {
        State().dialogs.push_back(dialog);
    }
}

void UnregisterDialog(HWND dialog) {
    auto& dialogs = State().dialogs;
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), dialog), dialogs.end());
}

bool IsDialogRegistered(HWND dialog) {
    const auto& dialogs = State().dialogs;
    return std::find(dialogs.begin(), dialogs.end(), dialog) != dialogs.end();
}

}  // namespace ks::gui
