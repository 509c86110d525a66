// Owner-based heaps: a sub-allocator over large memory areas. Every object of
// the library allocates its strings, lists and records from a heap it owns;
// destroying the heap frees them all at once.
//
// Blocks follow one another without gaps in each area. Free blocks sit in
// lists by size class, one set of lists per heap (heap_freeindex.h), but for
// the free end of the newest area, from which requests are carved, and a
// released block merges with its free neighbours at once, found through the
// header's note on the block in front (heap_block.h). The chain of areas
// grows on demand. One re-entrant lock of this process per heap (a critical
// section: no more than the threads of the process share a heap) serialises
// allocation, release and destruction.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/base/platform/threads/mutex.h"

using KSSIZE_T = std::size_t;

namespace ks::heap {

struct tagHEAP;
struct FreeIndex;

// Every block's data starts on this boundary, so records holding pointers,
// 64-bit integers and doubles can live in a heap.
constexpr std::size_t kHeapAlignment = 16;

// Header in front of every block; the block's data follows it directly.
struct tagELEMENT {
    tagHEAP* heap;  // area that holds the block
    std::uint16_t flags;
    // Check value of a used block, and what lies in front of the block (see
    // heap_block.h).
    std::uint16_t reserved;
    std::uint32_t size;  // bytes of data, a multiple of kHeapGranularity
};
using ELEMENT = tagELEMENT;
using PELEMENT = tagELEMENT*;

// Header of one memory area; the first block's header is its last field, and
// the blocks follow one another without gaps up to the end of the area.
struct tagHEAP {
    tagHEAP* next;                   // next area of the same heap
    KSSIZE_T size;                   // usable bytes of the area, a multiple of kHeapGranularity
    ks::os::CriticalSection* mutex;  // the heap's lock, the same in every area
    FreeIndex* index;                // the heap's free blocks, the same in every area
    tagHEAP* last;                   // first area only: the last area of the chain
    alignas(kHeapAlignment) ELEMENT first;
};
using HEAP = tagHEAP;
using PHEAP = tagHEAP*;

constexpr std::uint16_t kBlockFree = 0x01;
constexpr std::uint16_t kBlockLast = 0x02;

constexpr std::size_t kBlockHeaderSize = sizeof(tagELEMENT);
constexpr std::size_t kHeapGranularity = 16;
// Largest block a heap hands out (its size must fit the header's field).
constexpr std::size_t kMaxBlockSize = UINT32_MAX / kHeapGranularity * kHeapGranularity;

static_assert(kBlockHeaderSize % kHeapAlignment == 0);
static_assert(kHeapGranularity % kHeapAlignment == 0);
static_assert(sizeof(tagHEAP) % kHeapAlignment == 0);

}  // namespace ks::heap

using KSHEAP = ks::heap::tagHEAP*;

// Creates a heap whose areas hold `Size` bytes (rounded up to the
// granularity); null on failure.
KSHEAP ks_hpcreate(KSSIZE_T Size);
// Frees every area and block of the heap; 1, or 0 for a null heap.
int ks_hpdestroy(KSHEAP Heap);
// Frees every block of the heap and every area but its first, keeping the
// heap for new blocks: what a destroy and a create of the same size give,
// without their cost. 1, or 0 for a null heap.
int ks_hpreset(KSHEAP Heap);
// Address of a block of at least `usSize` bytes, or null. A request larger
// than the heap's area size gets an area of its own when no free block holds
// it.
void* ks_hpalloc(KSHEAP Heap, KSSIZE_T usSize);
// Returns a block to its heap: -1 when freed, 0 for null, a block already
// free, or any address that no heap handed out (checked before memory in
// front of it is read).
int ks_hpfree(void* pElement);
