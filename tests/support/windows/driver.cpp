// Finding windows, reading their state and acting on them from the driver
// thread of a window test.
#include "tests/support/windows/driver.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <thread>

namespace ks::test {

namespace {

// How long a window's thread may take to answer a message sent to it, the
// code under test to return once its driver has ended and its dialogs are
// cancelled, and a driver to run.
constexpr auto kAnswerBound = 60s;
constexpr auto kReturnBound = 60s;
constexpr auto kDriverBound = 5min;

// What the test awaits now, for the message of a test that stays stuck.
std::mutex awaited_mutex;
// Read and changed under awaited_mutex, as EndStuckProgram reads it from a thread other than the
// one that waits.
std::string awaited = "nothing";

// Names what is awaited for its lifetime.
class Awaiting {
public:
    explicit Awaiting(std::string what) : previous_(Swap(std::move(what))) {}
    ~Awaiting() { Swap(std::move(previous_)); }
    Awaiting(const Awaiting&) = delete;
    Awaiting& operator=(const Awaiting&) = delete;

private:
    // Returns the old text, which the constructor keeps and the destructor puts back. A wait
    // inside another (SendAnswered within WaitForWindow's condition) is thus named while it lasts,
    // and the outer one again after it.
    static std::string Swap(std::string what) {
        std::lock_guard<std::mutex> lock(awaited_mutex);
        std::swap(awaited, what);
        return what;
    }
    std::string previous_;
};

// A window by handle, class and title, read without sending it a message
// (its thread may be the one that is stuck).
std::string Named(HWND window) {
    // Reads the title the system keeps, where WM_GETTEXT would wait for the window's thread.
    // Longer titles are cut at 127 characters.
    wchar_t wide[128] = {};
    InternalGetWindowText(window, wide, static_cast<int>(std::size(wide)));
    char title[256] = {};
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, title, sizeof title, nullptr, nullptr);
    std::ostringstream out;
    out << "window " << static_cast<const void*>(window) << " of class \"" << ClassOf(window)
        << "\" titled \"" << title << "\"";
    return out.str();
}

// Ends a test that cannot go on: its code under test or its driver is stuck
// where no bound of its own reaches.
[[noreturn]] void EndStuckProgram(const std::string& why) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string now;
    {
        std::lock_guard<std::mutex> lock(awaited_mutex);
        now = awaited;
    }
    // TerminateProcess flushes no C streams, so both are flushed by hand. It ends the process
    // whatever the stuck threads hold, where a normal exit would first run destructors.
    std::fflush(stdout);
    std::fprintf(stderr, "\n[  FAILED  ] %s.%s: %s; the test last awaited %s. The program ends here.\n",
                 test != nullptr ? test->test_suite_name() : "(no test)",
                 test != nullptr ? test->name() : "", why.c_str(), now.c_str());
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 1);
    std::abort();
}

struct Search {
    const WindowQuery* query;
    HWND found = nullptr;
};

// An empty class or title, a null owner and a negative id each match any window. The title is
// compared after visibility and class because TextOf sends messages and may wait for the window's
// thread, while those two only ask the system.
bool Matches(HWND window, const WindowQuery& q) {
    if (q.visible && !IsWindowVisible(window)) {
        return false;
    }
    if (!q.class_name.empty() && ClassOf(window) != q.class_name) {
        return false;
    }
    if (!q.title.empty() && TextOf(window) != q.title) {
        return false;
    }
    if (q.owner != nullptr && GetWindow(window, GW_OWNER) != q.owner) {
        return false;
    }
    return q.id < 0 || GetDlgCtrlID(window) == q.id;
}

// EnumWindows passes top-level windows of all processes, so without a parent the foreign ones are
// skipped before Matches could send them a message. Returning FALSE ends the enumeration with the
// first match in `found`.
BOOL CALLBACK Visit(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    if (search->query->parent == nullptr) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process != GetCurrentProcessId()) {
            return TRUE;
        }
    }
    if (Matches(window, *search->query)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Serves list boxes and combo boxes alike, as their messages take the same arguments. The buffer
// has one byte more than the reported length for the terminator, which the resize drops again. A
// count of -1 (an error) gives an empty list.
std::vector<std::string> Items(HWND window, UINT count_message, UINT length_message,
                               UINT text_message) {
    std::vector<std::string> items;
    const LRESULT count = SendAnswered(window, count_message);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendAnswered(window, length_message, i);
        std::string text(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, '\0');
        SendAnswered(window, text_message, i, reinterpret_cast<LPARAM>(text.data()));
        text.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
        items.push_back(text);
    }
    return items;
}

