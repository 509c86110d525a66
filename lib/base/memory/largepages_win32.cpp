// Large pages on Windows: not asked for; the heap's areas keep small pages.
#include "lib/base/memory/largepages.h"

namespace ks::os {

// Large pages on Windows need a privilege of the account and memory of their
// own from VirtualAlloc: the heap's areas keep small pages.
void AdviseLargePages(void* memory, std::size_t size) noexcept {
    (void)memory;
    (void)size;
}

}  // namespace ks::os
