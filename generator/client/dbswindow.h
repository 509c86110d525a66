// Where a driver may show its connect dialog.
#pragma once

#include "lib/odbc/odbcapi.h"

namespace ks::client {

// The parent window of a driver's connect dialog, or null where no dialog
// can be shown.
SQLHWND DialogParentWindow();

}  // namespace ks::client
