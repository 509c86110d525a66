// Areas a heap lets go are kept for the next heap that grows by the same
// size: the next heap gets that memory again, works as on fresh memory, and
// what the first heap handed out is no block of the next one's. The keeping
// is bounded in size and count. Under the sanitizers nothing is kept.
#include "lib/base/memory/heap_spares.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <vector>

#include "lib/base/memory/heap.h"
#include "lib/base/memory/heap_check.h"
#include "lib/base/memory/heap_sanitized.h"

namespace {

#if defined(KS_HEAP_SANITIZED)
constexpr bool kKeeps = false;
#else
constexpr bool kKeeps = true;
#endif

// Area sizes no other heap of the process uses, so that what other tests
// keep cannot answer for them.
constexpr std::size_t kOddArea = 24016;
constexpr std::size_t kOddBytes = 3 * 1024 + 48;

void* Raw(std::size_t bytes) {
    return ::operator new(bytes);
}

TEST(HeapSpares, KeptMemoryIsTakenBackOnceBySizeAlone) {
    struct Case {
        const char* name;
        std::size_t kept;
        std::size_t asked;
        bool served;
    };
    for (const Case& c : {Case{"same size", kOddBytes, kOddBytes, kKeeps},
                          Case{"other size", kOddBytes, kOddBytes + 16, false},
                          Case{"too large to keep", 256 * 1024 + 16, 256 * 1024 + 16, false}}) {
        SCOPED_TRACE(c.name);
        void* memory = Raw(c.kept);
        const bool kept = ks::heap::KeepSpareArea(memory, c.kept);
        EXPECT_EQ(kept, kKeeps && c.kept <= 256 * 1024);
        void* taken = ks::heap::TakeSpareArea(c.asked);
        EXPECT_EQ(taken == memory, c.served);
        EXPECT_TRUE(taken == nullptr || taken == memory);
        // What was kept and not asked for is taken by its own size.
        if (kept && taken != memory) {
            EXPECT_EQ(ks::heap::TakeSpareArea(c.kept), memory);
        }
        EXPECT_EQ(ks::heap::TakeSpareArea(c.kept), nullptr);
        ::operator delete(memory);
    }
}

TEST(HeapSpares, KeepingStopsAtItsBound) {
    std::vector<void*> kept;
    for (int i = 0; i < 200; ++i) {
        void* memory = Raw(kOddBytes);
        if (!ks::heap::KeepSpareArea(memory, kOddBytes)) {
            ::operator delete(memory);
            break;
        }
        kept.push_back(memory);
    }
    EXPECT_EQ(kept.empty(), !kKeeps);
    EXPECT_LE(kept.size(), 64u);
    const std::set<void*> handed(kept.begin(), kept.end());
    std::set<void*> taken;
    while (void* memory = ks::heap::TakeSpareArea(kOddBytes)) {
        taken.insert(memory);
        ::operator delete(memory);
    }
    EXPECT_EQ(taken, handed);
}

// A heap grown over several areas and destroyed; the next heap of that area
// size grows over the same memory, holds what it is given, and a block of
// the first heap is no block of it.
TEST(HeapSpares, NextHeapGrowsOverTheAreasLetGo) {
    KSHEAP first = ks_hpcreate(kOddArea);
    ASSERT_NE(first, nullptr);
    std::vector<void*> blocks;
    for (int i = 0; i < 4; ++i) {
        void* block = ks_hpalloc(first, kOddArea - 64);
        ASSERT_NE(block, nullptr);
        std::memset(block, 0x5A, kOddArea - 64);
        blocks.push_back(block);
    }
    ASSERT_EQ(ks::heap::CheckHeap(first), "");
    ks_hpdestroy(first);

    KSHEAP next = ks_hpcreate(kOddArea);
    ASSERT_NE(next, nullptr);
    std::vector<char*> again;
    for (int i = 0; i < 4; ++i) {
        auto* block = static_cast<char*>(ks_hpalloc(next, kOddArea - 64));
        ASSERT_NE(block, nullptr);
        std::memset(block, i + 1, kOddArea - 64);
        again.push_back(block);
    }
    EXPECT_EQ(ks::heap::CheckHeap(next), "");
    int reused = 0;
    for (char* block : again) {
        reused += std::count(blocks.begin(), blocks.end(), block) > 0 ? 1 : 0;
    }
    // The first area comes from the pool of heaps or the C library; those
    // the heap grew by are kept and come back.
    if (kKeeps) {
        EXPECT_GE(reused, 3);
    }
    for (std::size_t i = 0; i < again.size(); ++i) {
        const auto fill = static_cast<char>(i + 1);
        EXPECT_EQ(std::count(again[i], again[i] + kOddArea - 64, fill),
                  static_cast<long>(kOddArea - 64));
    }
    ks_hpdestroy(next);
    // Every area let go twice over: the keeping holds each once.
    std::set<void*> taken;
    const std::size_t area_bytes =
        sizeof(ks::heap::tagHEAP) + kOddArea + ks::heap::kBlockHeaderSize;
    while (void* memory = ks::heap::TakeSpareArea(area_bytes)) {
        EXPECT_TRUE(taken.insert(memory).second);
    }
    for (void* memory : taken) {
        ::operator delete (memory, std::align_val_t{ks::heap::kHeapAlignment});
    }
}

}  // namespace
