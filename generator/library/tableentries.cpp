// The exported entries of the table import and the progress window; what
// they do depends on whether the platform has windows.
#include "generator/library/tablewindows.h"
#include "lib/base/platform/entryguard.h"

extern "C" {

int TLMGENImportTables(TLMGENWINDOW Owner, PDBSCONNECTION_S Repository) {
    return ks::GuardEntry(0, [&] { return ks::library::ImportTablesFrom(Owner, Repository, ""); });
}

TLMGENWINDOW TLMGENCreateProgressWindow(TLMGENWINDOW Owner) {
    return ks::GuardEntry(TLMGENWINDOW{}, [&] { return ks::library::CreateProgressWindow(Owner); });
}

}  // extern "C"
