// The run times' TLM_VERBOSE message boxes in tests that run on both builds:
// on Windows a second thread answers each box captioned `caption` (with
// `answers` in order, then OK) and its text is returned; where no window can
// be shown (Linux) the call goes on without a box and the list is empty.
#pragma once

#include <functional>
#include <string>
#include <vector>

#ifdef _WIN32
#include "tests/support/windows/controls.h"
#endif

namespace ks::test {

// The answers, as the buttons' ids.
inline constexpr int kBoxOk = 1;
inline constexpr int kBoxCancel = 2;

inline std::vector<std::string> AnsweringLibraryBoxes(const std::string& caption,
                                                      const std::function<void()>& call,
                                                      const std::vector<int>& answers = {}) {
#ifdef _WIN32
    return RunAnsweringBoxes(call, caption, answers);
#else
    (void)caption;
    (void)answers;
    call();
    return {};
#endif
}

}  // namespace ks::test
