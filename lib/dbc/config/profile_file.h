// Reading a profile file. Profiles ("kestrum.ini" among them) are always
// read from this machine, never through a file server: deciding whether a
// path lies on a server reads "kestrum.ini" itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks::profile {

// The lines of a text, each with its line end (the last may have none).
std::vector<std::string> SplitLines(std::string_view text);

// The lines of the file, whole whatever their length, each with its line
// end as read in text mode (a carriage return before a line feed is
// dropped); nullopt when the file cannot be opened or reading fails.
std::optional<std::vector<std::string>> ReadProfileLines(const std::string& path);

}  // namespace ks::profile
