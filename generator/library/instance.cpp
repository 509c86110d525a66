// gencore32's module instance: the one its loader set, else the module
// that holds its code; and the library's entry, which sets it.
#include <atomic>

#include "generator/library/help.h"
#include "lib/base/entryguard.h"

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

int LibMain(TLMGENINSTANCE Instance, unsigned long Reason, void* /*Reserved*/) {
    constexpr unsigned long kProcessAttach = 1;
    if (Reason == kProcessAttach) {
        TLMGENSetInstance(Instance);
    }
    return 1;
}

}  // extern "C"
