/*
 * Loads a profile as lines: the file is read whole through the stream layer, then split. A
 * per-thread counter, raised for the length of the read, lets other code ask whether this thread
 * is reading a profile.
 */
#include "lib/dbc/profilefile.h"

#include <algorithm>
#include <cstdio>

#include "lib/remote/ksstdio.h"

namespace ks::profile {

namespace {

thread_local int reading_depth = 0;

}  // namespace

LocalReadScope::LocalReadScope() {
    // A counter rather than a flag, so the end of an inner scope leaves an outer one in force.
    ++reading_depth;
}

LocalReadScope::~LocalReadScope() {
    --reading_depth;
}

bool ReadingProfile() {
    return reading_depth > 0;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        // Without a line feed, find gives npos and the minimum picks the last character. "a\nb"
        // yields ends 2 and 1, so "a\n" and "b".
        const size_t end = std::min(text.find('\n'), text.size() - 1) + 1;
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return lines;
}

std::optional<std::vector<std::string>> ReadProfileLines(const std::string& path) {
    LocalReadScope local;
    ks::stdio::ScopedStream stream(ks_fopen_s(path.c_str(), "r"));
    if (!stream) {
        return std::nullopt;
    }
    std::optional<std::string> text = ks::stdio::ReadRest(stream.get());
    if (!text) {
        return std::nullopt;
    }
    return SplitLines(*text);
}

}  // namespace ks::profile
