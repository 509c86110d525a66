/*
 * Checks the ownership rules of two re-entrant locks: one owner at a time, released only after as
 * many unlocks as locks. The mutex must also refuse an unlock by a thread that does not own it and
 * pass to a waiter when its owner has ended. Probing is done from other threads, since the owner
 * itself would simply get in again, and they are joined before their plain bool results are read.
 */
#include "lib/base/platform/threads/mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/sanitizers.h"

namespace {

TEST(OsMutex, IsReentrantForItsOwner) {
    ks::os::Mutex m;
    ASSERT_TRUE(m.valid());
    EXPECT_TRUE(m.lock());
    EXPECT_TRUE(m.lock());
    EXPECT_TRUE(m.unlock());
    EXPECT_TRUE(m.unlock());
}

TEST(OsMutex, CreatedOwnedBlocksOtherThreadsUntilReleased) {
    // The argument makes this thread the owner from the start, so one unlock below is enough to
    // free the mutex.
    ks::os::Mutex m(true);
    bool other_got_it = true;
    std::thread t([&] {
        other_got_it = m.try_lock();
        if (other_got_it) {
            m.unlock();
        }
    });
    t.join();
    EXPECT_FALSE(other_got_it);
    EXPECT_TRUE(m.unlock());
    std::thread t2([&] {
        other_got_it = m.try_lock();
        if (other_got_it) {
            m.unlock();
        }
    });
    t2.join();
    EXPECT_TRUE(other_got_it);
}

// Every heap's lock: a thread that ends while holding it must not leave the
// heap locked for ever.
TEST(OsMutex, IsHandedOnWhenItsOwnerEndedWithoutUnlocking) {
    KS_SKIP_NON_OWNER_RELEASE_UNDER_TSAN();
    ks::os::Mutex m;
    std::thread owner([&] { EXPECT_TRUE(m.lock()); });
    owner.join();
    bool waited_for = false;
    std::thread waiter([&] {
        waited_for = m.lock();
        EXPECT_TRUE(m.lock());  // and is re-entrant for its new owner
        EXPECT_TRUE(m.unlock());
        EXPECT_TRUE(m.unlock());
    });
    waiter.join();
    EXPECT_TRUE(waited_for);
    // The waiter unlocked as often as it locked, so the mutex is free for this thread.
    EXPECT_TRUE(m.try_lock());
    EXPECT_TRUE(m.unlock());
}

TEST(OsMutex, UnlockByNonOwnerFails) {
    KS_SKIP_NON_OWNER_RELEASE_UNDER_TSAN();
    ks::os::Mutex m;
    EXPECT_FALSE(m.unlock());
}

// Four threads each add 2000 to a plain long, so the sum is 8000 only when no increment is lost.
// The nested guard makes each round enter the lock twice, which needs a re-entrant lock.
template <typename Lock>
void ExpectMutualExclusion() {
    Lock lock;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                std::lock_guard guard(lock);
                std::lock_guard nested(lock);
                ++counter;
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(counter, 8000);
}

TEST(OsMutex, ExcludesConcurrentThreads) {
    ExpectMutualExclusion<ks::os::Mutex>();
}

TEST(OsCriticalSection, ExcludesConcurrentThreads) {
    ExpectMutualExclusion<ks::os::CriticalSection>();
}

// Held twice by its owner, the section stays closed to another thread until
// the owner's last unlock, and a waiter blocked on it then gets it.
TEST(OsCriticalSection, StaysHeldUntilItsOwnersLastUnlock) {
    ks::os::CriticalSection section;
    section.lock();
    EXPECT_TRUE(section.try_lock());
    // Asks from a fresh thread whether the section is free. A section it gets is given back at
    // once, so the probe changes nothing for the steps that follow.
    auto other_gets_it = [&] {
        bool got = false;
        std::thread([&] {
            got = section.try_lock();
            if (got) {
                section.unlock();
            }
        }).join();
        return got;
    };
    EXPECT_FALSE(other_gets_it());
    section.unlock();
    EXPECT_FALSE(other_gets_it());
    std::atomic<bool> waiter_in{false};
    std::thread waiter([&] {
        std::lock_guard hold(section);
        waiter_in = true;
    });
    // Gives the waiter time to reach the section. If it starts late, the check below still holds,
    // so a slow machine cannot make this fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(waiter_in.load());
    section.unlock();
    waiter.join();
    EXPECT_TRUE(waiter_in.load());
    EXPECT_TRUE(other_gets_it());
}

}  // namespace
