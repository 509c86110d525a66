// Random sequences of allocations, releases and reallocation-like moves,
// checked step by step against a model of the live blocks: every block is
// aligned, overlaps no other, keeps its contents, and the heap's own records
// stay consistent; destroying the heap takes every block with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <vector>

#include "lib/base/memory/heap.h"
#include "lib/base/memory/heap_check.h"

namespace {

using ks::heap::kHeapAlignment;

struct Live {
    std::size_t size;
    unsigned char stamp;
};

class Model {
  public:
    Model(KSSIZE_T area_size, std::uint32_t seed) : heap_(ks_hpcreate(area_size)), random_(seed) {}
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;
    ~Model() { ks_hpdestroy(heap_); }

    // One random step; a failure message, or empty.
    std::string Step() {
        const auto action = static_cast<unsigned>(random_() % 10);
        if (action < 4 || live_.empty()) {
            return Allocate(RandomSize()) != nullptr ? "" : "allocation failed";
        }
        auto it = std::next(live_.begin(), static_cast<std::ptrdiff_t>(random_() % live_.size()));
        if (action < 7) {
            return Release(it);
        }
        if (action < 9) {
            return Move(it);
        }
        // A release of an address given back before, unless it has been
        // handed out again since.
        if (released_.empty()) {
            return "";
        }
        unsigned char* again = released_[random_() % released_.size()];
        if (live_.contains(again)) {
            return "";
        }
        return ks_hpfree(again) == 0 ? "" : "a released block was released again";
    }

    std::string Consistency() const {
        std::string fault = ks::heap::CheckHeap(heap_);
        for (const auto& [block, live] : live_) {
            if (fault.empty() && !Intact(block, live)) {
                fault = "a live block lost its contents";
            }
        }
        return fault;
    }

    // Destroys the heap: afterwards no address it handed out is known to any
    // heap, so every area went with it.
    std::string DestroyAll() {
        std::vector<unsigned char*> blocks = released_;
        for (const auto& entry : live_) {
            blocks.push_back(entry.first);
        }
        ks_hpdestroy(heap_);
        heap_ = nullptr;
        for (unsigned char* block : blocks) {
            if (ks_hpfree(block) != 0) {
                return "a block outlived its heap";
            }
        }
        return "";
    }

  private:
    std::size_t RandomSize() {
        switch (random_() % 8) {
            case 0:
                return random_() % 4;
            case 1:
                return 900 + random_() % 300;  // near a 1024-byte area
            case 2:
                return 2000 + random_() % 6000;  // an area of its own
            default:
                return random_() % 160;
        }
    }

    unsigned char* Allocate(std::size_t size) {
        auto* block = static_cast<unsigned char*>(ks_hpalloc(heap_, size));
        if (block == nullptr || reinterpret_cast<std::uintptr_t>(block) % kHeapAlignment != 0) {
            return nullptr;
        }
        auto next = live_.lower_bound(block);
        if (next != live_.end() && next->first < block + std::max<std::size_t>(size, 1)) {
            return nullptr;
        }
        if (next != live_.begin()) {
            auto previous = std::prev(next);
            if (previous->first + std::max<std::size_t>(previous->second.size, 1) > block) {
                return nullptr;
            }
        }
        const Live live{size, static_cast<unsigned char>(random_())};
        std::memset(block, live.stamp, size);
        live_.emplace(block, live);
        return block;
    }

    static bool Intact(const unsigned char* block, const Live& live) {
        return std::all_of(block, block + live.size,
                           [&live](unsigned char byte) { return byte == live.stamp; });
    }

    std::string Release(std::map<unsigned char*, Live>::iterator it) {
        if (!Intact(it->first, it->second)) {
            return "a live block lost its contents";
        }
        if (ks_hpfree(it->first) != -1) {
            return "a live block was not released";
        }
        released_.push_back(it->first);
        live_.erase(it);
        return "";
    }

    // Like a reallocation: a new block, the old contents copied, the old
    // block released.
    std::string Move(std::map<unsigned char*, Live>::iterator it) {
        const Live old = it->second;
        unsigned char* source = it->first;
        unsigned char* target = Allocate(RandomSize());
        if (target == nullptr) {
            return "allocation failed or overlaps";
        }
        Live& moved = live_.at(target);
        const std::size_t kept = std::min(old.size, moved.size);
        std::memcpy(target, source, kept);
        std::memset(target + kept, old.stamp, moved.size - kept);
        moved.stamp = old.stamp;
        return Release(live_.find(source));
    }

    KSHEAP heap_;
    std::mt19937 random_;
    std::map<unsigned char*, Live> live_;
    std::vector<unsigned char*> released_;
};

TEST(HeapModel, RandomSequencesMatchTheModel) {
    constexpr int kSequences = 2000;
    constexpr int kSteps = 60;
    const KSSIZE_T area_sizes[] = {0, 64, 1024, 4096};
    for (int sequence = 0; sequence < kSequences; ++sequence) {
        const KSSIZE_T area_size = area_sizes[sequence % std::size(area_sizes)];
        Model model(area_size, static_cast<std::uint32_t>(sequence));
        for (int step = 0; step < kSteps; ++step) {
            std::string fault = model.Step();
            if (fault.empty()) {
                fault = model.Consistency();
            }
            ASSERT_EQ(fault, "") << "sequence " << sequence << " step " << step;
        }
        ASSERT_EQ(model.DestroyAll(), "") << "sequence " << sequence;
    }
}

}  // namespace
