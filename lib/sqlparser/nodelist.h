// Storage of parse trees: a bump allocator and the lists of the tree records.
// A tree is never freed node by node: everything it holds lives in blocks of
// the heap the parse was given and goes with that heap, so the records hold
// only plain pointers, numbers and these lists (no destructors run).
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>

#include "lib/base/memory/heap.h"

namespace ks::sql {

// Hands out memory from blocks of `heap`, or, without a heap, from blocks of
// its own that ReleaseOwned frees (scratch trees of trial parses). A request
// that cannot be met throws std::bad_alloc, which the parse entries turn into
// "HY001".
class TreeArena {
  public:
    explicit TreeArena(KSHEAP heap) : heap_(heap) {}

    void* Allocate(std::size_t size, std::size_t align = alignof(std::max_align_t));

    template <typename T>
    T* New() {
        static_assert(std::is_trivially_destructible_v<T>);
        return new (Allocate(sizeof(T), alignof(T))) T{};
    }

    // A NUL-terminated copy.
    const char* Copy(std::string_view text);

    // Frees the blocks of an arena without heap; it can be used again.
    void ReleaseOwned();

    KSHEAP heap() const { return heap_; }

  private:
    void* AllocateBlock(std::size_t size);

    static constexpr std::size_t kBlockSize = 8192;
    KSHEAP heap_;
    char* next_ = nullptr;
    char* end_ = nullptr;
    void* owned_ = nullptr;  // chain of own blocks, each starting with the link
};

// A list of tree elements in text order.
template <typename T>
struct NodeList {
    T* items = nullptr;
    int count = 0;
    int capacity = 0;

    int size() const { return count; }
    bool empty() const { return count == 0; }
    T* begin() const { return items; }
    T* end() const { return items + count; }
    T& operator[](int i) const { return items[i]; }

    void Append(TreeArena& arena, T item) {
        if (count == capacity) {
            const int grown = capacity == 0 ? 4 : capacity * 2;
            T* larger = static_cast<T*>(arena.Allocate(sizeof(T) * grown, alignof(T)));
            if (count > 0) {
                std::memcpy(static_cast<void*>(larger), items, sizeof(T) * count);
            }
            items = larger;
            capacity = grown;
        }
        items[count++] = item;
    }
};

}  // namespace ks::sql
