// Allocating and freeing the facade's location and catalog records.
#include "lib/datasrc/facade/dshandles.h"

#include "lib/dbc/config/handles.h"

namespace ks::datasrc {
namespace {

// The zeroed record of a new handle of the table `name`, knowing its table
// id and slot.
template <typename Record>
Record* AllocRecord(DBCHANDLE queue, const char* name) {
    const int id = DBCGetProcessHandleIdS(queue, name);
    if (id == 0) {
        return nullptr;
    }
    DBCHANDLE slot = DBCAllocProcessHandleS(queue, id, sizeof(Record));
    if (slot == nullptr) {
        return nullptr;
    }
    auto* record = static_cast<Record*>(DBCGetProcessHandleDataS(queue, slot, id));
    if (record == nullptr) {
        DBCFreeProcessHandleS(queue, slot, id);
        return nullptr;
    }
    *record = {};
    record->handleid = id;
    record->handle = slot;
    return record;
}

}  // namespace

DSLOCATIONDATA* AllocLocation(DBCHANDLE queue) {
    return AllocRecord<DSLOCATIONDATA>(queue, "DataSourceLocationHandle");
}

void FreeLocation(DBCHANDLE queue, DSLOCATIONDATA* location) {
    DBCFreeProcessHandleS(queue, location->handle, location->handleid);
}

DSCATALOGDATA* AllocCatalog(DBCHANDLE queue, DSLOCATIONDATA* location) {
    DSCATALOGDATA* catalog = AllocRecord<DSCATALOGDATA>(queue, "DataSourceCatalogHandle");
    if (catalog != nullptr) {
        catalog->location = location;
    }
    return catalog;
}

void FreeCatalog(DBCHANDLE queue, DSCATALOGDATA* catalog) {
    DBCFreeProcessHandleS(queue, catalog->handle, catalog->handleid);
}

}  // namespace ks::datasrc
