/*
 * Records what a property sheet's thread does with button presses, using two thread hooks that
 * append short texts to a bounded list. Hook procedures receive no pointer of the caller's, so the
 * list and the watched window are file-level state shared by all SheetEvents objects. Watch resets
 * that state before it sets the hooks; the destructor removes the hooks before it clears the
 * state.
 */
#include "tests/support/windows/sheet_events.h"

#include <commctrl.h>
#include <prsht.h>

#include <cstddef>
#include <deque>
#include <mutex>

namespace ks::test {

namespace {

// With 24 events held, the next one pushes out the oldest, so a failure shows the latest steps.
constexpr std::size_t kKept = 24;

// The hooks run on the sheet's thread, the text is read on the test's.
std::mutex events_lock;
std::deque<std::string> events;
HWND watched = nullptr;

// Takes the lock itself, and std::mutex is not recursive: a caller must not hold events_lock.
void Note(std::string event) {
    const std::lock_guard<std::mutex> hold(events_lock);
    if (events.size() == kKept) {
        events.pop_front();
    }
    events.push_back(std::move(event));
}

const char* NotificationName(UINT code) {
    switch (code) {
        case PSN_WIZNEXT:
            return "PSN_WIZNEXT";
        case PSN_WIZBACK:
            return "PSN_WIZBACK";
        case PSN_KILLACTIVE:
            return "PSN_KILLACTIVE";
        case PSN_SETACTIVE:
            return "PSN_SETACTIVE";
        default:
            // Null tells the hook to leave the notification unrecorded.
            return nullptr;
    }
}

LRESULT CALLBACK OnMessageTaken(int code, WPARAM removed, LPARAM data) {
    // The hook also runs when a message is only peeked at and left in the queue; counting removals
    // alone keeps one press from being noted twice.
    if (code == HC_ACTION && removed == PM_REMOVE) {
        const auto* message = reinterpret_cast<const MSG*>(data);
        if (message->message == PSM_PRESSBUTTON && message->hwnd == watched) {
            Note("press " + std::to_string(message->wParam) + " taken");
        }
    }
    return CallNextHookEx(nullptr, code, removed, data);
}

// This kind of hook runs after the window procedure has returned, so lResult already holds the
// page's answer.
LRESULT CALLBACK OnMessageAnswered(int code, WPARAM sent, LPARAM data) {
    if (code == HC_ACTION) {
        const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(data);
        if (call->message == WM_NOTIFY && call->lParam != 0) {
            const auto* header = reinterpret_cast<const NMHDR*>(call->lParam);
            const char* name = NotificationName(header->code);
            if (name != nullptr && header->hwndFrom == watched) {
                // The notification went to the page's window; the sheet translates that handle
                // into the page's zero-based index.
                const LRESULT page =
                    SendMessageA(watched, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(call->hwnd), 0);
                Note(std::string(name) + " to page " + std::to_string(page) + " answered " +
                     std::to_string(call->lResult));
            }
        }
    }
    return CallNextHookEx(nullptr, code, sent, data);
}

}  // namespace

SheetEvents::~SheetEvents() {
    if (taken_ != nullptr) {
        UnhookWindowsHookEx(taken_);
    }
    if (answered_ != nullptr) {
        UnhookWindowsHookEx(answered_);
    }
    const std::lock_guard<std::mutex> hold(events_lock);
    events.clear();
    watched = nullptr;
}

void SheetEvents::Watch(HWND sheet) {
    const DWORD thread = GetWindowThreadProcessId(sheet, nullptr);
    {
        // The inner block releases the lock before the hooks are set and before Note below takes
        // it again.
        const std::lock_guard<std::mutex> hold(events_lock);
        events.clear();
        watched = sheet;
    }
    // No module handle is needed, as the hooked thread belongs to this process.
    taken_ = SetWindowsHookExA(WH_GETMESSAGE, OnMessageTaken, nullptr, thread);
    answered_ = SetWindowsHookExA(WH_CALLWNDPROCRET, OnMessageAnswered, nullptr, thread);
    if (taken_ == nullptr || answered_ == nullptr) {
        Note("hooks not set: error " + std::to_string(GetLastError()));
    }
}

std::string SheetEvents::Text() const {
    const std::lock_guard<std::mutex> hold(events_lock);
    if (events.empty()) {
        return "none";
    }
    std::string text;
    for (const std::string& event : events) {
        text += (text.empty() ? "" : "; ") + event;
    }
    return text;
}

}  // namespace ks::test
