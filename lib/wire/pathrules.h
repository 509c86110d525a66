// The local path rules of the platform: the separator a join inserts and
// what makes a path absolute. Backslash and slash separate on both.
#pragma once

#include <string_view>

namespace ks::wire {

inline bool IsPathSeparator(char c) {
    return c == '\\' || c == '/';
}
// The separator a join puts between a directory and a file name.
char JoinSeparator();
bool IsAbsoluteLocalPath(std::string_view path);

}  // namespace ks::wire
