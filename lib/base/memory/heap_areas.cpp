// Where every heap's areas lie: chunked sorted tables read under a sequence lock.
#include "lib/base/memory/heap_areas.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "lib/base/memory/heap_block.h"

namespace ks::heap {
namespace {

std::uintptr_t AddressOf(const void* address) {
    return reinterpret_cast<std::uintptr_t>(address);
}

// Index of the first of `length` ascending values that is at or after
// `address` (`length` when none); `value(i)` reads the i-th. The halving step
// is written so that it compiles without a branch to mispredict.
template <typename Value>
std::size_t FirstAtOrAfter(std::size_t length, std::uintptr_t address, Value value) {
    if (length == 0) {
        return 0;
    }
    std::size_t base = 0;
    while (length > 1) {
        const std::size_t half = length / 2;
        base = value(base + half - 1) < address ? base + half : base;
        length -= half;
    }
    return base + (value(base) < address ? 1 : 0);
}

// Where areas lie, sorted by the last data address each can hand out; areas
// never overlap, so a binary search over the last addresses finds the one
// holding an address. The areas are kept in chunks of a bounded number, and
// a directory of the chunks in order, so that a registration or a removal
// moves the entries of one chunk and at most the directory, never every
// area of the process. Lookups read while a registration may be rewriting
// (and then try again), so every entry is atomic: written with release and
// read with acquire, so that a lookup's reads stay before its second look at
// the version, and a rewrite's writes after marking it odd.
constexpr std::size_t kChunkAreas = 128;

struct Chunk {
    std::size_t FirstEndingAtOrAfter(std::uintptr_t address) const {
        const std::size_t length = std::min(count.load(std::memory_order_acquire), kChunkAreas);
        return FirstAtOrAfter(length, address, [this](std::size_t i) {
            return lasts[i].load(std::memory_order_acquire);
        });
    }
    std::uintptr_t Last() const {
        return lasts[count.load(std::memory_order_relaxed) - 1].load(std::memory_order_relaxed);
    }
    void Set(std::size_t at, std::uintptr_t first, std::uintptr_t last, tagHEAP* area) {
        firsts[at].store(first, std::memory_order_release);
        lasts[at].store(last, std::memory_order_release);
        areas[at].store(area, std::memory_order_release);
    }
    void Copy(std::size_t to, const Chunk& from, std::size_t at) {
        Set(to, from.firsts[at].load(std::memory_order_relaxed),
            from.lasts[at].load(std::memory_order_relaxed),
            from.areas[at].load(std::memory_order_relaxed));
    }

    std::atomic<std::size_t> count{0};
    std::array<std::atomic<std::uintptr_t>, kChunkAreas> lasts{};
    std::array<std::atomic<std::uintptr_t>, kChunkAreas> firsts{};
    std::array<std::atomic<tagHEAP*>, kChunkAreas> areas{};
};

// The chunks in address order, each with the last address of its last area.
struct Directory {
    explicit Directory(std::size_t size)
        : capacity(size),
          lasts(new std::atomic<std::uintptr_t>[size]),
          chunks(new std::atomic<Chunk*>[size]) {}

    std::size_t FirstEndingAtOrAfter(std::uintptr_t address) const {
        const std::size_t length = std::min(count.load(std::memory_order_acquire), capacity);
        return FirstAtOrAfter(length, address, [this](std::size_t i) {
            return lasts[i].load(std::memory_order_acquire);
        });
    }
    void Set(std::size_t at, Chunk* chunk) {
        lasts[at].store(chunk->Last(), std::memory_order_release);
        chunks[at].store(chunk, std::memory_order_release);
    }
    Chunk* ChunkAt(std::size_t at) const { return chunks[at].load(std::memory_order_acquire); }
    // Moves the chunks from `at` on one place up (`up`) or down onto `at`.
    void Shift(std::size_t at, bool up) {
        const std::size_t n = count.load(std::memory_order_relaxed);
        if (up) {
            for (std::size_t i = n; i > at; --i) {
                Set(i, ChunkAt(i - 1));
            }
        } else {
            for (std::size_t i = at; i + 1 < n; ++i) {
                Set(i, ChunkAt(i + 1));
            }
        }
        count.store(up ? n + 1 : n - 1, std::memory_order_release);
    }

