// One request of the "DataSource" service: its values sent, its reply and messages received.
#include "lib/datasrc/tables/dsrequest.h"

#include "lib/comm/comm.h"
#include "lib/datasrc/tables/dstable_wire.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/ownqueue.h"
#include "lib/wire/dbccomm.h"
#include "lib/wire/wire_io.h"

namespace ks::datasrc {

// Sends the fields of one request and reads its reply, with a private queue deciding whether to go
// on. Each step first checks that queue, so after the first error later sends and receives do
// nothing and a caller need not test every call. The order is fields, End, reply values, then
// ReceiveMessages. The destructor passes the collected records to the caller's queue.
ServiceRequest::ServiceRequest(DBCHANDLE caller, DBCHANDLE connection, DBCHANDLE codes)
    : caller_(caller), queue_(DBCCreateMsgQueueS(caller)), connection_(connection), codes_(codes) {}

ServiceRequest::ServiceRequest(DBCHANDLE caller, DBCHANDLE connection, DBCHANDLE codes,
                               DataSourceRequest code)
    : ServiceRequest(caller, connection, codes) {
    const auto byte = static_cast<unsigned char>(code);
    if (ok()) {
        ks::wire::SendBytes(queue_, connection_, &byte, 1);
    }
}

ServiceRequest::~ServiceRequest() {
    Finish();
}

DBCRETURN ServiceRequest::Finish() {
    return ks::dbc::HandOverQueue(caller_, queue_);
}

// A queue that could not be created counts as a failure, which turns every later step into a
// no-op.
bool ServiceRequest::ok() const {
    return queue_ != nullptr && DBCGetMsgCodeS(queue_) != DBC_ERROR &&
           DBCGetMsgCodeS(queue_) != DBC_INVALID_HANDLE;
}

void ServiceRequest::String(const KSTCHAR_T* text, DBCLEN length) {
    if (ok()) {
        DBCSendStringS(queue_, connection_, codes_, text, length);
    }
}

void ServiceRequest::Long(std::int32_t number) {
    if (ok()) {
        DBCSendLongS(queue_, connection_, codes_, number);
    }
}

void ServiceRequest::Table(const DSTABLE_S* table) {
    if (ok()) {
        DSSendTableS(queue_, connection_, codes_, table);
    }
}

void ServiceRequest::Schema(const DS_SCHEMA_S* schema) {
    if (ok()) {
        DSSendSchemaS(queue_, connection_, codes_, schema);
    }
}

bool ServiceRequest::End() {
    if (ok()) {
        // The empty send marks the end of the request; without it the fields sent so far are not
        // closed off.
        COMMSendS(queue_, connection_, nullptr, 0);
    }
    return ok();
}

std::int32_t ServiceRequest::ReceiveLong() {
    // A failed request also gives 0, so only ok() tells it from a 0 the server sent.
    return ok() ? DBCReceiveLongS(queue_, connection_, codes_) : 0;
}

void ServiceRequest::ReceiveString(KSTCHAR_T* text, DBCLEN capacity, bool* cut) {
    // Neither `text` nor `cut` is touched on this path, so the caller sets them beforehand if it
    // reads them afterwards.
    if (!ok()) {
        return;
    }
    const ks::wire::ReceivedString got =
        ks::wire::ReceiveWireString(queue_, connection_, codes_, text, capacity);
    if (!got.ok) {
        ks::wire::ReportProtocolError(queue_, "a string of the data-source service");
    }
    if (cut != nullptr) {
        *cut = got.cut;
    }
}

PDSTABLE_S ServiceRequest::ReceiveTable() {
    return ok() ? DSReceiveTableS(queue_, connection_, codes_) : nullptr;
}

PDS_SCHEMA_S ServiceRequest::ReceiveSchema(KSHEAP heap) {
    return ok() ? DSReceiveSchemaS(queue_, connection_, codes_, heap) : nullptr;
}

bool ServiceRequest::ReceiveMessages() {
    if (ok()) {
        // The server's records land in the request's own queue, so an error on the server makes
        // ok() false from here on.
        DBCReceiveMsgQueueS(queue_, connection_, codes_, queue_);
    }
    return ok();
}

}  // namespace ks::datasrc
