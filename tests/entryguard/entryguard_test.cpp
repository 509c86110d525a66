// The entry guard: the body's result, or the failure value and a report of
// what was caught.
#include "lib/base/platform/entryguard.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <vector>

namespace {

// Runs bodies that return, throw or do nothing through the value and void guards, with one shared
// callback noting the flag for each caught exception, so results and reports are both checked.
TEST(EntryGuard, GivesTheBodysResultOrTheFailureValue) {
    std::vector<bool> reports;
    auto report = [&](bool no_memory) { reports.push_back(no_memory); };
    EXPECT_EQ(ks::GuardEntry(
                  -1, [] { return 7; }, report),
              7);
    EXPECT_EQ(ks::GuardEntry(
                  -1, []() -> int { throw std::bad_alloc(); }, report),
              -1);
    EXPECT_EQ(ks::GuardEntry(
                  -1, []() -> int { throw std::runtime_error("x"); }, report),
              -1);
    EXPECT_EQ(ks::GuardEntry(
                  -1, []() -> int { throw 3; }, report),
              -1);
    ks::GuardVoidEntry([] { throw std::bad_alloc(); }, report);
    ks::GuardVoidEntry([] {}, report);
    // Bodies that return add no entry; true marks the two bad_alloc cases, false the runtime_error
    // and the int.
    EXPECT_EQ(reports, (std::vector<bool>{true, false, false, true}));
}

}  // namespace
