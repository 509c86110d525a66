// A tree's nodes and DUPNODEs, taken from blocks of its heap that hold several, and their spares.
#include "lib/base/containers/tree_nodes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

struct ks::tree::tagNODECHUNK {
    tagNODECHUNK* next;
};

namespace ks::tree::nodes {

namespace {

constexpr std::size_t kLine = 64;
// Bytes of the first block, and the most of one: a tree of a few elements
// stays small, and a block still fits a small heap's area. Powers of two,
// each the first size of a class of the heap's free lists, which then
// finds a block for them without searching a list.
constexpr std::size_t kFirstChunkBytes = 512;
constexpr std::size_t kMostChunkBytes = 4096;
constexpr std::size_t kChunkOverhead = sizeof(tagNODECHUNK) + kLine;

// A node's stride: a tree without duplicates gives each node a cache line.
std::size_t NodeStride(KSTREE tree) {
    static_assert(kUniqueNodeSize <= kLine);
    return tree->duplicates != 0 ? (sizeof(NODE) + 15) / 16 * 16 : kLine;
}

void* NextSpare(void* place) {
    void* next;
    std::memcpy(&next, place, sizeof next);
    return next;
}

void PutSpare(tagNODEPOOL& pool, void* place) {
    std::memcpy(place, &pool.spare, sizeof pool.spare);
    pool.spare = place;
}

// Allocates a block of `bytes` holding places of `stride` bytes, the first
// on a cache line, and chains them as spares; false when memory is short.
bool AddChunk(KSHEAP heap, tagNODEPOOL& pool, std::size_t stride, std::size_t bytes) {
    auto* chunk = static_cast<tagNODECHUNK*>(ks_hpalloc(heap, bytes));
    if (chunk == nullptr) {
        return false;
    }
    chunk->next = pool.chunks;
    pool.chunks = chunk;
    auto start = reinterpret_cast<std::uintptr_t>(chunk + 1);
    start = (start + kLine - 1) / kLine * kLine;
    for (std::size_t i = (bytes - kChunkOverhead) / stride; i-- > 0;) {
        PutSpare(pool, reinterpret_cast<void*>(start + i * stride));
    }
    return true;
}

// A zeroed place of `size` bytes from `pool`; null when memory is short.
void* TakeFrom(KSHEAP heap, tagNODEPOOL& pool, std::size_t stride, std::size_t size) {
    if (pool.spare == nullptr) {
        std::size_t bytes = pool.chunk_bytes != 0 ? pool.chunk_bytes : kFirstChunkBytes;
        // When memory is short, a smaller block may still be had.
        while (!AddChunk(heap, pool, stride, bytes)) {
            if (bytes / 2 < kChunkOverhead + stride) {
                return nullptr;
            }
            bytes /= 2;
        }
        pool.chunk_bytes = static_cast<std::uint32_t>(std::min(2 * bytes, kMostChunkBytes));
    }
    void* place = pool.spare;
    pool.spare = NextSpare(place);
    std::memset(place, 0, size);
    return place;
}

void FreePool(tagNODEPOOL& pool) {
    while (pool.chunks != nullptr) {
        tagNODECHUNK* next = pool.chunks->next;
        ks_hpfree(pool.chunks);
        pool.chunks = next;
    }
    pool.spare = nullptr;
}

}  // namespace

PNODE Take(KSTREE tree) {
    return static_cast<PNODE>(TakeFrom(tree->heap, tree->nodes, NodeStride(tree),
                                       tree->duplicates != 0 ? sizeof(NODE) : kUniqueNodeSize));
}

void GiveBack(KSTREE tree, PNODE node) {
    PutSpare(tree->nodes, node);
}

PDUPNODE TakeDup(KSTREE tree) {
    return static_cast<PDUPNODE>(
        TakeFrom(tree->heap, tree->dups, sizeof(DUPNODE), sizeof(DUPNODE)));
}

void GiveBackDup(KSTREE tree, PDUPNODE dup) {
    PutSpare(tree->dups, dup);
}

void FreeAll(KSTREE tree) {
    FreePool(tree->nodes);
    FreePool(tree->dups);
}

}  // namespace ks::tree::nodes
