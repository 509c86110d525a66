// Without Berkeley DB's headers the handler reads every record itself.
#include "mfbridge/duplicateread.h"

namespace ks::mfbridge {

bool ReadNextOfRun(std::uint16_t, unsigned char*, HandlerCall) noexcept {
    return false;
}

void AfterHandler(std::uint16_t, const unsigned char*) noexcept {}

}  // namespace ks::mfbridge
