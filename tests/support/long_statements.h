// Pieces of long statements for tests that send the engine huge input:
// a piece repeated with a separator, and the list 1,2,...,n.
#pragma once

#include <cstddef>
#include <string>

namespace ks::test {

inline std::string Repeated(const std::string& piece, int count,
                            const std::string& separator = "") {
    std::string text;
    text.reserve((piece.size() + separator.size()) * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        text += (i > 0 ? separator : "") + piece;
    }
    return text;
}

inline std::string Numbers(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        text += (i > 1 ? "," : "") + std::to_string(i);
    }
    return text;
}

}  // namespace ks::test
