// Without Berkeley DB's headers the trees are never read: nothing is known of them.
#include "mfbridge/reads/wholefilecheck.h"

namespace ks::mfbridge {

std::optional<unsigned char> WholeFileDamage(const unsigned char*) noexcept {
    return std::nullopt;
}

}  // namespace ks::mfbridge
