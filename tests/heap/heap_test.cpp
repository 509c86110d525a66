#include "lib/base/memory/heap.h"

#include "lib/base/memory/heap_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using ks::heap::kBlockFree;
using ks::heap::kBlockHeaderSize;
using ks::heap::kBlockLast;
using ks::heap::kHeapGranularity;
using ks::heap::kMaxBlockSize;
using ks::heap::PELEMENT;

constexpr std::size_t G = kHeapGranularity;
constexpr std::size_t H = kBlockHeaderSize;

std::size_t RoundUp(std::size_t n) {
    return (n + G - 1) / G * G;
}

class ScopedHeap {
  public:
    explicit ScopedHeap(KSSIZE_T size) : heap_(ks_hpcreate(size)) {}
    ~ScopedHeap() { ks_hpdestroy(heap_); }
    ScopedHeap(const ScopedHeap&) = delete;
    ScopedHeap& operator=(const ScopedHeap&) = delete;
    KSHEAP get() const { return heap_; }
    void* Alloc(KSSIZE_T size) const { return ks_hpalloc(heap_, size); }

  private:
    KSHEAP heap_;
};

int AreaCount(KSHEAP heap) {
    int n = 0;
    for (KSHEAP area = heap; area != nullptr; area = area->next) {
        ++n;
    }
    return n;
}

bool Inside(KSHEAP area, const void* p) {
    auto* begin = reinterpret_cast<const char*>(&area->first) + H;
    return p >= begin && p < begin + area->size + H;
}

PELEMENT HeaderOf(void* p) {
    return reinterpret_cast<PELEMENT>(static_cast<char*>(p) - H);
}

// One-byte blocks take one granule each. The first block's header lies in
// the area's own header, so an area of U usable bytes holds (U + H) / (G + H)
// of them back to back; the next one opens a second area of the same size.
TEST(Heap, AreaHoldsWholeBlocksThenOpensASecondOne) {
    for (KSSIZE_T size : {KSSIZE_T{1024}, KSSIZE_T{1000}, KSSIZE_T{256}, KSSIZE_T{40}}) {
        ScopedHeap heap(size);
        ASSERT_NE(heap.get(), nullptr);
        const std::size_t usable = RoundUp(size);
        EXPECT_EQ(heap.get()->size, usable);
        const std::size_t fit = (usable + H) / (G + H);

        std::vector<char*> blocks;
        for (std::size_t i = 0; i < fit; ++i) {
            blocks.push_back(static_cast<char*>(heap.Alloc(1)));
            ASSERT_TRUE(Inside(heap.get(), blocks.back())) << size << " block " << i;
            if (i > 0) {
                EXPECT_EQ(blocks[i] - blocks[i - 1], static_cast<std::ptrdiff_t>(G + H));
            }
        }
        EXPECT_EQ(AreaCount(heap.get()), 1) << size;
        if (usable % (G + H) == 0) {
            // The last block left a free block of 0 bytes at the end.
            PELEMENT rest = reinterpret_cast<PELEMENT>(blocks.back() + G);
            EXPECT_EQ(rest->flags, kBlockFree | kBlockLast);
            EXPECT_EQ(rest->size, 0u);
        }

        void* next = heap.Alloc(1);
        ASSERT_EQ(AreaCount(heap.get()), 2) << size;
        EXPECT_EQ(heap.get()->next->size, usable);
        EXPECT_TRUE(Inside(heap.get()->next, next));
    }
}

TEST(Heap, FreedNeighboursMergeIntoOneBlock) {
    ScopedHeap heap(1024);
    void* a = heap.Alloc(G);
    void* b = heap.Alloc(G);
    void* c = heap.Alloc(G);
    ASSERT_EQ(static_cast<char*>(b) - static_cast<char*>(a), static_cast<std::ptrdiff_t>(G + H));
    EXPECT_EQ(ks_hpfree(a), -1);
    EXPECT_EQ(ks_hpfree(b), -1);
    void* merged = heap.Alloc(2 * G + H);
    EXPECT_EQ(merged, a);
    EXPECT_EQ(HeaderOf(merged)->size, 2 * G + H);
    EXPECT_EQ(AreaCount(heap.get()), 1);
    EXPECT_EQ(ks_hpfree(c), -1);
}

TEST(Heap, FreeBlocksApartDoNotMerge) {
    ScopedHeap heap(1024);
    void* a = heap.Alloc(G);
    heap.Alloc(G);
    void* c = heap.Alloc(G);
    auto* d = static_cast<char*>(heap.Alloc(G));
    ks_hpfree(a);
    ks_hpfree(c);
    // Neither hole holds two granules, so the block comes from behind d.
    EXPECT_EQ(heap.Alloc(2 * G), d + G + H);
    for (void* hole : {a, c}) {
        EXPECT_EQ(HeaderOf(hole)->flags, kBlockFree);
        EXPECT_EQ(HeaderOf(hole)->size, G);
    }
}

