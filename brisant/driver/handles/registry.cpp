// The live handles of the process, under one lock.
#include "brisant/driver/handles/registry.h"

#include <mutex>
#include <unordered_map>

namespace ks::driver {

namespace {

struct Entry {
    SQLSMALLINT type;
    int pins = 0;          // calls that hold the record
    bool retired = false;  // freed, kept for the calls that hold it
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<const void*, Entry> handles;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

void RegisterHandle(const void* record, SQLSMALLINT handle_type) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.handles[record] = Entry{handle_type};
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

bool PinHandle(const void* handle, SQLSMALLINT handle_type) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto it = registry.handles.find(handle);
    if (it == registry.handles.end() || it->second.type != handle_type || it->second.retired) {
        return false;
    }
    ++it->second.pins;
    return true;
}

bool UnpinHandle(const void* handle) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto it = registry.handles.find(handle);
    if (it == registry.handles.end()) {
        return false;
    }
    if (--it->second.pins == 0 && it->second.retired) {
        registry.handles.erase(it);
        return true;
    }
    return false;
}

void RetireHandle(const void* handle) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto it = registry.handles.find(handle);
    if (it != registry.handles.end()) {
        it->second.retired = true;
    }
}

}  // namespace ks::driver
