// Areas that heaps let go, kept by size for the next heap that grows.
#include "lib/base/memory/heap_spares.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <new>

#include "lib/base/memory/heap.h"
#include "lib/base/memory/heap_sanitized.h"

namespace ks::heap {
namespace {

// Areas of the sizes statements' heaps grow by, and not many; the areas
// kept longest give way to newer ones, so that sizes no longer used do
// not hold the room.
constexpr std::size_t kLargestKept = 256 * 1024;
constexpr std::size_t kKeptAreas = 64;
constexpr std::size_t kKeptBytes = 4 * 1024 * 1024;

struct Spare {
    void* memory = nullptr;
    std::size_t bytes = 0;
};

// Oldest first.
struct Spares {
    std::mutex lock;
    std::array<Spare, kKeptAreas> areas{};
    std::size_t count = 0;
    std::size_t bytes = 0;

    void RemoveAt(std::size_t at) {
        bytes -= areas[at].bytes;
        std::move(areas.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                  areas.begin() + static_cast<std::ptrdiff_t>(count),
                  areas.begin() + static_cast<std::ptrdiff_t>(at));
        --count;
    }
};

Spares& TheSpares() {
    static auto* spares = new Spares;
    return *spares;
}

}  // namespace

void* TakeSpareArea(std::size_t bytes) noexcept {
    if (!kKeepsForReuse || bytes > kLargestKept) {
        return nullptr;
    }
    Spares& spares = TheSpares();
    std::lock_guard hold(spares.lock);
    // The area kept last first: its lines are the likeliest still cached.
    for (std::size_t i = spares.count; i-- > 0;) {
        if (spares.areas[i].bytes == bytes) {
            void* memory = spares.areas[i].memory;
            spares.RemoveAt(i);
            return memory;
        }
    }
    return nullptr;
}

bool KeepSpareArea(void* memory, std::size_t bytes) noexcept {
    if (!kKeepsForReuse || memory == nullptr || bytes > kLargestKept) {
        return false;
    }
    std::array<void*, kKeptAreas> freed{};
    std::size_t evicted = 0;
    {
        Spares& spares = TheSpares();
        std::lock_guard hold(spares.lock);
        while (spares.count == kKeptAreas || spares.bytes + bytes > kKeptBytes) {
            freed[evicted++] = spares.areas[0].memory;
            spares.RemoveAt(0);
        }
        spares.areas[spares.count++] = Spare{memory, bytes};
        spares.bytes += bytes;
    }
    for (std::size_t i = 0; i < evicted; ++i) {
        ::operator delete (freed[i], std::align_val_t{kHeapAlignment});
    }
    return true;
}

}  // namespace ks::heap
