#include "lib/base/heap_areas.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <new>
#include <shared_mutex>

#include "lib/base/heap_block.h"

namespace ks::heap {
namespace {

// Areas by the last data address they can hand out; they never overlap.
struct Areas {
    std::shared_mutex lock;
    std::map<std::uintptr_t, tagHEAP*> by_end;
};

// Never destroyed: heaps may be released by other objects' destructors at
// exit, in any order.
Areas& AllAreas() {
    static Areas* areas = new Areas;
    return *areas;
}

std::uintptr_t EndOf(const tagHEAP* area) {
    return reinterpret_cast<std::uintptr_t>(LastData(area));
}

}  // namespace

bool RegisterArea(tagHEAP* area) {
    Areas& areas = AllAreas();
    try {
        std::unique_lock guard(areas.lock);
        areas.by_end.emplace(EndOf(area), area);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void UnregisterArea(const tagHEAP* area) {
    Areas& areas = AllAreas();
    std::unique_lock guard(areas.lock);
    areas.by_end.erase(EndOf(area));
}

tagHEAP* AreaHolding(const void* address) {
    const auto position = reinterpret_cast<std::uintptr_t>(address);
    Areas& areas = AllAreas();
    std::shared_lock guard(areas.lock);
    auto it = areas.by_end.lower_bound(position);
    if (it == areas.by_end.end() ||
        position < reinterpret_cast<std::uintptr_t>(FirstData(it->second))) {
        return nullptr;
    }
    return it->second;
}

}  // namespace ks::heap
