// Areas a heap lets go are kept for the next heap that grows by the same
// size: the next heap gets that memory again and works as on fresh memory.
// The keeping is bounded in size and count, the newest areas staying.
// Under the sanitizers nothing is kept.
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

constexpr bool kKeeps = ks::heap::kKeepsForReuse;

// An area size no heap of these tests grows by.
constexpr std::size_t kOddArea = 24016;
constexpr std::size_t kOddBytes = 3 * 1024 + 48;
constexpr std::size_t kLargestKept = 256 * 1024;

void* Raw(std::size_t bytes) {
    return ::operator new (bytes, std::align_val_t{ks::heap::kHeapAlignment});
}

void Free(void* memory) {
    ::operator delete (memory, std::align_val_t{ks::heap::kHeapAlignment});
}

TEST(HeapSpares, KeptMemoryIsTakenBackOnceBySize) {
    struct Case {
        const char* name;
        std::size_t kept;
        std::size_t asked;
        bool served;
    };
    for (const Case& c : {Case{"same size", kOddBytes, kOddBytes, kKeeps},
                          Case{"other size", kOddBytes, kOddBytes + 16, false},
                          Case{"too large to keep", kLargestKept + 16, kLargestKept + 16, false}}) {
        SCOPED_TRACE(c.name);
        void* memory = Raw(c.kept);
        const bool kept = ks::heap::KeepSpareArea(memory, c.kept);
        EXPECT_EQ(kept, kKeeps && c.kept <= kLargestKept);
        void* taken = ks::heap::TakeSpareArea(c.asked);
        EXPECT_EQ(taken == memory, c.served);
        if (taken != nullptr && taken != memory) {
            Free(taken);  // another area of that size kept before
        }
        if (kept && taken != memory) {
            EXPECT_EQ(ks::heap::TakeSpareArea(c.kept), memory);
        }
        Free(memory);
    }
}

// Past the bound the areas kept longest are freed: what stays is the
// newest, taken back newest first.
TEST(HeapSpares, NewestAreasStayWithinTheBound) {
    std::vector<void*> kept;
    for (int i = 0; i < 200; ++i) {
        void* memory = Raw(kOddBytes);
        if (!ks::heap::KeepSpareArea(memory, kOddBytes)) {
            Free(memory);
            continue;
        }
        kept.push_back(memory);
    }
    EXPECT_EQ(kept.size(), kKeeps ? 200u : 0u);
    std::vector<void*> taken;
    while (void* memory = ks::heap::TakeSpareArea(kOddBytes)) {
        taken.push_back(memory);
    }
    if (kKeeps) {
        ASSERT_EQ(taken.size(), 64u);
        EXPECT_TRUE(std::equal(taken.begin(), taken.end(), kept.rbegin()));
    }
    for (void* memory : taken) {
        Free(memory);
    }
}

// A heap grown over several areas and destroyed; the next heap of that area
// size grows over the same memory and holds what it is given.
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
