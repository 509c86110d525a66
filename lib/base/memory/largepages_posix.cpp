// Large pages on POSIX: madvise(MADV_HUGEPAGE) over the area's whole 2 MiB pages.
#include <sys/mman.h>

#include "lib/base/memory/largepages.h"

namespace ks::os {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

}  // namespace

// Linux gives large pages to areas that ask when its setting is "madvise";
// elsewhere the advice is refused or ignored, and the area keeps small pages.
void AdviseLargePages(void* memory, std::size_t size) noexcept {
#ifdef MADV_HUGEPAGE
    const PageRange pages = WholePages(reinterpret_cast<std::uintptr_t>(memory), size, kLargePage);
    if (pages.first != pages.last) {
        ::madvise(reinterpret_cast<void*>(pages.first), pages.last - pages.first, MADV_HUGEPAGE);
    }
#else
    (void)memory;
    (void)size;
#endif
}

}  // namespace ks::os
