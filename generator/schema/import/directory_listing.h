// The seam through which the import lists a directory: the names of its
// entries in the order they are walked. The platform's own listing serves
// until the directory browser replaces it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ks::schema {

// The entry names of `directory`, "." and ".." left out; empty when it
// cannot be listed.
using DirectoryLister = std::function<std::vector<std::string>(const std::string& directory)>;

// The platform's listing, sorted by name.
std::vector<std::string> ListDirectoryByName(const std::string& directory);

// The listing the import uses; installs `lister` (none: the platform's)
// and answers the one it replaces.
DirectoryLister InstallDirectoryLister(DirectoryLister lister);
std::vector<std::string> ListDirectory(const std::string& directory);

}  // namespace ks::schema
