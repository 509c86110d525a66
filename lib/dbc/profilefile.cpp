#include "lib/dbc/profilefile.h"

#include <cstdio>

#include "lib/remote/ksstdio.h"

namespace ks::profile {

namespace {

thread_local int reading_depth = 0;

}  // namespace

LocalReadScope::LocalReadScope() {
    ++reading_depth;
}

LocalReadScope::~LocalReadScope() {
    --reading_depth;
}

bool ReadingProfile() {
    return reading_depth > 0;
}

std::optional<std::vector<std::string>> ReadProfileLines(const std::string& path) {
    LocalReadScope local;
    ks::stdio::ScopedStream stream(ks_fopen_s(path.c_str(), "r"));
    if (!stream) {
        return std::nullopt;
    }
    std::vector<std::string> lines;
    std::string line;
    char chunk[4096];
    size_t count;
    while ((count = ks_fread_s(chunk, 1, sizeof chunk, stream.get())) > 0) {
        for (size_t i = 0; i < count; ++i) {
            line += chunk[i];
            if (chunk[i] == '\n') {
                lines.push_back(std::move(line));
                line.clear();
            }
        }
    }
    if (ks_ferror_s(stream.get())) {
        return std::nullopt;
    }
    if (!line.empty()) {
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace ks::profile
