// Requests of the "DataSource" service on a location's connection.
#include "lib/datasrc/facade/dsremote.h"

#include "lib/dbc/messages/msgqueue.h"

namespace ks::datasrc {

void ReportIncompatibleServer(DBCHANDLE queue) {
    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "The server version is not compatible.");
}

// Connection and code table come from the same location, which must be connected by now. Both are
// handed over as they stand in the record.
RemoteRequest::RemoteRequest(DBCHANDLE caller, const DSLOCATIONDATA& location,
                             DataSourceRequest code)
    : ServiceRequest(caller, location.hconnect, location.hcodetable, code) {}

RemoteRequest::RemoteRequest(DBCHANDLE caller, const DSCATALOGDATA& catalog, DataSourceRequest code)
    : RemoteRequest(caller, *catalog.location, code) {
    // The delegated constructor has started the request, so the catalog's name precedes each field
    // the caller adds.
    String(catalog.catalog);
}

}  // namespace ks::datasrc