// Goes depth first: an item, its children, then its next sibling. Each level adds two spaces, so
// an item at depth 2 is indented by four. A null `item` ends the recursion, and texts are cut at
// 511 bytes.
void AddTreeItems(HWND tree, HTREEITEM item, int depth, std::vector<std::string>& out) {
    for (; item != nullptr; item = TreeView_GetNextSibling(tree, item)) {
        char text[512] = {};
        TVITEMA data{};
        data.mask = TVIF_TEXT;
        data.hItem = item;
        data.pszText = text;
        data.cchTextMax = sizeof text;
        SendAnswered(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data));
        out.push_back(std::string(static_cast<std::size_t>(depth) * 2, ' ') + text);
        AddTreeItems(tree, TreeView_GetChild(tree, item), depth + 1, out);
    }
}

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    return DefWindowProcA(window, message, w, l);
}

// The static's initializer registers the class on the first call only, even when two threads call
// at once.
const char* TestWindowClass() {
    static const char* name = [] {
        WNDCLASSA c{};
        c.lpfnWndProc = TestWindowProc;
        c.hInstance = GetModuleHandleA(nullptr);
        c.hCursor = LoadCursor(nullptr, IDC_ARROW);
        c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        c.lpszClassName = "KestrumTestWindow";
        RegisterClassA(&c);
        return c.lpszClassName;
    }();
    return name;
}

// Dialogs and message boxes of `thread` still shown.
BOOL CALLBACK CancelDialog(HWND window, LPARAM thread) {
    if (GetWindowThreadProcessId(window, nullptr) == static_cast<DWORD>(thread) &&
        IsWindowVisible(window) && ClassOf(window) == "#32770") {
        // Posted, not sent, so that the caller does not wait for a thread that may not answer.
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        PostMessageA(window, WM_CLOSE, 0, 0);
    }
    return TRUE;
}

}  // namespace

WindowQuery DialogOwnedBy(HWND owner) {
    WindowQuery query;
    query.class_name = "#32770";
    query.owner = owner;
    return query;
}

// Hidden controls count as well. The search covers all levels below `parent`, so if an id occurs
// twice the first one enumerated is found.
WindowQuery ControlOf(HWND parent, int id) {
    WindowQuery query;
    query.parent = parent;
    query.id = id;
    query.visible = false;
    return query;
}

HWND FindWindowNow(const WindowQuery& query) {
    Search search{&query};
    if (query.parent != nullptr) {
        EnumChildWindows(query.parent, Visit, reinterpret_cast<LPARAM>(&search));
    } else {
        EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
    }
    return search.found;
}

std::string Describe(const WindowQuery& q) {
    std::ostringstream out;
    out << (q.visible ? "a visible window" : "a window");
    if (!q.class_name.empty()) {
        out << " of class \"" << q.class_name << "\"";
    }
    if (!q.title.empty()) {
        out << " titled \"" << q.title << "\"";
    }
    if (q.owner != nullptr) {
        out << " owned by " << Named(q.owner);
    }
    if (q.parent != nullptr) {
        out << " inside " << Named(q.parent);
    }
    if (q.id >= 0) {
        out << " with control id " << q.id;
    }
    return out.str();
}

// The condition is tried before the clock is read, so it runs at least once even with a bound of
// zero. Time spent inside the condition is not cut short, so a slow one can overrun the bound.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// A timeout marks the test failed but lets it go on with a null result, which the caller has to
// check.
HWND WaitForWindow(const WindowQuery& query, std::chrono::milliseconds bound) {
    const std::string what = Describe(query);
    Awaiting awaiting(what);
    HWND found = nullptr;
    if (!WaitUntil([&] { return (found = FindWindowNow(query)) != nullptr; }, bound)) {
        ADD_FAILURE() << "waited " << bound.count() << " ms for " << what << ": none came";
    }
    return found;
}

