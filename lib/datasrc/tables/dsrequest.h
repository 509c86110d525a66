// One request of the "DataSource" service on a transport connection.
//
// A request reports into a queue of its own and hands every record to the
// caller's queue when it ends, so that whether this request failed is
// decided by what this request met: an error the caller's queue held
// before must not keep the reply of a request that was sent from being
// read, or the next request would read it.
#pragma once

#include <cstdint>

#include "lib/datasrc/tables/dsprotocol.h"
#include "lib/datasrc/tables/dsschema.h"
#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/messages/types.h"

namespace ks::datasrc {

class ServiceRequest {
  public:
    // Starts request `code` on `connection`, whose strings are translated
    // with `codes`.
    ServiceRequest(DBCHANDLE caller, DBCHANDLE connection, DBCHANDLE codes, DataSourceRequest code);
    // Goes on with a request whose code was sent.
    ServiceRequest(DBCHANDLE caller, DBCHANDLE connection, DBCHANDLE codes);
    // Hands this request's records to the caller's queue.
    ~ServiceRequest();
    ServiceRequest(const ServiceRequest&) = delete;
    ServiceRequest& operator=(const ServiceRequest&) = delete;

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

}  // namespace ks::datasrc
