// Emptied small heaps kept for reuse by the next heap created of their size.
#include "lib/base/memory/heap_pool.h"

#include <array>
#include <mutex>

#include "lib/base/memory/heap_sanitized.h"

namespace ks::heap {
namespace {

// Small heaps only, few of them: a kept heap holds its first area.
constexpr std::size_t kLargestPooled = 64 * 1024;
constexpr std::size_t kPooled = 32;

struct Pool {
    std::mutex lock;
    std::array<tagHEAP*, kPooled> heaps{};
    std::size_t count = 0;
};

Pool& ThePool() {
    static auto* pool = new Pool;
    return *pool;
}

}  // namespace

bool Poolable(std::size_t usable) noexcept {
#if defined(KS_HEAP_SANITIZED)
    // Under the sanitizers every heap is new, so that a use after its
    // destruction stays visible to them.
    (void)usable;
    return false;
#else
    return usable <= kLargestPooled;
#endif
}

tagHEAP* TakePooledHeap(std::size_t usable) noexcept {
    Pool& pool = ThePool();
    std::lock_guard hold(pool.lock);
    for (std::size_t i = pool.count; i-- > 0;) {
        if (pool.heaps[i]->size == usable) {
            tagHEAP* heap = pool.heaps[i];
            pool.heaps[i] = pool.heaps[--pool.count];
            return heap;
        }
    }
    return nullptr;
}

bool PoolHeap(tagHEAP* heap) noexcept {
    Pool& pool = ThePool();
    std::lock_guard hold(pool.lock);
    if (pool.count == pool.heaps.size()) {
        return false;
    }
    pool.heaps[pool.count++] = heap;
    return true;
}

}  // namespace ks::heap
