// The driver manager's dialog behind the "Select..." buttons next to a
// connection string.
#pragma once

#include <windows.h>

#include <string>

#include "lib/dbc/messages/types.h"

namespace ks::quickwiz {

// Lets the user choose a data source through the driver manager's dialog
// (owned by `page`) and answers the completed connection string in
// `setting`. A cancelled, failed or too long answer leaves `setting` as it
// was and says why in `queue` (an information for a cancel): the caller
// shows it.
bool ChooseDataSource(HWND page, DBCHANDLE queue, std::string& setting);

// The same behind a "Select..." button: the chosen string also into the
// page's edit `edit`, and the queue shown either way.
void SelectDataSource(HWND page, DBCHANDLE queue, std::string& setting, int edit);

}  // namespace ks::quickwiz
