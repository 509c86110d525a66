// The live handles of the process, under one lock.
#include "brisant/driver/handles/registry.h"

#include <mutex>
#include <unordered_map>

namespace ks::driver {

namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<const void*, SQLSMALLINT> handles;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

void RegisterHandle(const void* record, SQLSMALLINT handle_type) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.handles[record] = handle_type;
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
    return it != registry.handles.end() && it->second == handle_type;
}

}  // namespace ks::driver
