// The generator library's repository connection page, as the Connect page
// hosts it: every message passed to the library's page logic, and the
// connection made from what the page shows.
#pragma once

#include <windows.h>

#include "generator/client/dbsclient.h"

namespace ks::defwiz {

INT_PTR PassToConnectPage(HWND page, UINT message, WPARAM w, LPARAM l);

// The repository connection of what the page shows; null when none could
// be made (the reasons in the program queue).
PDBSCONNECTION_S ConnectRepository(HWND page);

}  // namespace ks::defwiz
