// Item windows and recording views of the container tests.
#include "tests/uiparts/containerkit.h"

#include <cstring>

#include "tests/uiparts/uiparts.h"

namespace ks::test {

namespace {

constexpr UINT kNotify = 0x8000;

// The fields are copied into the log, so an entry does not depend on the notification structure
// after the call. A message without a structure falls through to the default handling.
LRESULT CALLBACK RecorderProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == kNotify && l != 0) {
        const auto* n = reinterpret_cast<const KSCCONTAINERNOTIFY*>(l);
        NotificationLog().push_back({window, n->header.code, static_cast<int>(n->index), n->item, n->cookie});
        return 0;
    }
    return DefWindowProcA(window, message, w, l);
}

LRESULT CALLBACK ItemProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<ItemWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // The pointer is null while the window is being created, because the constructor stores it
    // after CreateWindowEx has returned. Messages that arrive before then get the default answer.
    if (self == nullptr) {
        return DefWindowProcA(window, message, w, l);
    }
    switch (message) {
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(w == ICON_SMALL ? self->answers.small : w == ICON_BIG ? self->answers.big : nullptr);
    case 0x8064: {
        auto* request = reinterpret_cast<KSCITEMTEXTREQUEST*>(l);
        // Columns count from 1, so request 1 reads columns[0], and with one column given request 2
        // is refused. Refusing 0 first also keeps w - 1 from wrapping around.
        if (w < 1 || w > self->answers.columns.size() || request->size < 1) {
            return 0;
        }
        // Longer texts are cut to size - 1 characters and still get their terminating zero.
        lstrcpynA(request->buffer, self->answers.columns[w - 1].c_str(), request->size);
        return 1;
    }
    case 0x8065: {
        auto* request = reinterpret_cast<KSCITEMBUTTONREQUEST*>(l);
        if (self->answers.button == nullptr) {
            return 0;
        }
        *request->button = *self->answers.button;
        return 1;
    }
    case 0x8066:
        // Each request is noted even when the answer is null, so a test can check which sizes were
        // asked for and in what order.
        self->icon_requests.emplace_back(w, reinterpret_cast<KSCITEMICONREQUEST*>(l)->size);
        return reinterpret_cast<LRESULT>(self->answers.asked);
    default:
        return DefWindowProcA(window, message, w, l);
    }
}

// A window with a parent must be a child and one without must be a popup. WS_VISIBLE is left out,
// so it starts hidden.
HWND HiddenWindow(const char* class_name, const char* text, HWND parent) {
    return CreateWindowExA(0, class_name, text, parent != nullptr ? WS_CHILD : WS_POPUP, 0, 0, 10, 10, parent,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
}

}  // namespace

// The name alone decides whether the class is registered: a second call with the same name keeps
// the first procedure, whatever is passed.
const char* TestClass(const char* name, WNDPROC proc) {
    WNDCLASSA c{};
    if (!GetClassInfoA(GetModuleHandleA(nullptr), name, &c)) {
        c.lpfnWndProc = proc;
        c.hInstance = GetModuleHandleA(nullptr);
        c.lpszClassName = name;
        c.hCursor = LoadCursor(nullptr, IDC_ARROW);
        c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        RegisterClassA(&c);
    }
    return name;
}

void PrintTo(const Received& r, std::ostream* out) {
    *out << "{view " << r.view << ", code " << r.code << ", index " << r.index << ", item " << r.item << ", cookie "
         << r.cookie << "}";
}

std::vector<Received>& NotificationLog() {
    static std::vector<Received> log;
    return log;
}

RecordingView::RecordingView()
    : window_(HiddenWindow(TestClass("KestrumRecordingView", RecorderProc), "view", nullptr)) {}

RecordingView::~RecordingView() { DestroyWindow(window_); }

// The answers are moved in before the window is made, since its text is taken from them. The
// window then keeps this object's address, so the object must stay where it is.
ItemWindow::ItemWindow(ItemAnswers given, HWND parent) : answers(std::move(given)) {
    item_.window = HiddenWindow(TestClass("KestrumItemWindow", ItemProc), answers.name.c_str(), parent);
    SetWindowLongPtrA(item_.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

// The members still exist while the window is destroyed, so messages sent during destruction can
// still read the answers.
ItemWindow::~ItemWindow() { DestroyWindow(item_.window); }

// A plain STATIC control is enough, because the toolkit call adds the container behaviour to an
// existing window.
TestContainer::TestContainer() : window_(HiddenWindow("STATIC", "container", nullptr)) {
    KSC(KSCCreateContainerS, 4)(window_);
}

TestContainer::~TestContainer() { DestroyWindow(window_); }

}  // namespace ks::test
