// Paths read lexically by a platform's rules: roots, "." and "..", paths below a directory, keys.
#include "lib/base/platform/files/filepath.h"

#include <algorithm>
#include <string>
#include <vector>

#include "lib/base/platform/files/windir.h"

namespace ks::os {
namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char FoldAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsSeparator(char c, const PathRules& rules) {
    return rules.separators.find(c) != std::string_view::npos;
}

// A path taken apart: its root ("", "/", "C:", "C:\", "\\") and its names.
// A UNC root keeps its server and share as its first two names, which ".."
// never takes back.
struct PathParts {
    std::string root;
    std::vector<std::string_view> names;
};

PathParts Split(std::string_view path, const PathRules& rules) {
    PathParts parts;
    std::size_t at = 0;
    if (rules.drive_letters && path.size() >= 2 && path[1] == ':' && IsAsciiLetter(path[0])) {
        parts.root = {FoldAscii(path[0]), ':'};
        at = 2;
    }
    std::size_t separators = 0;
    while (at + separators < path.size() && IsSeparator(path[at + separators], rules)) {
        ++separators;
    }
    if (separators > 0) {
        parts.root += rules.separator;
    }
    const bool unc = rules.drive_letters && parts.root.size() == 1 && separators > 1;
    if (unc) {
        parts.root += rules.separator;
    }
    const std::size_t fixed = unc ? 2 : 0;
    at += separators;
    while (at < path.size()) {
        std::size_t end = at;
        while (end < path.size() && !IsSeparator(path[end], rules)) {
            ++end;
        }
        const std::string_view name = path.substr(at, end - at);
        if (name == ".." && parts.names.size() > fixed && parts.names.back() != "..") {
            parts.names.pop_back();
        } else if (name == ".." && !parts.root.empty() && parts.names.size() <= fixed) {
            // nothing lies above a root
        } else if (!name.empty() && name != ".") {
            parts.names.push_back(name);
        }
        at = end + 1;
    }
    return parts;
}

bool SameName(std::string_view a, std::string_view b, const PathRules& rules) {
    if (!rules.fold_case) {
        return a == b;
    }
    return std::ranges::equal(a, b, [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

// Whether `directory` is `path` or one of the directories above it.
bool Leads(const PathParts& directory, const PathParts& path, const PathRules& rules) {
    return SameName(directory.root, path.root, rules) &&
           directory.names.size() <= path.names.size() &&
           std::equal(directory.names.begin(), directory.names.end(), path.names.begin(),
                      [&rules](std::string_view a, std::string_view b) {
                          return SameName(a, b, rules);
                      });
}

}  // namespace

const PathRules& LocalPathRules() noexcept {
    return PathSeparator() == '\\' ? kWindowsPaths : kPosixPaths;
}

bool IsAbsolutePath(std::string_view path, const PathRules& rules) {
    return !Split(path, rules).root.empty();
}

std::optional<std::string> PathBelow(std::string_view directory, std::string_view path,
                                     const PathRules& rules) {
    const PathParts above = Split(directory, rules);
    const PathParts below = Split(path, rules);
    if (!Leads(above, below, rules) || below.names.size() == above.names.size()) {
        return std::nullopt;
    }
    std::string rest;
    for (std::size_t i = above.names.size(); i < below.names.size(); ++i) {
        if (below.names[i] == "..") {
            return std::nullopt;  // a relative directory's parent
        }
        if (!rest.empty()) {
            rest += rules.separator;
        }
        rest += below.names[i];
    }
    return rest;
}

std::string PathKey(std::string_view path, const PathRules& rules) {
    const PathParts parts = Split(path, rules);
    // Each piece led by its length, so that no two ways of cutting a text
    // into names give one key.
    std::string key;
    auto append = [&key](std::string_view piece) {
        key += std::to_string(piece.size());
        key += ':';
        key += piece;
    };
    append(parts.root);
    for (std::string_view name : parts.names) {
        append(name);
    }
    if (rules.fold_case) {
        std::transform(key.begin(), key.end(), key.begin(), FoldAscii);
    }
    return key;
}

bool SamePath(std::string_view a, std::string_view b, const PathRules& rules) {
    return PathKey(a, rules) == PathKey(b, rules);
}

}  // namespace ks::os
