#include "lib/base/heap_areas.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "lib/base/heap_block.h"

namespace ks::heap {
namespace {

std::uintptr_t AddressOf(const void* address) {
    return reinterpret_cast<std::uintptr_t>(address);
}

// Where areas lie, sorted by the last data address each can hand out; areas
// never overlap, so a binary search over the last addresses finds the one
// holding an address. The three columns are kept apart so that the search
// reads no more memory than it needs. Lookups read while a registration may
// be rewriting (and then try again), so every entry is atomic: written with
// release and read with acquire, so that a lookup's reads stay before its
// second look at the version, and a rewrite's writes after marking it odd.
struct Table {
    explicit Table(std::size_t size)
        : capacity(size),
          lasts(new std::atomic<std::uintptr_t>[size]),
          firsts(new std::atomic<std::uintptr_t>[size]),
          areas(new std::atomic<tagHEAP*>[size]),
          owners(new const FreeIndex*[size]) {}

    // Index of the first area ending at or after `address`. The halving
    // step is written so that it compiles without a branch to mispredict.
    std::size_t FirstEndingAtOrAfter(std::uintptr_t address) const {
        std::size_t length = std::min(count.load(std::memory_order_acquire), capacity);
        if (length == 0) {
            return 0;
        }
        std::size_t base = 0;
        while (length > 1) {
            const std::size_t half = length / 2;
            base = lasts[base + half - 1].load(std::memory_order_acquire) < address ? base + half
                                                                                    : base;
            length -= half;
        }
        return base + (lasts[base].load(std::memory_order_acquire) < address ? 1 : 0);
    }

    void Set(std::size_t at, std::uintptr_t first, std::uintptr_t last, tagHEAP* area,
             const FreeIndex* owner) {
        firsts[at].store(first, std::memory_order_release);
        lasts[at].store(last, std::memory_order_release);
        areas[at].store(area, std::memory_order_release);
        owners[at] = owner;
    }

    void Copy(std::size_t to, const Table& from, std::size_t at) {
        Set(to, from.firsts[at].load(std::memory_order_acquire),
            from.lasts[at].load(std::memory_order_acquire),
            from.areas[at].load(std::memory_order_acquire), from.owners[at]);
    }

    const std::size_t capacity;
    std::atomic<std::size_t> count{0};
    std::unique_ptr<std::atomic<std::uintptr_t>[]> lasts;
    std::unique_ptr<std::atomic<std::uintptr_t>[]> firsts;
    std::unique_ptr<std::atomic<tagHEAP*>[]> areas;
    // The free index every area of the same heap shares, naming the heap;
    // only registrations read it.
    std::unique_ptr<const FreeIndex*[]> owners;
};

// A sequence lock: lookups take no lock at all and retry when a
// registration changed the table meanwhile. A full table is replaced by one
// twice its size; earlier ones are kept, since a lookup may still be reading
// them, which keeps at most as many entries again as the current table holds.
struct Areas {
    std::mutex writing;
    std::atomic<std::uint64_t> version{0};  // odd while the table is rewritten
    std::atomic<Table*> table{nullptr};
    std::vector<std::unique_ptr<Table>> tables;

    // Applies `change` to the table with lookups kept off it.
    template <typename Change>
    void Rewrite(Table& current, Change change) {
        const std::uint64_t before = version.load(std::memory_order_relaxed);
        version.store(before + 1, std::memory_order_relaxed);
        change(current);
        version.store(before + 2, std::memory_order_release);
    }

    // The current table with room for one more span; null when out of memory.
    Table* Roomy() {
        Table* current = table.load(std::memory_order_relaxed);
        const std::size_t count =
            current != nullptr ? current->count.load(std::memory_order_relaxed) : 0;
        if (current != nullptr && count < current->capacity) {
            return current;
        }
        try {
            tables.reserve(tables.size() + 1);
            auto larger = std::make_unique<Table>(current != nullptr ? 2 * current->capacity : 64);
            for (std::size_t i = 0; i < count; ++i) {
                larger->Copy(i, *current, i);
            }
            larger->count.store(count, std::memory_order_release);
            table.store(larger.get(), std::memory_order_release);
            tables.push_back(std::move(larger));
            return tables.back().get();
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
};

// Never destroyed: heaps may be released by other objects' destructors at
// exit, in any order.
Areas& AllAreas() {
    static Areas* areas = new Areas;
    return *areas;
}

}  // namespace

bool RegisterArea(tagHEAP* area) {
    Areas& areas = AllAreas();
    std::lock_guard guard(areas.writing);
    Table* current = areas.Roomy();
    if (current == nullptr) {
        return false;
    }
    const std::uintptr_t last = AddressOf(LastData(area));
    areas.Rewrite(*current, [&](Table& table) {
        const std::size_t count = table.count.load(std::memory_order_relaxed);
        const std::size_t at = table.FirstEndingAtOrAfter(last);
        for (std::size_t i = count; i > at; --i) {
            table.Copy(i, table, i - 1);
        }
        table.Set(at, AddressOf(FirstData(area)), last, area, area->index);
        table.count.store(count + 1, std::memory_order_release);
    });
    return true;
}

// One pass over the table keeps the areas of other heaps.
void UnregisterHeap(const tagHEAP* heap) {
    Areas& areas = AllAreas();
    std::lock_guard guard(areas.writing);
    areas.Rewrite(*areas.table.load(std::memory_order_relaxed), [heap](Table& table) {
        const std::size_t count = table.count.load(std::memory_order_relaxed);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (table.owners[i] != heap->index) {
                table.Copy(kept++, table, i);
            }
        }
        table.count.store(kept, std::memory_order_release);
    });
}

tagHEAP* AreaHolding(const void* address) {
    const std::uintptr_t position = AddressOf(address);
    const Areas& areas = AllAreas();
    for (;;) {
        const std::uint64_t before = areas.version.load(std::memory_order_acquire);
        const Table* table = areas.table.load(std::memory_order_acquire);
        tagHEAP* found = nullptr;
        if (before % 2 == 0 && table != nullptr) {
            const std::size_t at = table->FirstEndingAtOrAfter(position);
            if (at < table->capacity && at < table->count.load(std::memory_order_acquire) &&
                table->firsts[at].load(std::memory_order_acquire) <= position) {
                found = table->areas[at].load(std::memory_order_acquire);
            }
        }
        if (before % 2 == 0 && areas.version.load(std::memory_order_relaxed) == before) {
            return found;
        }
        std::this_thread::yield();
    }
}

}  // namespace ks::heap
