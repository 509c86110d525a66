// The toolkit's notifications: a control tells its parent with the private
// message 0x8000, whose lParam points to a record of the source window, a
// zero, the code and up to four fields the code gives a meaning. Where a
// code asks a question, a non-zero answer means yes.
#pragma once

#include <windows.h>

#include <cstdint>

namespace ks::gui {

constexpr UINT kToolkitNotify = 0x8000;

struct Notification {
    HWND source;
    std::intptr_t reserved;  // always 0
    std::intptr_t code;
    std::intptr_t fields[4];
};

inline LRESULT Notify(HWND to, HWND source, int code, std::intptr_t a = 0, std::intptr_t b = 0,
                      std::intptr_t c = 0, std::intptr_t d = 0) {
    Notification n{source, 0, code, {a, b, c, d}};
    return SendMessageA(to, kToolkitNotify, 0, reinterpret_cast<LPARAM>(&n));
}

template <typename T>
std::intptr_t Field(const T* pointer) {
    return reinterpret_cast<std::intptr_t>(pointer);
}

// The record of a notification message, or null for any other message.
inline const Notification* NotificationOf(UINT message, LPARAM l) {
    return message == kToolkitNotify ? reinterpret_cast<const Notification*>(l) : nullptr;
}

}  // namespace ks::gui
