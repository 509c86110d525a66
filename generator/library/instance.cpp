// gencore32's module instance: the one its loader set, else the module
// that holds its code.
#include <atomic>

#include "generator/library/help.h"
#include "lib/base/platform/entryguard.h"

namespace ks::library {

namespace {

std::atomic<TLMGENINSTANCE> set_instance{nullptr};

}  // namespace

TLMGENINSTANCE LibraryInstance() {
    const TLMGENINSTANCE instance = set_instance.load();
    return instance != nullptr ? instance : CodeModule();
}

}  // namespace ks::library

extern "C" {

TLMGENINSTANCE TLMGENSetInstance(TLMGENINSTANCE Instance) {
    return ks::GuardEntry(TLMGENINSTANCE{}, [&] {
        ks::library::set_instance.store(Instance);
        return Instance;
    });
}

TLMGENINSTANCE TLMGENGetInstance() {
    return ks::GuardEntry(TLMGENINSTANCE{}, [] { return ks::library::LibraryInstance(); });
}

}  // extern "C"
