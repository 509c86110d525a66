// Reading a profile file from this machine into its lines.
#include "lib/dbc/config/profile_file.h"

#include <algorithm>

#include "lib/base/text/lineends.h"

namespace ks::profile {

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        // Without a line feed left, find gives npos and the minimum falls on the last character,
        // so the rest becomes the final line: "a\nb" yields "a\n" and "b". The loop condition
        // keeps size() - 1 from wrapping on empty text.
        const size_t end = std::min(text.find('\n'), text.size() - 1) + 1;
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return lines;
}

std::optional<std::vector<std::string>> ReadProfileLines(const std::string& path) {
    std::optional<std::string> text = ks::os::ReadFoldedText(path.c_str());
    if (!text) {
        return std::nullopt;
    }
    return SplitLines(*text);
}

}  // namespace ks::profile
