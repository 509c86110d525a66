#include "lib/base/tree_nodes.h"

#include <cstdint>
#include <cstring>

struct ks::tree::tagNODECHUNK {
    tagNODECHUNK* next;
};

namespace ks::tree::nodes {

namespace {

constexpr std::size_t kLine = 64;
// Nodes of the first block, and the most of one: a tree of a few elements
// stays small, and a block still fits a small heap's area.
constexpr std::uint32_t kFirstChunkNodes = 4;
constexpr std::uint32_t kMostChunkNodes = 56;

// A node's stride: a tree without duplicates gives each node a cache line.
std::size_t Stride(KSTREE tree) {
    static_assert(kUniqueNodeSize <= kLine);
    return tree->duplicates != 0 ? (sizeof(NODE) + 15) / 16 * 16 : kLine;
}

// Allocates a block of `count` nodes, the first on a cache line, and puts
// them on the spare chain; false when memory is short.
bool AddChunk(KSTREE tree, std::uint32_t count) {
    const std::size_t stride = Stride(tree);
    const std::size_t size = sizeof(tagNODECHUNK) + kLine + count * stride;
    auto* chunk = static_cast<tagNODECHUNK*>(ks_hpalloc(tree->heap, size));
    if (chunk == nullptr) {
        return false;
    }
    chunk->next = tree->chunks;
    tree->chunks = chunk;
    auto start = reinterpret_cast<std::uintptr_t>(chunk + 1);
    start = (start + kLine - 1) / kLine * kLine;
    for (std::uint32_t i = count; i-- > 0;) {
        auto* node = reinterpret_cast<PNODE>(start + i * stride);
        node->less = tree->spare;
        tree->spare = node;
    }
    return true;
}

}  // namespace

PNODE Take(KSTREE tree) {
    if (tree->spare == nullptr) {
        std::uint32_t count = tree->chunk_nodes != 0 ? tree->chunk_nodes : kFirstChunkNodes;
        // When memory is short, a smaller block may still be had.
        while (!AddChunk(tree, count)) {
            if (count == 1) {
                return nullptr;
            }
            count /= 2;
        }
        tree->chunk_nodes = count < kMostChunkNodes ? count * 2 : kMostChunkNodes;
    }
    PNODE node = tree->spare;
    tree->spare = node->less;
    std::memset(static_cast<void*>(node), 0,
                tree->duplicates != 0 ? sizeof(NODE) : kUniqueNodeSize);
    return node;
}

void GiveBack(KSTREE tree, PNODE node) {
    node->less = tree->spare;
    tree->spare = node;
}

void FreeAll(KSTREE tree) {
    while (tree->chunks != nullptr) {
        tagNODECHUNK* next = tree->chunks->next;
        ks_hpfree(tree->chunks);
        tree->chunks = next;
    }
    tree->spare = nullptr;
}

}  // namespace ks::tree::nodes
