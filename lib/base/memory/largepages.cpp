// The whole large pages within an area of memory.
#include "lib/base/memory/largepages.h"

namespace ks::os {

PageRange WholePages(std::uintptr_t begin, std::size_t size, std::size_t page_size) noexcept {
    const std::uintptr_t mask = page_size - 1;
    if (size < page_size || begin > UINTPTR_MAX - size || begin > UINTPTR_MAX - mask) {
        return {};
    }
    const std::uintptr_t first = (begin + mask) & ~mask;
    const std::uintptr_t last = (begin + size) & ~mask;
    return first < last ? PageRange{first, last} : PageRange{};
}

}  // namespace ks::os
