// The error message box of a failed call, shown only when the driver's
// settings ask for it.
#pragma once

#include <string>

namespace ks::driver {

// Shows `text` with OK and Cancel; true when the user chose OK, so that the
// next message of the call is shown too. Without windows nothing is shown and
// the answer is false.
bool ShowErrorBox(const std::string& text);

}  // namespace ks::driver
