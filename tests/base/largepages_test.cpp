/*
 * Checks the arithmetic that finds the whole large pages inside a memory area, and that advice
 * given on real memory leaves its bytes alone. The arithmetic tests use plain numbers as addresses
 * and touch no memory.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "lib/base/memory/largepages.h"

namespace {

constexpr std::size_t kPage = 2u << 20;

TEST(LargePages, WholePagesLieInsideTheArea) {
    // The area ends 16 bytes short of page 6. Rounding its start up and its end down leaves pages
    // 3 and 4, so last is exclusive.
    ks::os::PageRange inside = ks::os::WholePages(3 * kPage - 16, 3 * kPage, kPage);
    EXPECT_EQ(inside.first, 3 * kPage);
    EXPECT_EQ(inside.last, 5 * kPage);
    ks::os::PageRange aligned = ks::os::WholePages(kPage, 2 * kPage, kPage);
    EXPECT_EQ(aligned.first, kPage);
    EXPECT_EQ(aligned.last, 3 * kPage);
}

TEST(LargePages, AnAreaWithoutAWholePageHasNone) {
    ks::os::PageRange small = ks::os::WholePages(kPage + 16, kPage, kPage);
    EXPECT_EQ(small.first, small.last);
    ks::os::PageRange straddling = ks::os::WholePages(kPage - 16, kPage + 8, kPage);
    EXPECT_EQ(straddling.first, straddling.last);
    // Start and end both round to the last page boundary below the top, which leaves nothing
    // between them.
    ks::os::PageRange at_the_top = ks::os::WholePages(UINTPTR_MAX - kPage, kPage, kPage);
    EXPECT_EQ(at_the_top.first, at_the_top.last);
}

TEST(LargePages, AdvisedMemoryKeepsWhatItHolds) {
    const std::size_t size = 5 * kPage + 4096;
    auto memory = std::make_unique<unsigned char[]>(size);
    std::memset(memory.get(), 0x5a, size);
    ks::os::AdviseLargePages(memory.get(), size);
    for (std::size_t i = 0; i < size; i += 4093) {
        ASSERT_EQ(memory[i], 0x5a) << i;
    }
    memory[size - 1] = 1;
    EXPECT_EQ(memory[size - 1], 1);
}

}  // namespace
