// The second thread of a window test: the code under test runs on the main
// thread (its modal loops, message boxes and dialogs), while a driver thread
// finds its windows by class, title, owner, parent and control id with
// bounded waits, reads their state and acts on them as a user would.
// Nothing here waits for ever: a window that does not come or go, or a
// window's thread that does not answer, fails the test with what was awaited,
// and a test whose code under test or driver stays stuck past the bounds of
// RunWithDriver ends its program with that message.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace ks::test {

using namespace std::chrono_literals;

// What a wanted window has; empty or null fields match anything. Without a
// parent the top-level windows of this process are searched, with one the
// parent's descendants.
struct WindowQuery {
    std::string class_name;  // "#32770" for dialogs and message boxes
    std::string title;
    HWND owner = nullptr;
    HWND parent = nullptr;
    int id = -1;
    bool visible = true;
};

// The dialog or message box that `owner` owns.
WindowQuery DialogOwnedBy(HWND owner);
// The child of `parent` with control id `id`, hidden or not.
WindowQuery ControlOf(HWND parent, int id);

// The query as a failure names it.
std::string Describe(const WindowQuery& query);

HWND FindWindowNow(const WindowQuery& query);
// The window once it exists, or null when `bound` passes first; the test
// then fails, naming the window awaited.
HWND WaitForWindow(const WindowQuery& query, std::chrono::milliseconds bound = 30s);
// True once `condition` holds, false when `bound` passes first: the caller
// states the failure (or goes on, when the state may well not come).
[[nodiscard]] bool WaitUntil(const std::function<bool()>& condition,
                             std::chrono::milliseconds bound = 20s);
// True once `window` is destroyed; else false when `bound` passes first and
// the test fails, naming the window still there.
bool WaitClosed(HWND window, std::chrono::milliseconds bound = 20s);
// Returns once the window's thread has handled every message sent before.
void Settle(HWND window);
// What `take` gives once two takes in a row agree, each after the window's
// thread has handled the messages sent before: a window may still change
// after that (a posted layout, drawing that reaches the display late). When
// `bound` passes first, the last take (a comparison of it then fails).
template <typename Take>
auto TakeSettled(HWND window, Take take, std::chrono::milliseconds bound = std::chrono::seconds(2)) {
    Settle(window);
    auto last = take();
    static_cast<void>(WaitUntil(
        [&] {
            Settle(window);
            auto next = take();
            const bool same = next == last;
            last = std::move(next);
            return same;
        },
        bound));
    return last;
}
// Sends `message` to a window of another thread and returns its result; a
// thread that gives no answer within a minute fails the test, naming the
// window and the message, and the result is 0.
LRESULT SendAnswered(HWND window, UINT message, WPARAM w = 0, LPARAM l = 0);

// A window's place as position and size, comparable and printable.
struct Box {
    int x, y, width, height;
    bool operator==(const Box&) const = default;
};
inline void PrintTo(const Box& b, std::ostream* out) {
    *out << "(" << b.x << "," << b.y << " " << b.width << "x" << b.height << ")";
}

// State.
std::string TextOf(HWND window);
std::string ClassOf(HWND window);
RECT RectInParent(HWND window);  // window rectangle in the parent's client coordinates
Box BoxInParent(HWND window);
bool IsChecked(HWND button);
std::vector<std::string> ListBoxItems(HWND list);
std::vector<std::string> ComboItems(HWND combo);
std::vector<std::string> ListViewItems(HWND list);
// Tree items depth first, two spaces of indent per level.
std::vector<std::string> TreeItems(HWND tree);

// Acts: each is posted, so that the driver never waits on a modal loop.
void SetText(HWND window, const std::string& text);
void Click(HWND button);                  // check state of an automatic box, then WM_COMMAND
void Command(HWND dialog, int id);        // WM_COMMAND from control `id`, as a click sends
void PostKey(HWND window, WPARAM key);    // WM_KEYDOWN and WM_KEYUP
// Sent, so that the dialog has handled the change when they return.
// Selects and focuses row `row` of a list view, as a click does.
void SelectListViewRow(HWND list, int row);
// Chooses the entry of `text` in combo box `combo` of `dialog` and sends the
// notice of the change; false when the combo has no such entry.
bool ChooseComboEntry(HWND dialog, int combo, const std::string& text);

// Runs `under_test` on this thread while `driver` runs on a second one. When
// the driver ends while the code under test still waits in a loop of its
// own, every window of this thread's dialogs and boxes is cancelled after
// `bound`, so that a driver that missed its window fails the test instead of
// hanging it. Code under test that has still not returned a minute later
// (blocked outside any message loop), or a driver still running after five
// minutes, ends the program with a failure naming the test and what the
// driver last awaited: nothing of the test could be trusted after it.
void RunWithDriver(const std::function<void()>& under_test, const std::function<void()>& driver,
                   std::chrono::milliseconds bound = 8s);

// A plain visible top-level window to own dialogs and host children.
class TestWindow {
public:
    explicit TestWindow(const char* title = "test window", int width = 400, int height = 300,
                        DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND get() const { return window_; }

private:
    HWND window_;
};

}  // namespace ks::test
