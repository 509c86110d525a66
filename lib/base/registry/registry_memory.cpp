// The in-memory store for tests: both hives' trees under one lock.
#include "lib/base/registry/registry_memory.h"

namespace ks::reg {

Result MemoryStore::Read(Hive hive, const Reader& reader) {
    std::lock_guard guard(lock_);
    return reader(Root(hive));
}

Result MemoryStore::Modify(Hive hive, const Changer& changer) {
    std::lock_guard guard(lock_);
    bool changed = false;
    return changer(Root(hive), changed);
}

}  // namespace ks::reg
