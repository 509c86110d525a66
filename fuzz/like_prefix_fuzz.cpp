// Feeds arbitrary patterns and texts to LIKE and to the literal prefix the
// planner reads by key. The first byte picks the escape (0: none) and the
// second where the pattern ends; the rest is the pattern and then the text.
// Aborts when a text the pattern matches does not begin with a variant of
// each character of the prefix, or on any memory error or undefined
// behaviour.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "lib/dbc/strings/likematch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::optional<char> escape =
        data[0] != 0 ? std::optional<char>(static_cast<char>(data[0])) : std::nullopt;
    const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::size_t split = rest.empty() ? 0 : data[1] % (rest.size() + 1);
    const std::string_view pattern = rest.substr(0, split);
    const std::string_view text = rest.substr(split);
    const std::string prefix = ks::dbc::LikeLiteralPrefix(pattern, escape);
    if (prefix.size() > pattern.size()) {
        std::abort();
    }
    if (!ks::dbc::LikeMatches(text, pattern, escape, true)) {
        return 0;
    }
    if (text.size() < prefix.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (ks::dbc::LikeCharacterVariants(prefix[i], true).find(text[i]) == std::string::npos) {
            std::abort();
        }
    }
    return 0;
}
