// The target database chosen through the ODBC driver manager's own
// connection dialog.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "lib/dbc/messages/types.h"

namespace ks::defwiz {

// The completed connection string the user made in the dialog over
// `parent`; nothing when the dialog was cancelled or failed, with the
// reason in `queue`.
std::optional<std::string> ChooseTargetDatabase(DBCHANDLE queue, HWND parent);

}  // namespace ks::defwiz
