// Reading a profile file: always a file of this machine, never one on a file
// server, so that deciding whether a path is remote (which reads
// "kestrum.ini") never leads back into the transport.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ks::profile {

// The lines of the file, whole whatever their length, each with its line
// end as read in text mode (a carriage return before a line feed is
// dropped); nullopt when the file cannot be opened or reading fails.
std::optional<std::vector<std::string>> ReadProfileLines(const std::string& path);

}  // namespace ks::profile