bool WaitClosed(HWND window, std::chrono::milliseconds bound) {
    // Taken while the window still exists: once it is destroyed, its class and title can no longer
    // be read.
    const std::string what = Named(window);
    Awaiting awaiting("the end of " + what);
    if (!WaitUntil([&] { return !IsWindow(window); }, bound)) {
        ADD_FAILURE() << "waited " << bound.count() << " ms for the end of " << what
                      << ": it is still there";
        return false;
    }
    return true;
}

// WM_NULL does nothing, so its answer shows only that the thread has come round to taking sent
// messages; posted ones may still be queued. A timeout after five seconds is not reported.
void Settle(HWND window) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
}

// Bounded, so that a blocked thread fails the test instead of hanging it. A result of 0 can be the
// window's own answer, a timeout or another failure, such as a window already gone; only the
// timeout is reported.
LRESULT SendAnswered(HWND window, UINT message, WPARAM w, LPARAM l) {
    std::ostringstream what;
    what << "the answer of " << Named(window) << " to message 0x" << std::hex << message;
    Awaiting awaiting(what.str());
    DWORD_PTR result = 0;
    // Cleared first, so that an ERROR_TIMEOUT left by an earlier call is not taken for this one's.
    SetLastError(ERROR_SUCCESS);
    if (SendMessageTimeoutA(window, message, w, l, SMTO_NORMAL,
                            static_cast<UINT>(std::chrono::milliseconds(kAnswerBound).count()),
                            &result) == 0) {
        if (GetLastError() == ERROR_TIMEOUT) {
            ADD_FAILURE() << "waited " << kAnswerBound.count() << " s for " << what.str()
                          << ": its thread is blocked";
        }
        return 0;
    }
    return static_cast<LRESULT>(result);
}

