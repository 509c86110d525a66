// A parent window that keeps the toolkit notifications its children send
// (code and the fields read as texts where the code carries texts) and
// answers each code as the test tells it.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lib/gui/window/notification.h"
#include "tests/support/windows/driver.h"

namespace ks::test {

struct Noted {
    int code;
    HWND source;
    std::vector<std::string> texts;  // the fields that are texts, in order
    std::intptr_t first = 0;         // the first field as it came
};

class NotifiedParent {
  public:
    NotifiedParent(int width = 600, int height = 400);
    ~NotifiedParent();
    NotifiedParent(const NotifiedParent&) = delete;
    NotifiedParent& operator=(const NotifiedParent&) = delete;

    HWND get() const { return window_; }
    // The codes whose fields are texts, by how many (and from which field).
    void TextFields(int code, int first, int count) { text_fields_[code] = {first, count}; }
    void Answer(int code, LRESULT answer) { answers_[code] = answer; }
    const std::vector<Noted>& noted() const { return noted_; }
    std::vector<int> Codes() const;
    void Clear() { noted_.clear(); }

  private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM w, LPARAM l);
    TestWindow host_;
    HWND window_;
    std::map<int, std::pair<int, int>> text_fields_;
    std::map<int, LRESULT> answers_;
    std::vector<Noted> noted_;
};

// Dispatches this thread's messages until `condition` holds; false when
// `bound` passes first.
bool PumpUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds bound = std::chrono::milliseconds(5000));

}  // namespace ks::test
