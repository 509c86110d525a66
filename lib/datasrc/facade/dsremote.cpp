// Requests of the "DataSource" service.
#include "lib/datasrc/facade/dsremote.h"

#include "lib/comm/comm.h"
#include "lib/datasrc/tables/dstable_wire.h"
#include "lib/dbc/msgqueue.h"
#include "lib/dbc/ownqueue.h"
#include "lib/wire/dbccomm.h"
#include "lib/wire/wire_io.h"

namespace ks::datasrc {

void ReportIncompatibleServer(DBCHANDLE queue) {
    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "The server version is not compatible.");
}

RemoteRequest::RemoteRequest(DBCHANDLE caller, const DSLOCATIONDATA& location,
                             DataSourceRequest code)
    : caller_(caller),
      queue_(DBCCreateMsgQueueS(caller)),
      connection_(location.hconnect),
      codes_(location.hcodetable) {
    const auto byte = static_cast<unsigned char>(code);
    if (queue_ != nullptr) {
        ks::wire::SendBytes(queue_, connection_, &byte, 1);
    }
}

RemoteRequest::RemoteRequest(DBCHANDLE caller, const DSCATALOGDATA& catalog, DataSourceRequest code)
    : RemoteRequest(caller, *catalog.location, code) {
    String(catalog.catalog);
}

RemoteRequest::~RemoteRequest() {
    Finish();
}

DBCRETURN RemoteRequest::Finish() {
    return ks::dbc::HandOverQueue(caller_, queue_);
}

bool RemoteRequest::ok() const {
    return queue_ != nullptr && DBCGetMsgCodeS(queue_) != DBC_ERROR &&
           DBCGetMsgCodeS(queue_) != DBC_INVALID_HANDLE;
}

void RemoteRequest::String(const KSTCHAR_T* text, DBCLEN length) {
    if (ok()) {
        DBCSendStringS(queue_, connection_, codes_, text, length);
    }
}

void RemoteRequest::Long(std::int32_t number) {
    if (ok()) {
        DBCSendLongS(queue_, connection_, codes_, number);
    }
}

void RemoteRequest::Table(const DSTABLE_S* table) {
    if (ok()) {
        DSSendTableS(queue_, connection_, codes_, table);
    }
}

void RemoteRequest::Schema(const DS_SCHEMA_S* schema) {
    if (ok()) {
        DSSendSchemaS(queue_, connection_, codes_, schema);
    }
}

bool RemoteRequest::End() {
    if (ok()) {
        COMMSendS(queue_, connection_, nullptr, 0);
    }
    return ok();
}

std::int32_t RemoteRequest::ReceiveLong() {
    return ok() ? DBCReceiveLongS(queue_, connection_, codes_) : 0;
}

void RemoteRequest::ReceiveString(KSTCHAR_T* text, DBCLEN capacity, bool* cut) {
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

PDSTABLE_S RemoteRequest::ReceiveTable() {
    return ok() ? DSReceiveTableS(queue_, connection_, codes_) : nullptr;
}

PDS_SCHEMA_S RemoteRequest::ReceiveSchema(KSHEAP heap) {
    return ok() ? DSReceiveSchemaS(queue_, connection_, codes_, heap) : nullptr;
}

bool RemoteRequest::ReceiveMessages() {
    if (ok()) {
        DBCReceiveMsgQueueS(queue_, connection_, codes_, queue_);
    }
    return ok();
}

}  // namespace ks::datasrc
