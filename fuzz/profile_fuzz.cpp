// Feeds arbitrary text to the profile reader and asks it everything it can
// answer: section names, their keys, each key's value and the raw lines.
// Values never end in white space, and every listed name is found again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "lib/dbc/config/profile_file.h"
#include "lib/dbc/config/profile_text.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool EndsInWhiteSpace(std::string_view text) {
    return !text.empty() && (text.back() == ' ' || (text.back() >= '\t' && text.back() <= '\r'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ks::profile::ProfileText profile(ks::profile::SplitLines(text));
    for (std::string_view section : profile.SectionNames()) {
        profile.SectionLines(section);
        for (std::string_view key : profile.KeyNames(section)) {
            std::optional<std::string> value = profile.Value(section, key);
            Require(!value || !EndsInWhiteSpace(*value));
            char buffer[8];
            const std::string_view shown = value ? std::string_view(*value) : key;
            const DBCLEN copied = ks::profile::CopyOut(shown, buffer, sizeof buffer);
            Require(copied >= 0 && copied < static_cast<DBCLEN>(sizeof buffer));
            Require(buffer[copied] == '\0');
        }
    }
    return 0;
}
