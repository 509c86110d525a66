// One value of an attribute string, whole.
#pragma once

#include <string>
#include <string_view>

#include "lib/dbc/messages/types.h"

namespace ks::brisant::inprocess {

// The value of the first `key` (library comparison) that has one; empty
// when there is none.
std::string AttributeValue(DBCHANDLE queue, std::string_view attributes, const char* key);

}  // namespace ks::brisant::inprocess
