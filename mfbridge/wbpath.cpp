// GetMfWorkbenchPath: the directory above the one that holds "CHECK.LBR",
// searched in the current directory, then along "COBDIR".

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "lib/base/platform/entryguard.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

constexpr std::string_view kCheckFile = "CHECK.LBR";
#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// The process's own environment (on Windows not the C library's copy,
// which misses what was set after start).
std::string CobolDirectories() {
#ifdef _WIN32
    char value[32768];
    const DWORD length = GetEnvironmentVariableA("COBDIR", value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
#else
    const char* value = std::getenv("COBDIR");
    return value == nullptr ? std::string() : std::string(value);
#endif
}

std::string result;

std::string JoinPath(std::string directory) {
    if (!directory.empty() && directory.back() != '\\' && directory.back() != '/' &&
        directory.back() != ':') {
        directory += kSeparator;
    }
    return directory.append(kCheckFile);
}

bool IsFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The path of "CHECK.LBR" as a search along "COBDIR" finds it, or empty.
std::string FindCheckFile() {
    std::error_code error;
    const std::string current = std::filesystem::current_path(error).string();
    if (!error && IsFile(JoinPath(current))) {
        return JoinPath(current);
    }
    const std::string cobdir = CobolDirectories();
    std::string_view list = cobdir;
    while (!list.empty()) {
        const std::size_t end = std::min(list.find(';'), list.size());
        if (end > 0) {
            const std::string path = JoinPath(std::string(list.substr(0, end)));
            if (IsFile(path)) {
                return path;
            }
        }
        list.remove_prefix(std::min(end + 1, list.size()));
    }
    return {};
}

// The path without its last two components; empty without a second separator.
std::string GrandParent(const std::string& path) {
    const std::size_t file = path.rfind(kSeparator);
    if (file == std::string::npos || file == 0) {
        return {};
    }
    const std::size_t directory = path.rfind(kSeparator, file - 1);
    return directory == std::string::npos ? std::string() : path.substr(0, directory);
}

}  // namespace

extern "C" KS_EXPORT const char* GetMfWorkbenchPath() {
    return ks::GuardEntry("", [] {
        result = GrandParent(FindCheckFile());
        return result.c_str();
    });
}
