// Connection strings as generated sources may carry them.
#pragma once

#include <string>
#include <string_view>

namespace ks::cobolgen {

// `connection` without its PWD and Password attributes (any case): a
// generated source or a stored setting never holds a password.
std::string WithoutPassword(std::string_view connection);

// `value` as the value of an attribute string: wrapped in braces when it
// holds ";" or "=".
std::string AttributeValue(std::string_view value);

}  // namespace ks::cobolgen
