// How many source files an import of dropped paths reads: a regular file
// counts one, a directory the regular files below it at any depth, anything
// else nothing. The count sets the range of the import's progress bar. And
// the directories as the browser lists them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ks::defwiz {

std::int64_t CountImportFiles(const std::vector<std::string>& paths);

// `directory` as the directory browser lists it: ending with the platform's
// separator.
std::string AsListedDirectory(std::string directory);

// True when `directory` exists: a local directory, or one of a file server
// whose listing opens. (A local listing that cannot be read opens as an
// empty one, so the listing alone does not tell.)
bool DirectoryExists(const std::string& directory);

// The count as the upper bound of a progress bar, whose range is 16 bits.
std::uint16_t ProgressRange(std::int64_t count);

}  // namespace ks::defwiz
