// The recording parent of the toolkit tests.
#include "tests/uiparts/notifications.h"


namespace ks::test {

// Swaps the host window's procedure for one that records notifications, and pumps messages for
// tests that wait. The constructor stores the object in the window's user data before installing
// Proc, so Proc can find it from its first message. Proc copies a notification's registered text
// fields while the call lasts, appends the record to noted_ and answers from answers_, or with 0
// when no answer was set.
NotifiedParent::NotifiedParent(int width, int height)
    : host_("notified parent", width, height, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN), window_(host_.get()) {
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc));
}

// host_ outlives this body, so a later message to the window must reach the default procedure and
// not an object already being destroyed.
NotifiedParent::~NotifiedParent() { SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcA)); }

std::vector<int> NotifiedParent::Codes() const {
    std::vector<int> codes;
    for (const Noted& n : noted_) {
        codes.push_back(n.code);
    }
    return codes;
}

LRESULT CALLBACK NotifiedParent::Proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<NotifiedParent*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    const gui::Notification* n = gui::NotificationOf(message, l);
    if (self == nullptr || n == nullptr) {
        return DefWindowProcA(window, message, w, l);
    }
    const int code = static_cast<int>(n->code);
    Noted noted{code, n->source, {}, n->fields[0]};
    if (const auto texts = self->text_fields_.find(code); texts != self->text_fields_.end()) {
        for (int i = texts->second.first; i < texts->second.first + texts->second.second; ++i) {
            const auto* text = reinterpret_cast<const char*>(n->fields[i]);
            noted.texts.push_back(text == nullptr ? "(null)" : text);
        }
    }
    self->noted_.push_back(noted);
    const auto answer = self->answers_.find(code);
    return answer == self->answers_.end() ? 0 : answer->second;
}

bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        } else {
            // Waits at most 10 ms, so a condition that turns true without a message is still
            // noticed and the bound is still checked.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    return true;
}

}  // namespace ks::test
