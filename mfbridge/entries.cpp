// The module's main entry, KSPWD and KSLOCATEFILE.

#include <algorithm>
#include <array>
#include <cstring>

#include "mfbridge/returncode.h"

namespace {

constexpr std::size_t kNameLength = 100;
constexpr short kTerminatedMarker = -3;

// The located-name item: the last located name, kept between calls.
std::array<char, kNameLength> located_name = [] {
    std::array<char, kNameLength> blanks;
    blanks.fill(' ');
    return blanks;
}();

// GnuCOBOL maps a file name when the handler opens it; locating keeps the
// name as the caller wrote it. Result 0.
int LocateFile(const std::array<char, kNameLength>& name, std::array<char, kNameLength>& located) {
    located = name;
    return 0;
}

}  // namespace

extern "C" KS_EXPORT int KSMF() {
    return ks::GuardEntry(
        ks::mfbridge::return_code, [&] { return ks::mfbridge::return_code; },
        ks::mfbridge::FailWith{ks::mfbridge::return_code});
}

extern "C" KS_EXPORT int KSPWD() {
    return ks::GuardEntry(
        ks::mfbridge::return_code, [&] { return ks::mfbridge::return_code; },
        ks::mfbridge::FailWith{ks::mfbridge::return_code});
}

// `name`: 100 characters; with the marker -3 a terminated string in a buffer
// of at least 100 characters. `marker`: 2-byte binary in the machine's order.
extern "C" KS_EXPORT int KSLOCATEFILE(char* name, const short* marker) {
    return ks::GuardEntry(
        ks::mfbridge::return_code,
        [&] {
            const bool terminated = *marker == kTerminatedMarker;
            std::array<char, kNameLength> user_name;
            std::memcpy(user_name.data(), name, kNameLength);
            if (terminated) {
                const auto end =
                    std::find(user_name.begin(), user_name.begin() + kNameLength - 1, '\0');
                std::fill(end, user_name.end(), ' ');
            }
            ks::mfbridge::SetReturnCode(LocateFile(user_name, located_name));
            const auto cut = std::find(located_name.begin(), located_name.end() - 1, ' ');
            std::memcpy(name, located_name.data(), kNameLength);
            const auto at = static_cast<std::size_t>(cut - located_name.begin());
            if (terminated) {
                name[at] = '\0';
            }
            std::memset(name + at + 1, ' ', kNameLength - at - 1);
            return ks::mfbridge::return_code;
        },
        ks::mfbridge::FailWith{ks::mfbridge::return_code});
}
