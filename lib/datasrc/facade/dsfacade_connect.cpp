// Connecting to a location: in process at once, or to a data-source server
// with the exchange of protocol versions.
#include "lib/comm/comm.h"
#include "lib/datasrc/facade/dsfacade.h"
#include "lib/datasrc/facade/dshandles.h"
#include "lib/datasrc/facade/dsremote.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/wire/dbccomm.h"
#include "lib/wire/wire_io.h"
#include "lib/conffile/confsections.h"

namespace {

using ks::datasrc::DataSourceRequest;

// Longest "Connect" value of a location's section, with its NUL.
constexpr DBCLEN kConnectMax = 1001;

// No data counts as a stop along with errors and invalid handles. Any other code lets the exchange
// go on.
bool Stopped(DBCHANDLE queue) {
    const DBCRETURN code = DBCGetMsgCodeS(queue);
    return code == DBC_ERROR || code == DBC_INVALID_HANDLE || code == DBC_NO_DATA;
}

void SendCode(DBCHANDLE queue, const DSLOCATIONDATA& location, DataSourceRequest code) {
    // The request code travels as a single raw byte without the code table, unlike the strings and
    // numbers around it, so its value has to fit into 0 to 255.
    const auto byte = static_cast<unsigned char>(code);
    ks::wire::SendBytes(queue, location.hconnect, &byte, 1);
}

// The service name, the version query and the version set, each step only
// while the ones before went well; the server's messages land in `queue`.
void ExchangeVersions(DBCHANDLE queue, DSLOCATIONDATA& location) {
    DBCHANDLE codes = location.hcodetable;
    // The service name is sent once, ahead of the first request; the version set below goes out
    // without it. The sends are not checked one by one: a failure leaves its message in `queue`,
    // where Stopped finds it before the reply is read.
    DBCSendStringS(queue, location.hconnect, codes, ks::datasrc::kDataSourceService, DBC_NTS);
    SendCode(queue, location, DataSourceRequest::kQueryVersion);
    COMMSendS(queue, location.hconnect, nullptr, 0);
    if (Stopped(queue)) {
        return;
    }
    // The number precedes the messages in the reply. It is stored at once, so the record holds the
    // announced version even if a later step fails.
    location.protocol_version = DBCReceiveLongS(queue, location.hconnect, codes);
    if (!Stopped(queue)) {
        DBCReceiveMsgQueueS(queue, location.hconnect, codes, queue);
    }
    if (Stopped(queue)) {
        return;
    }
    SendCode(queue, location, DataSourceRequest::kSetVersion);
    // The version sent back is the one the server announced, with no upper limit applied: a server
    // that announces 3 is set to 3. The lower limit is tested later in ConnectServer, so a server
    // announcing 1 is still set to 1 before it is turned down.
    DBCSendLongS(queue, location.hconnect, codes,
                 static_cast<std::int32_t>(location.protocol_version));
    COMMSendS(queue, location.hconnect, nullptr, 0);
    if (!Stopped(queue)) {
        DBCReceiveMsgQueueS(queue, location.hconnect, codes, queue);
    }
}

// Connects a remote location; the transport's and the server's messages
// go to `queue`.
void ConnectServer(DBCHANDLE queue, DSLOCATIONDATA& location, const KSTCHAR_T* name, DBCLEN cname,
                   const KSTCHAR_T* attributes, DBCLEN cattributes) {
    KSTCHAR_T connect[kConnectMax] = {};
    CONFGetLocationConnectS(name, cname, connect, kConnectMax);
    location.hcodetable = CONFGetLocationCodeTableS(name, cname);
    // Each step needs the handle from the one before. Where a step fails, the later handles stay
    // null from the zeroed record, and DSDisconnectS relies on that.
    location.henv = COMMAllocEnvS(queue, attributes, cattributes);
    if (location.henv != nullptr) {
        location.hconnect =
            DBCConnectS(queue, location.henv, location.hcodetable, connect, DBC_NTS);
    }
    if (location.hconnect != nullptr && !Stopped(queue)) {
        ExchangeVersions(queue, location);
    }
    // Failures of the transport end here too. Without a connection protocol_version is still 0,
    // which is below 2, so the version message follows the transport's own. That registers
    // DBC_ERROR, the code DSConnectS tests for, even where the exchange stopped on another code
    // such as DBC_NO_DATA.
    if (Stopped(queue) || location.protocol_version < ks::datasrc::kLowestServedVersion) {
        ks::datasrc::ReportIncompatibleServer(queue);
    }
}

}  // namespace

DBCHANDLE DSConnectS(DBCHANDLE hMsgQueue, const KSTCHAR_T* Location, DBCLEN cLocation,
                     const KSTCHAR_T* Attributes, DBCLEN cAttributes) {
    DSLOCATIONDATA* location = ks::datasrc::AllocLocation(hMsgQueue);
    if (location == nullptr) {
        return nullptr;
    }
    location->type = DS_LOCATION_LOCAL;
    if (CONFIsLocalLocationS(Location, cLocation) == 1) {
        return location;
    }
    // The type has to be set before the first failure path, because DSDisconnectS closes a
    // connection and an environment only for a remote location.
    location->type = DS_LOCATION_REMOTE;
    // The exchange decides by its own messages, not by what the caller's
    // queue held before.
    DBCHANDLE exchange = DBCCreateMsgQueueS(hMsgQueue);
    if (exchange == nullptr) {
        DSDisconnectS(hMsgQueue, location);
        return nullptr;
    }
    ConnectServer(exchange, *location, Location, cLocation, Attributes, cAttributes);
    // The code is taken from the exchange queue before its messages are moved away. Read from the
    // caller's queue it could reflect an older error and drop a good connection.
    const bool failed = DBCGetMsgCodeS(exchange) == DBC_ERROR;
    DBCMoveMessagesS(hMsgQueue, exchange);
    DBCDestroyMsgQueueS(exchange);
    if (failed) {
        // The caller's queue is given the error code explicitly, so the failure shows there
        // whatever the move did with the code.
        DBCRegisterMsgCodeS(hMsgQueue, DBC_ERROR);
        // Messages from the clean-up go to a throwaway queue, so that trouble while disconnecting
        // a half-made location does not mix with the reason the connection failed.
        DBCHANDLE dropped = DBCCreateMsgQueueS(nullptr);
        DSDisconnectS(dropped, location);
        DBCDestroyMsgQueueS(dropped);
        return nullptr;
    }
    return location;
}

DBCRETURN DSDisconnectS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation) {
    DSLOCATIONDATA* location = ks::datasrc::LocationOf(hLocation);
    if (location == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // The connection is closed before the environment it was made in, and the record goes last
    // because it holds both handles. The null tests let this function also clean up after
    // DSConnectS gave up partway.
    if (location->type == DS_LOCATION_REMOTE) {
        if (location->hconnect != nullptr) {
            COMMDisconnectS(hMsgQueue, location->hconnect);
        }
        if (location->henv != nullptr) {
            COMMFreeEnvS(hMsgQueue, location->henv);
        }
    }
    // Catalog records on this location are not freed here, and they keep pointing at it. They must
    // be closed first.
    ks::datasrc::FreeLocation(hMsgQueue, location);
    return DBCGetMsgCodeS(hMsgQueue);
}
