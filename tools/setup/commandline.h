// DSSETUP's command line: definition options "-D name=value" (or "/D", the
// letter in either case), names and values plain or quoted.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks::setup {

struct Definition {
    std::string name;
    std::string value;
};

inline constexpr std::size_t kMaxDefinitions = 20;
inline constexpr std::size_t kMaxNameLength = 49;
inline constexpr std::size_t kMaxValueLength = 511;

struct CommandLine {
    std::vector<Definition> definitions;
    std::string error;  // empty when the line was read
};

// Options are separated by blanks. After "-D" and optional blanks a name
// follows, quoted with " or ' (a doubled quote stands for one; what follows
// up to the "=" is skipped) or plain up to the "=" (blanks before it belong
// to the name); then "=", optional blanks and the value, quoted the same way
// or plain up to the next blank. Anything else, a missing name, "=" or value,
// a name or value longer than its limit and a 21st definition are errors.
CommandLine ParseCommandLine(std::string_view line);

}  // namespace ks::setup
