// One request of the "DataSource" service on a location's connection.
//
// A request reports into a queue of its own and hands every record to the
// caller's queue when it ends, so that whether this request failed is
// decided by what this request met: an error the caller's queue held
// before must not keep the reply of a request that was sent from being
// read, or the next request would read it.
#pragma once

#include <cstdint>

#include "lib/datasrc/facade/dsfacade.h"
#include "lib/datasrc/facade/dshandles.h"
#include "lib/datasrc/facade/dsprotocol.h"
#include "lib/dbc/msgqueue.h"
#include "lib/dbc/types.h"

namespace ks::datasrc {

// Registers "HY000" "The server version is not compatible." in `queue`.
void ReportIncompatibleServer(DBCHANDLE queue);

class RemoteRequest {
  public:
    // Starts request `code`; a catalog's request starts with its name.
    RemoteRequest(DBCHANDLE caller, const DSLOCATIONDATA& location, DataSourceRequest code);
    RemoteRequest(DBCHANDLE caller, const DSCATALOGDATA& catalog, DataSourceRequest code);
    // Hands this request's records to the caller's queue.
    ~RemoteRequest();
    RemoteRequest(const RemoteRequest&) = delete;
    RemoteRequest& operator=(const RemoteRequest&) = delete;

    void String(const KSTCHAR_T* text, DBCLEN length = DBC_NTS);
    void Long(std::int32_t number);
    void Table(const DSTABLE_S* table);
    void Schema(const DS_SCHEMA_S* schema);
    // Ends the request; false when it could not be sent (no reply is read).
    bool End();

    // Reply fields.
    std::int32_t ReceiveLong();
    // The string; `cut` tells whether it did not fit `capacity` - 1.
    void ReceiveString(KSTCHAR_T* text, DBCLEN capacity, bool* cut = nullptr);
    PDSTABLE_S ReceiveTable();
    PDS_SCHEMA_S ReceiveSchema(KSHEAP heap);
    // The server's message-queue image, the last field of every reply; true
    // unless it or the reply before it held an error.
    bool ReceiveMessages();

    // Hands this request's records to the caller's queue now; its code.
    DBCRETURN Finish();
    // The request's own queue, until Finish.
    DBCHANDLE queue() const { return queue_; }
    // True while this request has met no error.
    bool ok() const;

  private:
    DBCHANDLE caller_;
    DBCHANDLE queue_;
    DBCHANDLE connection_;
    DBCHANDLE codes_;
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
