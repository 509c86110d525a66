// How many source files an import of dropped paths reads: a regular file
// counts one, a directory the regular files below it at any depth, anything
// else nothing. The count sets the range of the import's progress bar.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ks::defwiz {

std::int64_t CountImportFiles(const std::vector<std::string>& paths);

// The count as the upper bound of a progress bar, whose range is 16 bits.
std::uint16_t ProgressRange(std::int64_t count);

}  // namespace ks::defwiz