// A released block is handed out again, whether it merged with the free rest
// of the area behind it (b) or stands alone between used blocks (a).
TEST(Heap, ReleasedBlockIsHandedOutAgain) {
    ScopedHeap heap(1024);
    void* a = heap.Alloc(G);
    void* b = heap.Alloc(G);
    ks_hpfree(b);
    EXPECT_EQ(heap.Alloc(G), b);
    ks_hpfree(a);
    EXPECT_EQ(heap.Alloc(G), a);
}

// A released block merges at once with free neighbours of every size on
// either side, into one block that a request of the whole size gets.
TEST(Heap, ReleaseMergesWithFreeNeighboursOnBothSides) {
    for (std::size_t front : {std::size_t{0}, G, 3 * G}) {
        for (std::size_t behind : {std::size_t{0}, G, 3 * G}) {
            ScopedHeap heap(1024);
            heap.Alloc(G);
            void* a = heap.Alloc(front);
            void* b = heap.Alloc(G);
            void* c = heap.Alloc(behind);
            heap.Alloc(G);
            ASSERT_EQ(ks_hpfree(a), -1);
            ASSERT_EQ(ks_hpfree(c), -1);
            ASSERT_EQ(ks_hpfree(b), -1);
            const std::size_t merged = front + G + behind + 2 * H;
            EXPECT_EQ(HeaderOf(a)->size, merged) << front << " " << behind;
            EXPECT_EQ(HeaderOf(a)->flags, kBlockFree);
            EXPECT_EQ(ks::heap::CheckHeap(heap.get()), "");
            EXPECT_EQ(heap.Alloc(merged), a) << front << " " << behind;
        }
    }
}

TEST(Heap, LargeRequestGetsAnAreaOfItsOwn) {
    ScopedHeap heap(1024);
    void* small = heap.Alloc(1);
    void* large = heap.Alloc(5000);
    ASSERT_EQ(AreaCount(heap.get()), 2);
    KSHEAP own = heap.get()->next;
    EXPECT_EQ(own->size, RoundUp(5000));
    EXPECT_EQ(large, reinterpret_cast<char*>(&own->first) + H);
    EXPECT_EQ(HeaderOf(large)->size, RoundUp(5000));
    EXPECT_EQ(HeaderOf(large)->flags, kBlockLast);
    // The first area keeps serving small blocks.
    EXPECT_EQ(heap.Alloc(1), static_cast<char*>(small) + G + H);
}

// When the areas are full, the next area has the heap's own area size, not
// the size of a large area that happens to be last in the chain.
TEST(Heap, AreaAfterALargeOneHasTheHeapsSize) {
    ScopedHeap heap(64);
    heap.Alloc(5000);
    for (std::size_t i = 0; i < (RoundUp(64) + H) / (G + H); ++i) {
        heap.Alloc(G);
    }
    ASSERT_EQ(AreaCount(heap.get()), 2);
    void* next = heap.Alloc(G);
    ASSERT_EQ(AreaCount(heap.get()), 3);
    EXPECT_EQ(heap.get()->next->next->size, RoundUp(64));
    EXPECT_TRUE(Inside(heap.get()->next->next, next));
}

// A freed large block is found again, so a long-lived heap with repeated
// large requests does not grow with each one.
TEST(Heap, FreedLargeAreaIsReused) {
    ScopedHeap heap(1024);
    void* first = heap.Alloc(5000);
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(ks_hpfree(heap.Alloc(1)) + ks_hpfree(first), -2);
        first = heap.Alloc(4000 + i);
        ASSERT_NE(first, nullptr);
    }
    EXPECT_EQ(AreaCount(heap.get()), 2);
}

TEST(Heap, ZeroBytesGiveAValidBlock) {
    ScopedHeap heap(1024);
    void* a = heap.Alloc(0);
    void* b = heap.Alloc(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), static_cast<std::ptrdiff_t>(H));
    EXPECT_EQ(HeaderOf(a)->size, 0u);
    EXPECT_EQ(ks_hpfree(a), -1);
}

TEST(Heap, EveryBlockIsAligned) {
    ScopedHeap heap(256);
    for (KSSIZE_T size = 0; size < 600; size += 7) {
        auto address = reinterpret_cast<std::uintptr_t>(heap.Alloc(size));
        ASSERT_NE(address, 0u);
        EXPECT_EQ(address % ks::heap::kHeapAlignment, 0u) << size;
    }
}

