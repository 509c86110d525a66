// Reading a profile file through the library's file access.
//
// A profile is always read from this machine: while a thread reads one,
// every path counts as local to the server-section answers
// (remote/conffile/confsections.h), which the file access asks before it
// opens a path on a file server. So reading a profile never reaches the
// transport, and deciding whether a path is remote (which reads
// "kestrum.ini") never recurses into itself.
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

// Marks the calling thread as reading a profile for the life of the object.
class LocalReadScope {
  public:
    LocalReadScope();
    ~LocalReadScope();
    LocalReadScope(const LocalReadScope&) = delete;
    LocalReadScope& operator=(const LocalReadScope&) = delete;
};

// True while the calling thread reads a profile.
bool ReadingProfile();

}  // namespace ks::profile
