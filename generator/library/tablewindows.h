// The windows of the generator library: the table import with its dialogs,
// and the progress window.
#pragma once

#include "generator/library/tlmgen.h"

namespace ks::library {

// The table import of TLMGENImportTables with the source database reached
// through `connection` (empty: the driver manager asks the user for one).
// 1 when at least one table was imported.
int ImportTablesFrom(TLMGENWINDOW owner, PDBSCONNECTION_S repository, const char* connection);

// The progress window, modeless, owned by `owner`; null where there are no
// windows.
TLMGENWINDOW CreateProgressWindow(TLMGENWINDOW owner);

}  // namespace ks::library