TEST(Heap, FreeingTwiceOrFreeingNullChangesNothing) {
    ScopedHeap heap(1024);
    void* a = heap.Alloc(10);
    EXPECT_EQ(ks_hpfree(a), -1);
    EXPECT_EQ(ks_hpfree(a), 0);
    EXPECT_EQ(ks_hpfree(nullptr), 0);
    EXPECT_EQ(heap.Alloc(10), a);
    EXPECT_NE(heap.Alloc(10), a) << "the block was handed out once only";
}

// Sizes near the top of the range must fail rather than wrap to a small
// block.
TEST(Heap, OversizedRequestsFail) {
    ScopedHeap heap(1024);
    for (KSSIZE_T size : {kMaxBlockSize + 1, KSSIZE_T{UINT32_MAX}, SIZE_MAX, SIZE_MAX - G + 2}) {
        EXPECT_EQ(heap.Alloc(size), nullptr) << size;
    }
    EXPECT_EQ(ks_hpcreate(SIZE_MAX), nullptr);
    EXPECT_EQ(AreaCount(heap.get()), 1);
}

TEST(Heap, NullHeapIsRefused) {
    EXPECT_EQ(ks_hpalloc(nullptr, 10), nullptr);
    EXPECT_EQ(ks_hpdestroy(nullptr), 0);
}

TEST(Heap, DestroyFreesEveryArea) {
    KSHEAP heap = ks_hpcreate(64);
    for (int i = 0; i < 100; ++i) {
        ks_hpalloc(heap, 40);
    }
    ks_hpalloc(heap, 10000);
    EXPECT_GT(AreaCount(heap), 10);
    EXPECT_EQ(ks_hpdestroy(heap), 1);
}

