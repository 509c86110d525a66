// Without Berkeley DB's headers the handler reads every record itself.
#include "mfbridge/reads/treewalk.h"

namespace ks::mfbridge {

// False leaves the status and record area untouched, so the read falls to the handler.
bool ReadByWalk(std::uint16_t, unsigned char*) noexcept {
    return false;
}

void AfterHandler(std::uint16_t, const unsigned char*) noexcept {}

bool ReadKeysOnly(const unsigned char*, std::uint32_t) noexcept {
    return false;
}

bool ReadPassingByWalk(unsigned char*, const unsigned char*, std::size_t, std::uint64_t&,
                       void (*)(unsigned char*), bool& run_ended) noexcept {
    // Written even on refusal, so a caller's uninitialised flag is never left indeterminate;
    // `passed` stays as given.
    run_ended = false;
    return false;
}

// Refuses before `read_on` is called even once.
bool ReadNextRunByWalk(unsigned char*, bool (*)(void*, unsigned char*), void*) noexcept {
    return false;
}

}  // namespace ks::mfbridge
