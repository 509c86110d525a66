// Without windows no table can be picked and no progress shown.
#include "generator/library/tablewindows.h"

namespace ks::library {

int ImportTablesFrom(TLMGENWINDOW, PDBSCONNECTION_S, const char*) { return 0; }

TLMGENWINDOW CreateProgressWindow(TLMGENWINDOW) { return nullptr; }

}  // namespace ks::library
