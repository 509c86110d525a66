// Paths read lexically by the rules of a platform: what separates names,
// what makes a path absolute, and whether one path lies below a directory.
// POSIX separates by slash alone and compares names byte for byte; Windows
// separates by either slash, knows drive letters ("C:\x", drive-relative
// "C:x") and UNC roots ("\\server\share"), and compares names without
// regard to the case of ASCII letters.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ks::os {

struct PathRules {
    char separator;               // the separator this platform writes
    std::string_view separators;  // every character that separates names
    bool drive_letters;
    bool fold_case;
};

inline constexpr PathRules kPosixPaths{'/', "/", false, false};
inline constexpr PathRules kWindowsPaths{'\\', "\\/", true, true};

// The rules of the platform this runs on.
const PathRules& LocalPathRules() noexcept;

// Whether `path` starts at a root or a drive instead of being read from a
// current directory: "/x", "\x", "\\server\share", "C:\x", "C:x".
bool IsAbsolutePath(std::string_view path, const PathRules& rules = LocalPathRules());

// The names of `path` below `directory`, joined by the rules' separator,
// when `path` lies strictly below it; both are read lexically: repeated
// and trailing separators count once, "." is dropped and ".." takes back
// the name before it (never a root). No file system is asked, so symbolic
// links are not followed.
std::optional<std::string> PathBelow(std::string_view directory, std::string_view path,
                                     const PathRules& rules = LocalPathRules());

// Whether both name the same file, read as PathBelow reads them.
bool SamePath(std::string_view a, std::string_view b, const PathRules& rules = LocalPathRules());
// A text equal for two paths exactly when SamePath holds for them: made
// once, it serves comparisons with many paths.
std::string PathKey(std::string_view path, const PathRules& rules = LocalPathRules());

}  // namespace ks::os
