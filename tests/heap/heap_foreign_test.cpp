// Releasing an address no heap handed out gives 0 and changes nothing, and
// reads no memory in front of the address (the suite runs under
// AddressSanitizer, which reports any such read).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "lib/base/memory/heap.h"
#include "lib/base/memory/heap_block.h"
#include "lib/base/memory/heap_check.h"

namespace {

using ks::heap::kBlockHeaderSize;
using ks::heap::kHeapGranularity;

constexpr std::size_t kBlockSize = 256;

TEST(HeapForeign, AddressesNoHeapHandedOutAreRefused) {
    KSHEAP heap = ks_hpcreate(1024);
    KSHEAP other = ks_hpcreate(1024);
    ASSERT_NE(heap, nullptr);
    ASSERT_NE(other, nullptr);
    auto* block = static_cast<unsigned char*>(ks_hpalloc(heap, kBlockSize));
    ASSERT_NE(block, nullptr);
    // The data in front of the inner addresses looks like a used block's
    // header: owner, no flags, a plausible size.
    std::memset(block, 0, kBlockSize);
    for (std::size_t at = 0; at + kBlockHeaderSize <= kBlockSize; at += kHeapGranularity) {
        std::memcpy(block + at, &heap, sizeof heap);
    }
    unsigned char contents[kBlockSize];
    std::memcpy(contents, block, kBlockSize);
    void* freed = ks_hpalloc(heap, 40);
    ks_hpalloc(heap, 40);  // keeps `freed` from merging into the free rest
    ASSERT_EQ(ks_hpfree(freed), -1);

    KSHEAP destroyed = ks_hpcreate(1024);
    void* dangling = ks_hpalloc(destroyed, 40);
    ks_hpdestroy(destroyed);

    alignas(16) unsigned char stack[64] = {};
    void* malloced = std::malloc(64);
    ASSERT_NE(malloced, nullptr);

    struct Case {
        const char* what;
        void* address;
    };
    const Case cases[] = {
        {"stack buffer", stack},
        {"inside a stack buffer", stack + kBlockHeaderSize},
        {"malloc'd block", malloced},
        {"granule inside a heap block", block + kHeapGranularity},
        {"last granule of a heap block", block + kBlockSize - kHeapGranularity},
        {"unaligned inside a heap block", block + 1},
        {"the heap's own header", heap},
        {"the first block's header", &heap->first},
        {"block already released", freed},
        {"block of a destroyed heap", dangling},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ks_hpfree(c.address), 0) << c.what;
        EXPECT_EQ(ks::heap::CheckHeap(heap), "") << c.what;
    }
    std::free(malloced);

    // The block released from the inside is still in use and untouched.
    EXPECT_EQ(std::memcmp(block, contents, kBlockSize), 0);
    EXPECT_EQ(ks_hpfree(block), -1);

    // A block of another heap goes back to that heap, whichever heap the
    // caller has in mind.
    void* theirs = ks_hpalloc(other, 40);
    EXPECT_EQ(ks_hpfree(theirs), -1);
    EXPECT_EQ(ks::heap::CheckHeap(other), "");
    EXPECT_EQ(ks_hpalloc(other, 40), theirs);
    EXPECT_EQ(ks::heap::CheckHeap(heap), "");

    ks_hpdestroy(other);
    ks_hpdestroy(heap);
}

