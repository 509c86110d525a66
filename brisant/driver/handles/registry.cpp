// The live handles of the process, under one lock.
#include "brisant/driver/handles/registry.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace ks::driver {

// One handle given out. Its pins count one for the handle itself, given up
// when it is retired, and one for each call holding it.
class HandleEntry {
  public:
    HandleEntry(const void* record, SQLSMALLINT handle_type) : key(record), type(handle_type) {}
    const void* const key;
    const SQLSMALLINT type;
    std::atomic<int> pins{1};
    bool retired = false;  // freed, kept for the calls that hold it
};

namespace {

struct Registry {
    std::mutex mutex;
    // Entries stay where they are made until erased.
    std::unordered_map<const void*, HandleEntry> handles;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

void RegisterHandle(const void* record, SQLSMALLINT handle_type) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.handles.erase(record);
    registry.handles.try_emplace(record, record, handle_type);
}

void UnregisterHandle(const void* record) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.handles.erase(record);
}

bool IsLiveHandle(const void* handle, SQLSMALLINT handle_type) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto it = registry.handles.find(handle);
    return it != registry.handles.end() && it->second.type == handle_type && !it->second.retired;
}

HandleEntry* PinHandle(const void* handle, SQLSMALLINT handle_type) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto it = registry.handles.find(handle);
    if (it == registry.handles.end() || it->second.type != handle_type || it->second.retired) {
        return nullptr;
    }
    it->second.pins.fetch_add(1, std::memory_order_relaxed);
    return &it->second;
}

bool UnpinHandle(HandleEntry* pin) {
    if (pin->pins.fetch_sub(1, std::memory_order_acq_rel) != 1) {
        return false;
    }
    // The handle's own pin went when it was retired: this was the last.
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.handles.erase(pin->key);
    return true;
}

void RetireHandle(const void* handle) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto it = registry.handles.find(handle);
    if (it != registry.handles.end() && !it->second.retired) {
        it->second.retired = true;
        // The retiring call holds a pin: this is never the last.
        it->second.pins.fetch_sub(1, std::memory_order_acq_rel);
    }
}

}  // namespace ks::driver
