// The location and catalog records behind the facade's handles: per-process
// handles whose data blocks are the records, the handle being the record's
// address.
#pragma once

#include "lib/datasrc/facade/dsfacade.h"
#include "lib/dbc/messages/types.h"

namespace ks::datasrc {

// A zeroed location record with its handle, or null.
DSLOCATIONDATA* AllocLocation(DBCHANDLE queue);
void FreeLocation(DBCHANDLE queue, DSLOCATIONDATA* location);

// A zeroed catalog record on `location`, or null.
DSCATALOGDATA* AllocCatalog(DBCHANDLE queue, DSLOCATIONDATA* location);
void FreeCatalog(DBCHANDLE queue, DSCATALOGDATA* catalog);

inline DSLOCATIONDATA* LocationOf(DBCHANDLE handle) {
    return static_cast<DSLOCATIONDATA*>(handle);
}
inline DSCATALOGDATA* CatalogOf(DBCHANDLE handle) {
    return static_cast<DSCATALOGDATA*>(handle);
}
inline bool IsRemote(const DSCATALOGDATA& catalog) {
    return catalog.location != nullptr && catalog.location->type == DS_LOCATION_REMOTE;
}

}  // namespace ks::datasrc
