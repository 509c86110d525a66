// Catalog function arguments that are search patterns: a name passed there
// must have its `_` and `%` escaped, or table A_B also matches AXB.
#pragma once

#include <string>
#include <string_view>

#include "generator/client/dbsclient.h"

namespace ks::client {

// The driver's search-pattern escape character of a local connection;
// empty when the driver names none, the connection is remote or the
// question fails.
std::string SearchPatternEscape(PDBSCONNECTION_S connection);

// `name` as a search pattern that matches only itself: `_`, `%` and the
// escape itself preceded by `escape`; unchanged when `escape` is empty.
std::string PatternOfName(std::string_view name, std::string_view escape);

}  // namespace ks::client