// Thousands of areas of many heaps, the heaps destroyed in a random order:
// every area of those left is still found by releases, each block once.
TEST(Heap, AreasOfManyHeapsStayFoundWhileOthersGo) {
    std::mt19937 random(20261214);
    std::vector<KSHEAP> heaps;
    std::vector<std::vector<void*>> blocks;
    for (int h = 0; h < 60; ++h) {
        heaps.push_back(ks_hpcreate(64 + 16 * (h % 7)));
        ASSERT_NE(heaps.back(), nullptr);
        blocks.emplace_back();
        for (int i = 0; i < 50 + h; ++i) {
            blocks.back().push_back(ks_hpalloc(heaps.back(), 40 + 16 * (i % 5)));
            ASSERT_NE(blocks.back().back(), nullptr);
        }
    }
    std::vector<std::size_t> order(heaps.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::shuffle(order.begin(), order.end(), random);
    for (std::size_t n = 0; n < order.size(); ++n) {
        if (n % 2 == 0) {
            ASSERT_EQ(ks_hpdestroy(heaps[order[n]]), 1);
            heaps[order[n]] = nullptr;
            continue;
        }
        // Releasing every other block of a heap left, twice: found once.
        for (std::size_t i = 0; i < blocks[order[n]].size(); i += 2) {
            EXPECT_EQ(ks_hpfree(blocks[order[n]][i]), -1);
            EXPECT_EQ(ks_hpfree(blocks[order[n]][i]), 0);
        }
    }
    for (KSHEAP heap : heaps) {
        if (heap != nullptr) {
            EXPECT_EQ(ks::heap::CheckHeap(heap), "");
            EXPECT_EQ(ks_hpdestroy(heap), 1);
        }
    }
}

// Random allocations and releases: live blocks never overlap and keep what
// was written into them.
TEST(Heap, LiveBlocksKeepTheirContents) {
    ScopedHeap heap(1024);
    std::mt19937 random(20240611);
    std::map<unsigned char*, std::pair<std::size_t, unsigned char>> live;
    unsigned char stamp = 0;
    for (int step = 0; step < 4000; ++step) {
        if (!live.empty() && random() % 3 == 0) {
            auto it = live.begin();
            std::advance(it, random() % live.size());
            auto [size, value] = it->second;
            for (std::size_t i = 0; i < size; ++i) {
                ASSERT_EQ(it->first[i], value) << "step " << step;
            }
            ASSERT_EQ(ks_hpfree(it->first), -1);
            live.erase(it);
            continue;
        }
        std::size_t size = random() % 8 == 0 ? 1500 + random() % 3000 : random() % 200;
        auto* block = static_cast<unsigned char*>(heap.Alloc(size));
        ASSERT_NE(block, nullptr);
        auto next = live.lower_bound(block);
        if (next != live.end()) {
            ASSERT_GE(next->first, block + size) << "overlaps the following block";
        }
        if (next != live.begin()) {
            auto prev = std::prev(next);
            ASSERT_LE(prev->first + prev->second.first, block) << "overlaps the previous block";
        }
        std::memset(block, ++stamp, size);
        live[block] = {size, stamp};
    }
    for (auto& [block, entry] : live) {
        for (std::size_t i = 0; i < entry.first; ++i) {
            ASSERT_EQ(block[i], entry.second);
        }
    }
}

::testing::AssertionResult BookkeepingIsExact(KSHEAP heap) {
    const std::string fault = ks::heap::CheckHeap(heap);
    if (!fault.empty()) {
        return ::testing::AssertionFailure() << fault;
    }
    return ::testing::AssertionSuccess();
}

// Takes, splits, releases, double releases, merges and areas of their own in
// random order keep every area and the free lists consistent.
TEST(Heap, FreeByteCountStaysExact) {
    ScopedHeap heap(1024);
    std::mt19937 random(20261212);
    std::vector<void*> live;
    std::vector<void*> released;
    ASSERT_TRUE(BookkeepingIsExact(heap.get()));
    for (int step = 0; step < 6000; ++step) {
        const auto action = static_cast<unsigned>(random() % 10);
        if (action < 4 && !live.empty()) {
            const std::size_t i = random() % live.size();
            ASSERT_EQ(ks_hpfree(live[i]), -1);
            released.push_back(live[i]);
            live[i] = live.back();
            live.pop_back();
        } else if (action == 4 && !released.empty()) {
            // Either still free (refused) or handed out again meanwhile, in
            // which case it is freed for real and leaves the live set.
            void* again = released[random() % released.size()];
            auto it = std::find(live.begin(), live.end(), again);
            ASSERT_EQ(ks_hpfree(again), it == live.end() ? 0 : -1);
            if (it != live.end()) {
                live.erase(it);
            }
        } else {
            const std::size_t size = random() % 12 == 0 ? 1100 + random() % 4000 : random() % 300;
            void* block = heap.Alloc(size);
            ASSERT_NE(block, nullptr);
            live.push_back(block);
        }
        ASSERT_TRUE(BookkeepingIsExact(heap.get())) << "step " << step;
    }
    EXPECT_GT(AreaCount(heap.get()), 3);
    for (void* block : live) {
        ASSERT_EQ(ks_hpfree(block), -1);
    }
    ASSERT_TRUE(BookkeepingIsExact(heap.get()));
    // Everything released: each area merges back into one block again.
    for (KSHEAP area = heap.get(); area != nullptr; area = area->next) {
        EXPECT_EQ(area->first.flags, kBlockFree | kBlockLast);
        EXPECT_EQ(area->first.size, area->size);
    }
    EXPECT_NE(heap.Alloc(RoundUp(1024)), nullptr);
    EXPECT_TRUE(BookkeepingIsExact(heap.get()));
}

// Behind a long chain of full areas, a hole in an early area is still found
// first, and a hole just large enough after merging is used too.
TEST(Heap, HoleInAnEarlyAreaIsReusedBehindFullOnes) {
    constexpr int kAreas = 200;
    const std::size_t fit = (RoundUp(1024) + H) / (G + H);
    struct Case {
        int area;             // area of the hole
        int blocks;           // neighbouring blocks released there
        std::size_t request;  // bytes then asked for
    };
    for (const Case& c : {Case{3, 1, G}, Case{3, 1, 1}, Case{5, 2, 2 * G + H},
                          Case{0, 3, 3 * G + 2 * H}, Case{kAreas - 2, 1, G}}) {
        ScopedHeap heap(1024);
        std::vector<std::vector<void*>> blocks(kAreas);
        for (int area = 0; area < kAreas; ++area) {
            for (std::size_t i = 0; i < fit; ++i) {
                blocks[area].push_back(heap.Alloc(G));
            }
        }
        ASSERT_EQ(AreaCount(heap.get()), kAreas);
        // A later hole as well, which first fit must not prefer.
        ASSERT_EQ(ks_hpfree(blocks[kAreas - 1][1]), -1);
        for (int i = 0; i < c.blocks; ++i) {
            ASSERT_EQ(ks_hpfree(blocks[c.area][4 + i]), -1);
        }
        EXPECT_EQ(heap.Alloc(c.request), blocks[c.area][4]) << "hole in area " << c.area;
        EXPECT_EQ(AreaCount(heap.get()), kAreas);
        // One byte more than the hole holds goes to a new area.
        if (c.blocks > 1) {
            ASSERT_EQ(ks_hpfree(blocks[c.area][4]), -1);
            void* larger = heap.Alloc(c.request + 1);
            EXPECT_EQ(AreaCount(heap.get()), kAreas + 1);
            EXPECT_NE(larger, blocks[c.area][4]);
        }
        EXPECT_TRUE(BookkeepingIsExact(heap.get()));
    }
}

}  // namespace