// The first length only sizes the buffer. The final size is what WM_GETTEXT says it copied, since
// the text may change between the two messages.
std::string TextOf(HWND window) {
    const LRESULT length = SendAnswered(window, WM_GETTEXTLENGTH);
    std::string text(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, '\0');
    const LRESULT got = SendAnswered(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return text;
}

std::string ClassOf(HWND window) {
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// For a top-level window GA_PARENT gives the desktop, and the rectangle stays in screen
// coordinates. Otherwise its corners are mapped as two points, left and top, then right and
// bottom.
RECT RectInParent(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    if (HWND parent = GetAncestor(window, GA_PARENT); parent != nullptr && parent != GetDesktopWindow()) {
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    }
    return rect;
}

Box BoxInParent(HWND window) {
    const RECT r = RectInParent(window);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// The indeterminate state of a three-state box counts as not checked.
bool IsChecked(HWND button) { return SendAnswered(button, BM_GETCHECK) == BST_CHECKED; }

std::vector<std::string> ListBoxItems(HWND list) {
    return Items(list, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT);
}

std::vector<std::string> ComboItems(HWND combo) {
    return Items(combo, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
}

// Gives the first column only, which the zeroed iSubItem selects, with texts cut at 511 bytes.
std::vector<std::string> ListViewItems(HWND list) {
    std::vector<std::string> items;
    const LRESULT count = SendAnswered(list, LVM_GETITEMCOUNT);
    for (LRESULT i = 0; i < count; ++i) {
        char text[512] = {};
        LVITEMA item{};
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendAnswered(list, LVM_GETITEMTEXTA, i, reinterpret_cast<LPARAM>(&item));
        items.emplace_back(text);
    }
    return items;
}

std::vector<std::string> TreeItems(HWND tree) {
    std::vector<std::string> items;
    AddTreeItems(tree, TreeView_GetRoot(tree), 0, items);
    return items;
}

void SetText(HWND window, const std::string& text) {
    // WM_SETTEXT carries a pointer: sent, it is copied before the call returns.
    SendAnswered(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void Click(HWND button) {
    // What a click sends, posted straight to the parent: Wine's BM_CLICK
    // plays the mouse through the display and takes seconds.
    const LONG kind = GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK;
    // An automatic button changes its own state on a real click, which a posted command skips. The
    // state is set before the command so that the handler reads the new one. A three-state box in
    // the indeterminate state becomes checked.
    if (kind == BS_AUTOCHECKBOX || kind == BS_AUTO3STATE) {
        SendAnswered(button, BM_SETCHECK, IsChecked(button) ? BST_UNCHECKED : BST_CHECKED);
    } else if (kind == BS_AUTORADIOBUTTON) {
        SendAnswered(button, BM_SETCHECK, BST_CHECKED);
    }
    Command(GetParent(button), GetDlgCtrlID(button));
}

// Returns before the dialog has handled the command, so a handler that opens a modal dialog does
// not block the driver, which can go on to find that dialog.
void Command(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Posted keys pass through the thread's message loop, where dialog navigation and accelerators are
// handled; sent ones would go straight to the window procedure.
void PostKey(HWND window, WPARAM key) {
    PostMessageA(window, WM_KEYDOWN, key, 1);
    PostMessageA(window, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

// Only the bits in stateMask change, so in a list that allows several selected rows the earlier
// ones stay selected.
void SelectListViewRow(HWND list, int row) {
    LVITEMA item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendAnswered(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    Settle(list);
}

bool ChooseComboEntry(HWND dialog, int combo, const std::string& text) {
    HWND box = GetDlgItem(dialog, combo);
    // Searches from the first entry and compares whole texts without regard to case.
    const LRESULT at = SendAnswered(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(text.c_str()));
    if (at < 0) {
        return false;
    }
    // CB_SETCURSEL tells the parent nothing, so the notice follows by hand. It is sent, not
    // posted, to wait for the page's handler.
    SendAnswered(box, CB_SETCURSEL, static_cast<WPARAM>(at));
    SendAnswered(dialog, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
    return true;
}

// Runs `under_test` on the calling thread and `driver` on a second one, while `watch` limits how
// long the driver may take. Both threads use the locals by reference, so they are joined before
// the return.
void RunWithDriver(const std::function<void()>& under_test, const std::function<void()>& driver,
                   std::chrono::milliseconds bound) {
    std::atomic<bool> done{false};
    std::mutex ending;
    std::condition_variable ended;
    bool driver_ended = false;
    const DWORD thread = GetCurrentThreadId();
    std::thread second([&] {
        driver();
        {
            std::lock_guard<std::mutex> lock(ending);
            driver_ended = true;
        }
        ended.notify_all();
        // The code under test should end now; if it waits in a loop still,
        // cancel its dialogs until it does.
        const auto deadline = std::chrono::steady_clock::now() + bound;
        // Both times count from the driver's end. With a bound of 10 s the code under test has 10
        // s to return by itself, then 60 s in which its dialogs are cancelled over and over, as
        // closing one may bring up the next; after 70 s the program ends.
        const auto last = deadline + kReturnBound;
        while (!done.load()) {
            const auto now = std::chrono::steady_clock::now();
            if (now > last) {
                EndStuckProgram("the code under test did not return though its dialogs were cancelled");
            }
            if (now > deadline) {
                EnumWindows(CancelDialog, static_cast<LPARAM>(thread));
                // Wakes a loop waiting in GetMessage even when no dialog is shown.
                PostThreadMessageA(thread, WM_CANCELMODE, 0, 0);
            }
            std::this_thread::sleep_for(5ms);
        }
    });
    std::thread watch([&] {
        std::unique_lock<std::mutex> lock(ending);
        // The predicate is tested before waiting, so a driver that ended before this thread got
        // here is not missed.
        if (!ended.wait_for(lock, kDriverBound, [&] { return driver_ended; })) {
            EndStuckProgram("the driver did not end within five minutes");
        }
    });
    under_test();
    // Lets the polling loop end. If the code under test returns first, the join still waits for
    // the driver to finish, within the limit `watch` keeps.
    done.store(true);
    second.join();
    watch.join();
}

TestWindow::TestWindow(const char* title, int width, int height, DWORD style)
    : window_(CreateWindowExA(0, TestWindowClass(), title, style, 100, 100, width, height, nullptr,
                              nullptr, GetModuleHandleA(nullptr), nullptr)) {}

// DestroyWindow works only on the thread that created the window, so the object has to be made and
// destroyed on the same one.
TestWindow::~TestWindow() { DestroyWindow(window_); }

}  // namespace ks::test
