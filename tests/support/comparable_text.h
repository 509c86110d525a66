// Diagnostics of the same call in two places made comparable: the file
// names in them differ by their directories.
#pragma once

#include <algorithm>
#include <string>

namespace ks::test {

// Each word of `message` keeps what follows its last slash.
inline std::string WithoutDirectories(const std::string& message) {
    std::string out;
    std::size_t start = 0;
    while (start <= message.size()) {
        const std::size_t end = std::min(message.find(' ', start), message.size());
        const std::string word = message.substr(start, end - start);
        const std::size_t slash = word.find_last_of("/\\");
        out += (start > 0 ? " " : "") + (slash == std::string::npos ? word : word.substr(slash + 1));
        start = end + 1;
    }
    return out;
}

}  // namespace ks::test
