#include "lib/dbc/profilefile.h"

#include <cstdio>
#include <memory>

namespace ks::profile {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Text mode the same way on every platform: CR LF and LF both end a line.
void AppendLineEnd(std::string& line) {
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    line += '\n';
}

}  // namespace

std::optional<std::vector<std::string>> ReadProfileLines(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return std::nullopt;
    }
    std::vector<std::string> lines;
    std::string line;
    char chunk[4096];
    size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        for (size_t i = 0; i < count; ++i) {
            if (chunk[i] == '\n') {
                AppendLineEnd(line);
                lines.push_back(std::move(line));
                line.clear();
            } else {
                line += chunk[i];
            }
        }
    }
    if (std::ferror(file.get())) {
        return std::nullopt;
    }
    if (!line.empty()) {
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace ks::profile
