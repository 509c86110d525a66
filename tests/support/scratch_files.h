// Writing and reading back small files in tests, byte for byte.
#pragma once

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/platform/files/tempfile.h"

namespace ks::test {

// Replaces the file's content; false when it cannot be written.
inline bool WriteFileBytes(const std::string& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return static_cast<bool>(out);
}

// The whole file; empty when it is missing.
inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file's lines in text mode (CR LF and LF both end a line), without
// their line ends.
inline std::vector<std::string> ReadFileLines(const std::string& path) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : ReadFileBytes(path)) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// A file written once with `content` that stays, under the same path, until
// the process ends: for what the process keeps by file name for good (code
// tables), so that a repeated test finds what it loaded before instead of
// using up the process's budget.
inline const std::string& ProcessScratchFile(const std::string& name, std::string_view content) {
    static const ks::os::ScopedTempDirectory dir("ksscratch");
    static std::map<std::string, std::string> paths;
    auto [it, added] = paths.try_emplace(name, dir.File(name));
    if (added) {
        WriteFileBytes(it->second, content);
    }
    return it->second;
}

}  // namespace ks::test
