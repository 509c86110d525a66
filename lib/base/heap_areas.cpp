#include "lib/base/heap_areas.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <vector>

#include "lib/base/heap_block.h"

namespace ks::heap {
namespace {

// The data addresses an area can hand out.
struct Span {
    std::uintptr_t first;
    std::uintptr_t last;
    tagHEAP* area;
};

// Areas never overlap; sorted by their last address, a binary search over
// one contiguous array finds the one holding an address.
struct Areas {
    std::shared_mutex lock;
    std::vector<Span> spans;

    std::vector<Span>::iterator FirstEndingAtOrAfter(std::uintptr_t address) {
        return std::lower_bound(
            spans.begin(), spans.end(), address,
            [](const Span& span, std::uintptr_t value) { return span.last < value; });
    }
};

// Never destroyed: heaps may be released by other objects' destructors at
// exit, in any order.
Areas& AllAreas() {
    static Areas* areas = new Areas;
    return *areas;
}

std::uintptr_t AddressOf(const char* address) {
    return reinterpret_cast<std::uintptr_t>(address);
}

}  // namespace

bool RegisterArea(tagHEAP* area) {
    Areas& areas = AllAreas();
    try {
        const Span span{AddressOf(FirstData(area)), AddressOf(LastData(area)), area};
        std::unique_lock guard(areas.lock);
        areas.spans.insert(areas.FirstEndingAtOrAfter(span.last), span);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void UnregisterArea(const tagHEAP* area) {
    Areas& areas = AllAreas();
    std::unique_lock guard(areas.lock);
    auto it = areas.FirstEndingAtOrAfter(AddressOf(LastData(area)));
    if (it != areas.spans.end() && it->area == area) {
        areas.spans.erase(it);
    }
}

tagHEAP* AreaHolding(const void* address) {
    const auto position = reinterpret_cast<std::uintptr_t>(address);
    Areas& areas = AllAreas();
    std::shared_lock guard(areas.lock);
    auto it = areas.FirstEndingAtOrAfter(position);
    return it != areas.spans.end() && it->first <= position ? it->area : nullptr;
}

}  // namespace ks::heap