// A reset heap is a fresh one of its size: blocks handed out before, in its
// first area or in areas it grew, are refused, and it hands out its whole
// first area again, at the place a new heap would.
TEST(HeapForeign, BlocksOfAResetHeapAreRefused) {
    KSHEAP heap = ks_hpcreate(1024);
    ASSERT_NE(heap, nullptr);
    void* first = ks_hpalloc(heap, 40);
    void* second = ks_hpalloc(heap, 40);
    void* grown = ks_hpalloc(heap, 4096);  // an area of its own
    void* filler = ks_hpalloc(heap, 900);  // a second area of the heap's size
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(grown, nullptr);
    ASSERT_NE(filler, nullptr);
    ASSERT_NE(heap->next, nullptr);
    ASSERT_EQ(ks_hpreset(heap), 1);
    EXPECT_EQ(heap->next, nullptr);
    EXPECT_EQ(ks::heap::CheckHeap(heap), "");
    for (void* stale : {first, second, grown, filler}) {
        EXPECT_EQ(ks_hpfree(stale), 0);
        EXPECT_EQ(ks::heap::CheckHeap(heap), "");
    }
    void* whole = ks_hpalloc(heap, 1024);
    EXPECT_EQ(whole, first);
    EXPECT_EQ(ks::heap::CheckHeap(heap), "");
    EXPECT_EQ(ks_hpfree(whole), -1);
    EXPECT_EQ(ks_hpreset(nullptr), 0);
    ks_hpdestroy(heap);
}

// The check value of a block's place is a hash of its address, and 0 is one
// of its values: a block at such a place is refused after a reset too.
TEST(HeapForeign, ABlockWhoseCheckValueIsZeroIsRefusedAfterAReset) {
    // Header-only blocks, 16 bytes each: about 16 places in 2^18 hash to 0.
    constexpr std::size_t kAreaSize = std::size_t{1} << 22;
    KSHEAP heap = ks_hpcreate(kAreaSize);
    ASSERT_NE(heap, nullptr);
    void* zero = nullptr;
    for (std::size_t i = 0; i < kAreaSize / kBlockHeaderSize && zero == nullptr; ++i) {
        void* block = ks_hpalloc(heap, 0);
        ASSERT_NE(block, nullptr);
        ks::heap::PELEMENT header = ks::heap::HeaderOf(block);
        if (ks::heap::CheckValue(header, header->heap) == 0) {
            zero = block;
        }
    }
    ASSERT_NE(zero, nullptr) << "no place in the area hashes to 0";
    ASSERT_EQ(ks_hpreset(heap), 1);
    EXPECT_EQ(ks_hpfree(zero), 0);
    EXPECT_EQ(ks::heap::CheckHeap(heap), "");
    ks_hpdestroy(heap);
}

// Heaps destroyed and created again of the same sizes (statements do so
// all the time): the new ones are empty and whole, and blocks of the
// destroyed ones are refused by them.
TEST(HeapForeign, BlocksOfADestroyedHeapAreRefusedByTheHeapsAfterIt) {
    const std::size_t sizes[] = {1024, 16380, 1024};
    std::vector<void*> stale;
    std::vector<KSHEAP> heaps;
    for (std::size_t size : sizes) {
        KSHEAP heap = ks_hpcreate(size);
        ASSERT_NE(heap, nullptr);
        for (std::size_t request : {40u, 300u, 4096u, 20000u}) {
            stale.push_back(ks_hpalloc(heap, request));
            ASSERT_NE(stale.back(), nullptr);
        }
        heaps.push_back(heap);
    }
    for (KSHEAP heap : heaps) {
        ASSERT_EQ(ks_hpdestroy(heap), 1);
    }
    heaps.clear();
    for (std::size_t size : sizes) {
        heaps.push_back(ks_hpcreate(size));
        ASSERT_NE(heaps.back(), nullptr);
        EXPECT_EQ(heaps.back()->next, nullptr);
    }
    for (void* block : stale) {
        EXPECT_EQ(ks_hpfree(block), 0);
    }
    for (std::size_t h = 0; h < heaps.size(); ++h) {
        EXPECT_EQ(ks::heap::CheckHeap(heaps[h]), "");
        void* whole = ks_hpalloc(heaps[h], sizes[h]);
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(heaps[h]->next, nullptr) << "the first area holds the whole size";
        std::memset(whole, 0x5a, sizes[h]);
        EXPECT_EQ(ks_hpfree(whole), -1);
        EXPECT_EQ(ks::heap::CheckHeap(heaps[h]), "");
        EXPECT_EQ(ks_hpdestroy(heaps[h]), 1);
    }
}

}  // namespace
