// Without windows no table can be picked and no progress shown.
#include "generator/library/tablewindows.h"

namespace ks::library {

int ImportTablesFrom(TLMGENWINDOW, PDBSCONNECTION_S, const char*) { return 0; }

}  // namespace ks::library

extern "C" {

int TLMGENImportTables(TLMGENWINDOW, PDBSCONNECTION_S) { return 0; }

TLMGENWINDOW TLMGENCreateProgressWindow(TLMGENWINDOW) { return nullptr; }

}  // extern "C"
