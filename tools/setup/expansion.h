// The expansions of the values DSSETUP reads from its step file: a value
// that starts with "%" names a command-line definition, one that starts with
// "$" an environment variable; directory values end in a separator.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/setup/commandline.h"

namespace ks::setup {

using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// First the % rule: when the rest of the value after a leading "%" equals a
// definition's name (case ignored; the first in command-line order counts),
// the whole value becomes that definition's value. Then the $ rule: the
// characters after a leading "$" up to the first blank, "\" or "/" (at most
// 125) name an environment variable; when it is set, the whole value becomes
// its value, what followed the name dropped. Anything else stays.
std::string ExpandValue(std::string_view value, const std::vector<Definition>& definitions,
                        const EnvironmentLookup& environment);

// A directory value: cut at its first ";" and ended with the platform's
// separator ("\" or "/" on Windows, "/" elsewhere) when it has none.
std::string DirectoryValue(std::string_view value);

}  // namespace ks::setup
