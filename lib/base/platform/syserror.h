// The system's text for an error number: strerror on POSIX (errno values),
// FormatMessageA on Windows (GetLastError and WinSock values).
#pragma once

#include <string>

namespace ks::os {

// One line without a trailing line end; "error N" when the system has no text.
std::string SystemErrorText(int code);

}  // namespace ks::os
