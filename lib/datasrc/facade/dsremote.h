// One request of the "DataSource" service on a location's connection.
#pragma once

#include <cstdint>

#include "lib/datasrc/facade/dsfacade.h"
#include "lib/datasrc/facade/dshandles.h"
#include "lib/datasrc/tables/dsprotocol.h"
#include "lib/datasrc/tables/dsrequest.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/types.h"

namespace ks::datasrc {

// Registers "HY000" "The server version is not compatible." in `queue`.
void ReportIncompatibleServer(DBCHANDLE queue);

class RemoteRequest : public ServiceRequest {
  public:
    // Starts request `code`; a catalog's request starts with its name.
    RemoteRequest(DBCHANDLE caller, const DSLOCATIONDATA& location, DataSourceRequest code);
    RemoteRequest(DBCHANDLE caller, const DSCATALOGDATA& catalog, DataSourceRequest code);
};

// An operation on an open catalog that returns only the queue's code: in
// process `local` with the catalog, on a server request `code` with the
// catalog's name, what `fields` sends, and the server's messages.
template <typename Local, typename Fields>
DBCRETURN CatalogOperation(DBCHANDLE queue, DBCHANDLE handle, DataSourceRequest code, Local local,
                           Fields fields) {
    const DSCATALOGDATA* catalog = CatalogOf(handle);
    if (catalog == nullptr) {
        return DBCGetMsgCodeS(queue);
    }
    if (!IsRemote(*catalog)) {
        local(catalog->hcatalog);
        return DBCGetMsgCodeS(queue);
    }
    RemoteRequest request(queue, *catalog, code);
    fields(request);
    if (request.End()) {
        request.ReceiveMessages();
    }
    return request.Finish();
}

}  // namespace ks::datasrc
