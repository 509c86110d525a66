/*
 * Checks the ownership rules of the base mutex with real threads: the owner may take it
 * repeatedly, must release it as often, and no other thread can release it for him. A helper
 * thread then proves that the mutex is free again. Requests and releases on a null mutex report
 * failure through a result of 0.
 */
#include "lib/base/platform/threads/basemutex.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/support/sanitizers.h"

namespace {

// Whether another thread can take the mutex right now (it waits for it).
bool OtherThreadGetsIt(KSMUTEX mutex) {
    int got = 0;
    std::thread other([&] {
        got = ks_murequest(mutex);
        if (got != 0) {
            ks_murelease(mutex);
        }
    });
    // Joining makes the result readable here. If the caller still held the mutex, this would block
    // instead of returning false.
    other.join();
    return got == 1;
}

TEST(BaseMutex, OwnerMayRequestAgainAndReleasesAsOften) {
    KS_SKIP_NON_OWNER_RELEASE_UNDER_TSAN();
    KSMUTEX mutex = ks_mucreate(0);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(ks_murequest(mutex), 1);
    EXPECT_EQ(ks_murequest(mutex), 1);
    EXPECT_NE(ks_murelease(mutex), 0);
    EXPECT_NE(ks_murelease(mutex), 0);
    EXPECT_EQ(ks_murelease(mutex), 0) << "no longer owned";
    EXPECT_TRUE(OtherThreadGetsIt(mutex));
    EXPECT_NE(ks_mudestroy(mutex), 0);
}

TEST(BaseMutex, CreatedLockedIsOwnedByTheCreator) {
    KS_SKIP_NON_OWNER_RELEASE_UNDER_TSAN();
    KSMUTEX mutex = ks_mucreate(1);
    ASSERT_NE(mutex, nullptr);
    // The start value differs from the expected 0, so the check cannot pass unless the thread
    // stored a result.
    int released_by_other = -1;
    std::thread other([&] { released_by_other = ks_murelease(mutex); });
    other.join();
    EXPECT_EQ(released_by_other, 0) << "a thread that does not own it cannot release it";
    EXPECT_NE(ks_murelease(mutex), 0);
    EXPECT_TRUE(OtherThreadGetsIt(mutex));
    EXPECT_NE(ks_mudestroy(mutex), 0);
}

TEST(BaseMutex, NullMutexFails) {
    EXPECT_EQ(ks_murequest(nullptr), 0);
    EXPECT_EQ(ks_murelease(nullptr), 0);
    EXPECT_EQ(ks_mudestroy(nullptr), 0);
}

}  // namespace
