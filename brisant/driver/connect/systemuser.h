// The login name of the user the process runs as ("SystemUser" of a logon).
#pragma once

#include <string>

namespace ks::driver {

// Empty when the system cannot tell.
std::string SystemUserName();

}  // namespace ks::driver