    const std::size_t capacity;
    std::atomic<std::size_t> count{0};
    std::unique_ptr<std::atomic<std::uintptr_t>[]> lasts;
    std::unique_ptr<std::atomic<Chunk*>[]> chunks;
};

// A sequence lock: lookups take no lock at all and retry when a
// registration changed the areas meanwhile. No chunk or directory is freed
// while the process runs, since a lookup may still be reading it: an empty
// chunk waits among the spare ones, and a full directory is replaced by one
// twice its size, which keeps at most as many entries again as the current
// one holds.
struct Areas {
    std::mutex writing;
    std::atomic<std::uint64_t> version{0};  // odd while the areas are rewritten
    std::atomic<Directory*> directory{nullptr};
    std::vector<std::unique_ptr<Directory>> directories;
    std::vector<std::unique_ptr<Chunk>> chunks;
    std::vector<Chunk*> spare;  // room for every chunk, so returning one never fails

    // Applies `change` with lookups kept off the areas.
    template <typename Change>
    void Rewrite(Change change) {
        const std::uint64_t before = version.load(std::memory_order_relaxed);
        version.store(before + 1, std::memory_order_relaxed);
        change();
        version.store(before + 2, std::memory_order_release);
    }

    // The directory with room for one more chunk; null when out of memory.
    Directory* Roomy() {
        Directory* current = directory.load(std::memory_order_relaxed);
        const std::size_t count =
            current != nullptr ? current->count.load(std::memory_order_relaxed) : 0;
        if (current != nullptr && count < current->capacity) {
            return current;
        }
        try {
            directories.reserve(directories.size() + 1);
            auto larger =
                std::make_unique<Directory>(current != nullptr ? 2 * current->capacity : 16);
            for (std::size_t i = 0; i < count; ++i) {
                larger->Set(i, current->ChunkAt(i));
            }
            larger->count.store(count, std::memory_order_release);
            directory.store(larger.get(), std::memory_order_release);
            directories.push_back(std::move(larger));
            return directories.back().get();
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }

    // An empty chunk; null when out of memory.
    Chunk* Spare() {
        if (!spare.empty()) {
            return spare.back();
        }
        try {
            chunks.reserve(chunks.size() + 1);
            spare.reserve(chunks.size() + 1);
            chunks.push_back(std::make_unique<Chunk>());
            spare.push_back(chunks.back().get());
            return spare.back();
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

// Moves the upper half of the full chunk at `at` into `fresh`, placed behind it.
void Split(Directory& directory, std::size_t at, Chunk& fresh) {
    Chunk& full = *directory.ChunkAt(at);
    constexpr std::size_t kKept = kChunkAreas / 2;
    for (std::size_t i = kKept; i < kChunkAreas; ++i) {
        fresh.Copy(i - kKept, full, i);
    }
    fresh.count.store(kChunkAreas - kKept, std::memory_order_release);
    full.count.store(kKept, std::memory_order_release);
    directory.Set(at, &full);
    directory.Shift(at + 1, true);
    directory.Set(at + 1, &fresh);
}

void Insert(Chunk& chunk, std::uintptr_t first, std::uintptr_t last, tagHEAP* area) {
    const std::size_t count = chunk.count.load(std::memory_order_relaxed);
    const std::size_t at = chunk.FirstEndingAtOrAfter(last);
    for (std::size_t i = count; i > at; --i) {
        chunk.Copy(i, chunk, i - 1);
    }
    chunk.Set(at, first, last, area);
    chunk.count.store(count + 1, std::memory_order_release);
}

// Forgets `area`; an emptied chunk leaves the directory for the spare ones.
void Remove(Areas& areas, Directory& directory, const tagHEAP* area) {
    const std::uintptr_t last = AddressOf(LastData(area));
    const std::size_t place = directory.FirstEndingAtOrAfter(last);
    if (place >= directory.count.load(std::memory_order_relaxed)) {
        return;
    }
    Chunk& chunk = *directory.ChunkAt(place);
    const std::size_t count = chunk.count.load(std::memory_order_relaxed);
    const std::size_t at = chunk.FirstEndingAtOrAfter(last);
    if (at >= count || chunk.areas[at].load(std::memory_order_relaxed) != area) {
        return;
    }
    for (std::size_t i = at; i + 1 < count; ++i) {
        chunk.Copy(i, chunk, i + 1);
    }
    chunk.count.store(count - 1, std::memory_order_release);
    if (count > 1) {
        directory.Set(place, &chunk);
    } else {
        directory.Shift(place, false);
        areas.spare.push_back(&chunk);
    }
}

}  // namespace

bool RegisterArea(tagHEAP* area) {
    Areas& areas = AllAreas();
    std::lock_guard guard(areas.writing);
    // What a split may need is found before anything changes.
    Directory* directory = areas.Roomy();
    Chunk* fresh = areas.Spare();
    if (directory == nullptr || fresh == nullptr) {
        return false;
    }
    const std::uintptr_t first = AddressOf(FirstData(area));
    const std::uintptr_t last = AddressOf(LastData(area));
    areas.Rewrite([&] {
        const std::size_t count = directory->count.load(std::memory_order_relaxed);
        if (count == 0) {
            Insert(*fresh, first, last, area);
            directory->Set(0, fresh);
            directory->count.store(1, std::memory_order_release);
            areas.spare.pop_back();
            return;
        }
        // The chunk of the first area ending after this one, or the last.
        std::size_t place = std::min(directory->FirstEndingAtOrAfter(last), count - 1);
        if (directory->ChunkAt(place)->count.load(std::memory_order_relaxed) == kChunkAreas) {
            Split(*directory, place, *fresh);
            areas.spare.pop_back();
            place += last > directory->lasts[place].load(std::memory_order_relaxed) ? 1 : 0;
        }
        Chunk& chunk = *directory->ChunkAt(place);
        Insert(chunk, first, last, area);
        directory->Set(place, &chunk);
    });
    return true;
}

// Each area of the heap is found by its place: the areas of other heaps are
// not walked.
void UnregisterHeap(const tagHEAP* heap) {
    Areas& areas = AllAreas();
    std::lock_guard guard(areas.writing);
    Directory* directory = areas.directory.load(std::memory_order_relaxed);
    if (directory == nullptr) {
        return;
    }
    areas.Rewrite([&] {
        for (const tagHEAP* area = heap; area != nullptr; area = area->next) {
            Remove(areas, *directory, area);
        }
    });
}

tagHEAP* AreaHolding(const void* address) {
    const std::uintptr_t position = AddressOf(address);
    const Areas& areas = AllAreas();
    for (;;) {
        const std::uint64_t before = areas.version.load(std::memory_order_acquire);
        const Directory* directory = areas.directory.load(std::memory_order_acquire);
        tagHEAP* found = nullptr;
        if (before % 2 == 0 && directory != nullptr) {
            const std::size_t place = directory->FirstEndingAtOrAfter(position);
            const Chunk* chunk = place < directory->capacity &&
                                         place < directory->count.load(std::memory_order_acquire)
                                     ? directory->ChunkAt(place)
                                     : nullptr;
            const std::size_t at = chunk != nullptr ? chunk->FirstEndingAtOrAfter(position) : 0;
            if (chunk != nullptr && at < kChunkAreas &&
                at < chunk->count.load(std::memory_order_acquire) &&
                chunk->firsts[at].load(std::memory_order_acquire) <= position) {
                found = chunk->areas[at].load(std::memory_order_acquire);
            }
        }
        if (before % 2 == 0 && areas.version.load(std::memory_order_relaxed) == before) {
            return found;
        }
        std::this_thread::yield();
    }
}

}  // namespace ks::heap
