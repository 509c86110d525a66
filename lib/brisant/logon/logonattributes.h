// The completed logon attribute string: user id, password form, variables,
// environment and protection first, then the other attributes of the input.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/dbc/types.h"

namespace ks::brisant {

// The completed string of `attributes`, or none with the reason in the
// queue. No logon dialog is shown in this build.
//
// The password an in-process location receives is the plain one: it checks
// the password itself and never takes a stored form for one. A data-access
// server expects the legacy stored form as upper-case hexadecimal text: a
// password of exactly that form is passed on, any other one encoded.
std::optional<std::string> CompleteLogonAttributes(DBCHANDLE queue, std::string_view attributes);

}  // namespace ks::brisant
