// One heap shared by several threads: allocations and releases interleave
// under the heap's mutex, and no thread's blocks are touched by another.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "lib/base/memory/heap.h"

namespace {

// Each thread keeps a few live blocks stamped with its own byte and checks
// the stamp before it releases one.
void Churn(KSHEAP heap, unsigned char stamp, int rounds, bool& intact) {
    std::mt19937 random(stamp);
    std::vector<std::pair<unsigned char*, std::size_t>> live;
    for (int i = 0; i < rounds; ++i) {
        if (live.size() >= 8 || (!live.empty() && random() % 2 == 0)) {
            auto [block, size] = live[random() % live.size()];
            for (std::size_t k = 0; k < size; ++k) {
                intact = intact && block[k] == stamp;
            }
            ks_hpfree(block);
            std::erase(live, std::pair{block, size});
            continue;
        }
        std::size_t size = random() % 16 == 0 ? 2000 : 1 + random() % 100;
        auto* block = static_cast<unsigned char*>(ks_hpalloc(heap, size));
        if (block == nullptr) {
            intact = false;
            return;
        }
        std::memset(block, stamp, size);
        live.emplace_back(block, size);
    }
    for (auto [block, size] : live) {
        ks_hpfree(block);
    }
}

TEST(HeapThreads, ConcurrentAllocationAndReleaseKeepBlocksApart) {
    KSHEAP heap = ks_hpcreate(1024);
    ASSERT_NE(heap, nullptr);
    constexpr int kThreads = 4;
    bool intact[kThreads] = {true, true, true, true};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(Churn, heap, static_cast<unsigned char>(t + 1), 1500,
                             std::ref(intact[t]));
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_TRUE(intact[t]) << "thread " << t;
    }
    EXPECT_EQ(ks_hpdestroy(heap), 1);
}

// Releases look every address up among the areas of all heaps while other
// threads create and destroy heaps, which changes that record.
TEST(HeapThreads, ReleasesWhileOtherHeapsComeAndGo) {
    KSHEAP heap = ks_hpcreate(1024);
    ASSERT_NE(heap, nullptr);
    constexpr int kThreads = 4;
    bool intact[kThreads] = {true, true, true, true};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        const auto stamp = static_cast<unsigned char>(t + 1);
        if (t % 2 == 0) {
            threads.emplace_back(Churn, heap, stamp, 1500, std::ref(intact[t]));
            continue;
        }
        threads.emplace_back([stamp, &intact, t] {
            for (int round = 0; round < 60; ++round) {
                KSHEAP own = ks_hpcreate(64 + 16 * round);
                Churn(own, stamp, 40, intact[t]);
                intact[t] = intact[t] && ks_hpdestroy(own) == 1;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_TRUE(intact[t]) << "thread " << t;
    }
    EXPECT_EQ(ks_hpdestroy(heap), 1);
}

}  // namespace
