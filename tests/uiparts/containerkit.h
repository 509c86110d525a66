// What the container tests share: item windows that answer the item
// requests from what a test gave them, and recording views that keep every
// container notification they receive in one log, in the order received.
#pragma once

#include <windows.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "lib/gui/containers/container.h"

namespace ks::test {

// The container's messages, by number.
inline constexpr UINT kAppend = 0x812C, kAttach = 0x812D, kDetach = 0x812E, kCount = 0x812F, kItemAt = 0x8130,
                      kClear = 0x8131, kSelect = 0x8132, kReplace = 0x8133, kFocus = 0x8134, kFind = 0x8135;

// One notification as a view received it.
struct Received {
    HWND view;
    UINT code;
    int index;
    const KSCCONTAINERITEM* item;
    LPARAM cookie;
    bool operator==(const Received&) const = default;
};
void PrintTo(const Received& r, std::ostream* out);

// The window class `name` of this program with procedure `proc`, registered
// at its first use (arrow cursor, button-face background).
const char* TestClass(const char* name, WNDPROC proc);

// Every notification received by any recording view, in order.
std::vector<Received>& NotificationLog();

// A hidden window of its own class that records what it is told.
class RecordingView {
public:
    RecordingView();
    ~RecordingView();
    RecordingView(const RecordingView&) = delete;
    RecordingView& operator=(const RecordingView&) = delete;
    HWND get() const { return window_; }

private:
    HWND window_;
};

// What an item window answers.
struct ItemAnswers {
    std::string name;                  // its window text
    std::vector<std::string> columns;  // texts of columns 1, 2, ...
    HICON small = nullptr;             // WM_GETICON
    HICON big = nullptr;
    HICON asked = nullptr;             // the icon request, every kind and size
    const TBBUTTON* button = nullptr;  // the button request
};
inline ItemAnswers Named(const char* name, HICON small = nullptr) {
    ItemAnswers answers;
    answers.name = name;
    answers.small = small;
    return answers;
}

// An item and its window (hidden, of a class of its own).
class ItemWindow {
public:
    explicit ItemWindow(ItemAnswers answers, HWND parent = nullptr);
    ~ItemWindow();
    ItemWindow(const ItemWindow&) = delete;
    ItemWindow& operator=(const ItemWindow&) = delete;
    HWND window() const { return item_.window; }
    PKSCCONTAINERITEM item() { return &item_; }
    // The sizes and kinds of the icon requests it was sent.
    std::vector<std::pair<WPARAM, int>> icon_requests;
    ItemAnswers answers;

private:
    KSCCONTAINERITEM item_{};
};

// A hidden plain window made a container, with `items` appended.
class TestContainer {
public:
    TestContainer();
    ~TestContainer();
    TestContainer(const TestContainer&) = delete;
    TestContainer& operator=(const TestContainer&) = delete;
    HWND get() const { return window_; }
    LRESULT Send(UINT message, WPARAM w = 0, LPARAM l = 0) const { return SendMessageA(window_, message, w, l); }
    LRESULT Append(PKSCCONTAINERITEM item) const { return Send(kAppend, 0, reinterpret_cast<LPARAM>(item)); }
    LRESULT Attach(HWND view, LPARAM cookie = 0) const {
        return Send(kAttach, reinterpret_cast<WPARAM>(view), cookie);
    }

private:
    HWND window_;
};

}  // namespace ks::test
