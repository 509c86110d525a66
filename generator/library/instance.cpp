// gencore32's module instance: the one its loader set, else the module
// that holds its code.
#include <atomic>

#include "generator/library/help.h"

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
    ks::library::set_instance.store(Instance);
    return Instance;
}

TLMGENINSTANCE TLMGENGetInstance() { return ks::library::LibraryInstance(); }

}  // extern "C"
