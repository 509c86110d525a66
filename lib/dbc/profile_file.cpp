/*
 * Reads a text file in chunks and splits it into lines that keep their line feeds, giving nullopt
 * instead of partial lines when opening or reading fails.
 */
#include "lib/dbc/profile_file.h"

#include <cstdio>
#include <memory>

#include "lib/base/lineends.h"

namespace ks::profile {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::optional<std::vector<std::string>> ReadProfileLines(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(ks::os::OpenFoldedText(path.c_str()));
    if (!file) {
        return std::nullopt;
    }
    std::vector<std::string> lines;
    std::string line;
    char chunk[4096];
    size_t count;
    while ((count = ks::os::FoldedRead(chunk, 1, sizeof chunk, file.get())) > 0) {
        for (size_t i = 0; i < count; ++i) {
            line += chunk[i];
            if (chunk[i] == '\n') {
                lines.push_back(std::move(line));
                // A moved-from string has unspecified content, so it is emptied before the next
                // line.
                line.clear();
            }
        }
    }
    // A zero count ends the loop both at end of file and on an error; only ferror tells them
    // apart.
    if (std::ferror(file.get())) {
        return std::nullopt;
    }
    if (!line.empty()) {
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace ks::profile
