// Prints the cost of the heap's allocation paths in nanoseconds per
// operation, each beside malloc/free doing the same work in the same run:
// many small blocks over a long chain of small areas or in one large area,
// destroying a heap against freeing each block, release and reallocation
// churn with few and with many live blocks, and a balanced tree whose nodes
// fill a heap against a std::set whose nodes come from malloc, for random
// and for ascending keys.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include "lib/base/memory/heap.h"
#include "lib/base/containers/tree.h"

namespace {

constexpr KSSIZE_T kSmallAreaSize = 16120;
// The same work in a heap of one area large enough for all of it.
constexpr KSSIZE_T kLargeAreaSize = KSSIZE_T{96} << 20;

// One way of allocating and releasing blocks: a heap, or malloc/free.
struct Allocator {
    KSHEAP heap = nullptr;  // null: malloc/free

    void* Alloc(std::size_t size) const {
        return heap != nullptr ? ks_hpalloc(heap, size) : std::malloc(size);
    }
    void Free(void* block) const {
        if (heap != nullptr) {
            ks_hpfree(block);
        } else {
            std::free(block);
        }
    }
};

// Nanoseconds per operation of `work`, which returns how many it did.
double Measure(const std::function<std::size_t()>& work) {
    const auto start = std::chrono::steady_clock::now();
    const std::size_t operations = work();
    const std::chrono::duration<double, std::nano> elapsed =
        std::chrono::steady_clock::now() - start;
    return elapsed.count() / static_cast<double>(operations);
}

void Report(const char* what, double heap_ns, double peer_ns) {
    std::printf("%-46s %10.1f %10.1f %7.2fx\n", what, heap_ns, peer_ns, heap_ns / peer_ns);
}

// Figures of one run: one per line of the report.
using Figures = std::vector<double>;

// Runs the heap's and the peer's work by turns, a few times each, and
// reports the best run of each: the machine may be busy with other work.
void Compare(const std::vector<const char*>& lines, const std::function<Figures()>& heap_run,
             const std::function<Figures()>& peer_run) {
    constexpr int kRounds = 5;
    Figures heap_best;
    Figures peer_best;
    auto keep_best = [](Figures& best, const Figures& run) {
        best.resize(run.size(), run.front() * 1e9);
        for (std::size_t i = 0; i < run.size(); ++i) {
            best[i] = std::min(best[i], run[i]);
        }
    };
    for (int round = 0; round < kRounds; ++round) {
        keep_best(heap_best, heap_run());
        keep_best(peer_best, peer_run());
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Report(lines[i], heap_best[i], peer_best[i]);
    }
}

void Check(const void* block) {
    if (block == nullptr) {
        std::fprintf(stderr, "allocation failed\n");
        std::exit(1);
    }
}

constexpr std::size_t kSmallCount = 1000000;

// Allocates many 48-byte blocks, then releases them all: the heap by
// destroying itself, malloc by freeing each block.
Figures SmallBlocks(KSSIZE_T area_size) {
    KSHEAP heap = area_size != 0 ? ks_hpcreate(area_size) : nullptr;
    const Allocator allocator{heap};
    std::vector<void*> blocks(kSmallCount);
    const double alloc_ns = Measure([&] {
        for (void*& block : blocks) {
            block = allocator.Alloc(48);
            Check(block);
        }
        return blocks.size();
    });
    const double release_ns = Measure([&] {
        if (heap != nullptr) {
            ks_hpdestroy(heap);
        } else {
            for (void* block : blocks) {
                std::free(block);
            }
        }
        return blocks.size();
    });
    return {alloc_ns, release_ns};
}

void CompareSmallBlocks(KSSIZE_T area_size, const char* what) {
    Compare(
        {what, "release all: destroy / free each"}, [&] { return SmallBlocks(area_size); },
        [] { return SmallBlocks(0); });
}

// A live population of `live` blocks of mixed sizes; each step releases a
// random one and allocates a new one in its place, the occasional one larger
// than an area.
Figures Churn(bool in_heap, std::size_t live_count) {
    constexpr std::size_t kSteps = 200000;
    KSHEAP heap = in_heap ? ks_hpcreate(kSmallAreaSize) : nullptr;
    const Allocator allocator{heap};
    std::mt19937 random(7);
    std::vector<void*> live(live_count);
    for (void*& block : live) {
        block = allocator.Alloc(16 + random() % 112);
        Check(block);
    }
    const double ns = Measure([&] {
        for (std::size_t step = 0; step < kSteps; ++step) {
            void*& slot = live[random() % live_count];
            allocator.Free(slot);
            const std::size_t size =
                random() % 1000 == 0 ? 20000 + random() % 4000 : 16 + random() % 112;
            slot = allocator.Alloc(size);
            Check(slot);
        }
        return kSteps;
    });
    for (void* block : live) {
        allocator.Free(block);
    }
    ks_hpdestroy(heap);
    return {ns};
}

void CompareChurn(std::size_t live_count, const char* what) {
    Compare(
        {what}, [&] { return Churn(true, live_count); }, [&] { return Churn(false, live_count); });
}

int CompareNumbers(void*, void* element, void* node_element) {
    const auto a = reinterpret_cast<std::uintptr_t>(element);
    const auto b = reinterpret_cast<std::uintptr_t>(node_element);
    return a < b ? -1 : (a > b ? 1 : 0);
}

constexpr std::size_t kTreeCount = 400000;

// Odd keys: never null, and never equal to one another by chance; random,
// or ascending as sorted loads and work files bring them.
std::vector<std::uintptr_t> TreeKeys(bool ascending) {
    std::mt19937_64 random(11);
    std::vector<std::uintptr_t> keys(kTreeCount);
    for (auto& key : keys) {
        key = (random() << 1) | 1;
    }
    if (ascending) {
        std::sort(keys.begin(), keys.end());
    }
    return keys;
}

// The tree's own heap when `area_size` is 0.
Figures TreeInserts(const std::vector<std::uintptr_t>& keys, KSSIZE_T area_size) {
    KSHEAP heap = area_size != 0 ? ks_hpcreate(area_size) : nullptr;
    KSTREE tree = ks_trcreate(heap, 0, nullptr, CompareNumbers);
    const double ns = Measure([&] {
        for (std::uintptr_t key : keys) {
            ks_trinsert(tree, reinterpret_cast<void*>(key));
        }
        return keys.size();
    });
    ks_trdestroy(tree);
    ks_hpdestroy(heap);
    return {ns};
}

Figures SetInserts(const std::vector<std::uintptr_t>& keys) {
    std::set<std::uintptr_t> peer;
    return {Measure([&] {
        for (std::uintptr_t key : keys) {
            peer.insert(key);
        }
        return keys.size();
    })};
}

void CompareTree(bool ascending, KSSIZE_T area_size, const char* what) {
    const std::vector<std::uintptr_t> keys = TreeKeys(ascending);
    Compare(
        {what}, [&] { return TreeInserts(keys, area_size); }, [&] { return SetInserts(keys); });
}

}  // namespace

int main() {
    std::printf("%-46s %10s %10s %8s\n", "ns/op, best of 5", "heap", "malloc", "ratio");
    CompareSmallBlocks(kSmallAreaSize, "alloc 48 bytes, 16120-byte areas");
    CompareSmallBlocks(kLargeAreaSize, "alloc 48 bytes, one 96 MiB area");
    CompareChurn(1000, "free + alloc churn, 1000 live blocks");
    CompareChurn(100000, "free + alloc churn, 100000 live blocks");
    CompareTree(false, 0, "tree insert, own heap / std::set");
    CompareTree(false, kLargeAreaSize, "tree insert, 96 MiB heap / std::set");
    CompareTree(true, 0, "tree insert ascending, own heap / std::set");
    return 0;
}
