// gencore32's entry: its module instance set at process attach. Only the
// shared library holds it (programs that link the library's objects have
// entries of their own).
#include "generator/library/tlmgen.h"
#include "lib/base/platform/entryguard.h"

extern "C" int LibMain(void* Instance, unsigned long Reason, void* /*Reserved*/) {
    return ks::GuardEntry(0, [&] {
        constexpr unsigned long kProcessAttach = 1;
        if (Reason == kProcessAttach) {
            TLMGENSetInstance(static_cast<TLMGENINSTANCE>(Instance));
        }
        return 1;
    });
}
