#include "lib/base/memory/heap_spares.h"

#include <array>
#include <mutex>

#include "lib/base/memory/heap_sanitized.h"

namespace ks::heap {
namespace {

// Areas of the sizes statements' heaps grow by, and not many: what is kept
// stays out of the C library until the process ends.
constexpr std::size_t kLargestKept = 256 * 1024;
constexpr std::size_t kKeptAreas = 64;
constexpr std::size_t kKeptBytes = 4 * 1024 * 1024;

struct Spare {
    void* memory = nullptr;
    std::size_t bytes = 0;
};

struct Spares {
    std::mutex lock;
    std::array<Spare, kKeptAreas> areas{};
    std::size_t count = 0;
    std::size_t bytes = 0;
};

Spares& TheSpares() {
    static auto* spares = new Spares;
    return *spares;
}

}  // namespace

void* TakeSpareArea(std::size_t bytes) noexcept {
#if defined(KS_HEAP_SANITIZED)
    (void)bytes;
    return nullptr;
#else
    if (bytes > kLargestKept) {
        return nullptr;
    }
    Spares& spares = TheSpares();
    std::lock_guard hold(spares.lock);
    // The area kept last first: its lines are the likeliest still cached.
    for (std::size_t i = spares.count; i-- > 0;) {
        if (spares.areas[i].bytes == bytes) {
            void* memory = spares.areas[i].memory;
            spares.areas[i] = spares.areas[--spares.count];
            spares.bytes -= bytes;
            return memory;
        }
    }
    return nullptr;
#endif
}

bool KeepSpareArea(void* memory, std::size_t bytes) noexcept {
#if defined(KS_HEAP_SANITIZED)
    (void)memory;
    (void)bytes;
    return false;
#else
    if (memory == nullptr || bytes > kLargestKept) {
        return false;
    }
    Spares& spares = TheSpares();
    std::lock_guard hold(spares.lock);
    if (spares.count == spares.areas.size() || spares.bytes + bytes > kKeptBytes) {
        return false;
    }
    spares.areas[spares.count++] = Spare{memory, bytes};
    spares.bytes += bytes;
    return true;
#endif
}

}  // namespace ks::heap
