// The bump allocator of parse trees: blocks from the parse's heap or its own, and copied texts.
#include "lib/sqlparser/nodelist.h"

#include <cstdint>
#include <cstdlib>

namespace ks::sql {

namespace {

// Hands out memory for tree nodes and texts by moving a pointer through large blocks; single
// pieces are not freed. Blocks come from the given heap or, without one, from malloc, chained
// through a link at their start. The link takes a full maximum alignment, so the memory behind it
// stays aligned for any ordinary type.
constexpr std::size_t kLinkSize = alignof(std::max_align_t);

// Rounds up; `align` must be a power of two. Address 13 with align 8: 13 + 7 = 20, and clearing
// the low three bits gives 16.
char* Aligned(char* p, std::size_t align) {
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    return reinterpret_cast<char*>((address + align - 1) & ~(std::uintptr_t{align} - 1));
}

}  // namespace

void* TreeArena::AllocateBlock(std::size_t size) {
    if (heap_ != nullptr) {
        void* memory = ks_hpalloc(heap_, size);
        if (memory == nullptr) {
            throw std::bad_alloc();
        }
        return memory;
    }
    auto* memory = static_cast<char*>(std::malloc(size + kLinkSize));
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    *reinterpret_cast<void**>(memory) = owned_;
    owned_ = memory;
    return memory + kLinkSize;
}

void* TreeArena::Allocate(std::size_t size, std::size_t align) {
    char* start = next_ != nullptr ? Aligned(next_, align) : nullptr;
    if (start == nullptr || size > static_cast<std::size_t>(end_ - start)) {
        // Adding `align` leaves room for the shift that Aligned may make.
        if (size + align > kBlockSize / 2) {
            // A large request gets a block of its own; the current one stays.
            return Aligned(static_cast<char*>(AllocateBlock(size + align)), align);
        }
        next_ = static_cast<char*>(AllocateBlock(kBlockSize));
        end_ = next_ + kBlockSize;
        start = Aligned(next_, align);
    }
    next_ = start + size;
    return start;
}

const char* TreeArena::Copy(std::string_view text) {
    auto* copy = static_cast<char*>(Allocate(text.size() + 1, 1));
    if (!text.empty()) {
        std::memcpy(copy, text.data(), text.size());
    }
    copy[text.size()] = '\0';
    return copy;
}

void TreeArena::ReleaseOwned() {
    while (owned_ != nullptr) {
        // The link lies inside the block, so it must be read before the block is freed.
        void* next = *static_cast<void**>(owned_);
        std::free(owned_);
        owned_ = next;
    }
    next_ = nullptr;
    end_ = nullptr;
}

}  // namespace ks::sql
