// Prints the cost of the heap's allocation paths in nanoseconds per
// operation: many small blocks over a long chain of small areas, release and
// reallocation churn, and a balanced tree whose nodes fill a heap of its own.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "lib/base/heap.h"
#include "lib/base/tree.h"

namespace {

constexpr KSSIZE_T kSmallAreaSize = 16120;

class Stopwatch {
  public:
    double NanosecondsPer(std::size_t operations) const {
        std::chrono::duration<double, std::nano> elapsed =
            std::chrono::steady_clock::now() - start_;
        return elapsed.count() / static_cast<double>(operations);
    }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

void Report(const char* what, std::size_t operations, double ns) {
    std::printf("%-52s %9zu ops %10.1f ns/op\n", what, operations, ns);
}

// For comparison, the same work in a heap of one area large enough for all.
constexpr KSSIZE_T kLargeAreaSize = KSSIZE_T{96} << 20;

void SmallBlocks(KSSIZE_T area_size, const char* what) {
    constexpr std::size_t kCount = 1000000;
    KSHEAP heap = ks_hpcreate(area_size);
    Stopwatch watch;
    for (std::size_t i = 0; i < kCount; ++i) {
        if (ks_hpalloc(heap, 48) == nullptr) {
            std::fprintf(stderr, "allocation failed\n");
            break;
        }
    }
    Report(what, kCount, watch.NanosecondsPer(kCount));
    ks_hpdestroy(heap);
}

// A large live population with random releases and reallocations of mixed
// sizes, the occasional one larger than an area.
void AllocFreeChurn() {
    constexpr std::size_t kLive = 100000;
    constexpr std::size_t kSteps = 50000;
    KSHEAP heap = ks_hpcreate(kSmallAreaSize);
    std::mt19937 random(7);
    std::vector<void*> live(kLive);
    for (void*& block : live) {
        block = ks_hpalloc(heap, 16 + random() % 112);
    }
    Stopwatch watch;
    for (std::size_t step = 0; step < kSteps; ++step) {
        void*& slot = live[random() % kLive];
        ks_hpfree(slot);
        const std::size_t size =
            random() % 1000 == 0 ? 20000 + random() % 4000 : 16 + random() % 112;
        slot = ks_hpalloc(heap, size);
    }
    Report("free + alloc churn, 100000 live blocks", kSteps, watch.NanosecondsPer(kSteps));
    ks_hpdestroy(heap);
}

int CompareNumbers(void*, void* element, void* node_element) {
    const auto a = reinterpret_cast<std::uintptr_t>(element);
    const auto b = reinterpret_cast<std::uintptr_t>(node_element);
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The tree's own heap when `heap` is null.
void TreeInserts(KSHEAP heap, const char* what) {
    constexpr std::size_t kCount = 400000;
    KSTREE tree = ks_trcreate(heap, 0, nullptr, CompareNumbers);
    std::mt19937_64 random(11);
    Stopwatch watch;
    for (std::size_t i = 0; i < kCount; ++i) {
        // Odd keys: never null, and never equal to one another by chance.
        const std::uintptr_t key = (random() << 1) | 1;
        ks_trinsert(tree, reinterpret_cast<void*>(key));
    }
    Report(what, kCount, watch.NanosecondsPer(kCount));
    ks_trdestroy(tree);
    ks_hpdestroy(heap);
}

}  // namespace

int main() {
    SmallBlocks(kSmallAreaSize, "alloc 48 bytes, 16120-byte areas");
    SmallBlocks(kLargeAreaSize, "alloc 48 bytes, one 96 MiB area");
    AllocFreeChurn();
    TreeInserts(nullptr, "tree insert, tree's own heap (16120-byte areas)");
    TreeInserts(ks_hpcreate(kLargeAreaSize), "tree insert, heap of one 96 MiB area");
    return 0;
}
