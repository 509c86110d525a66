// A location's channel, and one request of the data-access server protocol sent and its reply read.
#include "lib/brisant/server/serverrequest.h"

#include <vector>

#include "lib/comm/comm.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/ownqueue.h"
#include "lib/wire/dbccomm.h"
#include "lib/wire/wire_io.h"

namespace ks::brisant::server {
namespace {

// The no-data code is not a failure here, which is the whole difference between ok() and going().
bool Failed(DBCRETURN code) {
    return code == DBC_ERROR || code == DBC_INVALID_HANDLE;
}

}  // namespace

Channel::~Channel() {
    // The connection was opened in the environment, so it is closed before the environment is
    // freed.
    Break();
    if (environment_ != nullptr) {
        ks::dbc::OwnQueue scratch;
        COMMFreeEnvS(scratch, environment_);
    }
}

void Channel::Break() {
    if (connection_ != nullptr) {
        ks::dbc::OwnQueue scratch;
        COMMDisconnectS(scratch, connection_);
        // The null marks the channel as closed and makes repeated calls harmless, so error paths
        // can call Break freely.
        connection_ = nullptr;
    }
}

ServerRequest::ServerRequest(DBCHANDLE caller, Channel& channel, Request code)
    : caller_(caller), queue_(DBCCreateMsgQueueS(caller)), channel_(channel) {
    // Without a queue ok() is false, so every later send and receive does nothing.
    if (queue_ == nullptr) {
        return;
    }
    if (channel_.broken()) {
        // The error makes ok() false, so the caller can chain its fields and call End() as usual,
        // and nothing is sent.
        DBCRegisterMsgS(queue_, "08S01", 0, DBC_ERROR,
                        "The connection to the data-access server is closed");
        return;
    }
    const auto byte = static_cast<unsigned char>(code);
    ks::wire::SendBytes(queue_, channel_.connection(), &byte, 1);
}

ServerRequest::~ServerRequest() {
    // Hands the messages to the caller on early returns too.
    Finish();
}

DBCRETURN ServerRequest::Finish() {
    return ks::dbc::HandOverQueue(caller_, queue_);
}

bool ServerRequest::ok() const {
    return queue_ != nullptr && !Failed(DBCGetMsgCodeS(queue_));
}

bool ServerRequest::going() const {
    return ok() && DBCGetMsgCodeS(queue_) != DBC_NO_DATA;
}

void ServerRequest::BreakOnFailure() {
    // After a failed or incomplete transfer the position in the stream is unknown, and the next
    // request would read the remains of this one.
    if (!going()) {
        channel_.Break();
    }
}

ServerRequest& ServerRequest::String(std::string_view text) {
    // Once a send has failed, the remaining fields are skipped, so a chain needs no checks between
    // its calls; End() reports the result.
    if (ok()) {
        DBCSendStringS(queue_, channel_.connection(), channel_.codes(), text.data(),
                       static_cast<DBCLEN>(text.size()));
    }
    return *this;
}

ServerRequest& ServerRequest::Long(std::int32_t number) {
    if (ok()) {
        DBCSendLongS(queue_, channel_.connection(), channel_.codes(), number);
    }
    return *this;
}

ServerRequest& ServerRequest::Value(const DBCVALUE* value) {
    if (ok()) {
        DBCSendValueS(queue_, channel_.connection(), channel_.codes(), value);
    }
    return *this;
}

ServerRequest& ServerRequest::Messages(DBCHANDLE queue) {
    if (ok()) {
        // `queue` is the content being sent, while faults in sending it go to `queue_`.
        DBCSendMsgQueueS(queue_, channel_.connection(), channel_.codes(), queue);
    }
    return *this;
}

bool ServerRequest::End() {
    if (ok()) {
        COMMSendS(queue_, channel_.connection(), nullptr, 0);
    }
    // A request that could not be sent whole may have left its first
    // fields in the connection's buffer.
    BreakOnFailure();
    return ok();
}

std::int32_t ServerRequest::ReceiveLong() {
    if (!going()) {
        return 0;
    }
    const std::int32_t number = DBCReceiveLongS(queue_, channel_.connection(), channel_.codes());
    BreakOnFailure();
    // A 0 can be a real number, an end marker or a failure, so callers check going() before they
    // use it.
    return number;
}

std::string ServerRequest::ReceiveString(DBCLEN capacity) {
    if (!going()) {
        return {};
    }
    // The extra zeroed element ends the text even if all of `capacity` is filled.
    std::vector<KSTCHAR_T> text(static_cast<std::size_t>(capacity) + 1, 0);
    DBCReceiveStringS(queue_, channel_.connection(), channel_.codes(), text.data(), capacity);
    BreakOnFailure();
    return text.data();
}

bool ServerRequest::ReceiveValue(DBCVALUE& value, KSHEAP heap) {
    // Cleared first, so the caller never sees an old value after a failure.
    value = DBCVALUE{};
    if (!going()) {
        return false;
    }
    DBCReceiveValueS(queue_, channel_.connection(), channel_.codes(), &value, heap, nullptr, 0);
    BreakOnFailure();
    return going();
}

bool ServerRequest::ReceiveMessages() {
    if (!going()) {
        return false;
    }
    // The transport's faults apart from the server's own messages.
    ks::dbc::OwnQueue transport;
    // An error sent by the server is a normal answer and leaves the channel open; only a fault in
    // `transport` closes it.
    DBCReceiveMsgQueueS(transport, channel_.connection(), channel_.codes(), queue_);
    if (Failed(DBCGetMsgCodeS(transport)) || DBCGetMsgCodeS(transport) == DBC_NO_DATA) {
        DBCMoveMessagesS(queue_, transport);
        // Needed for the no-data case, which ok() alone would accept.
        DBCRegisterMsgCodeS(queue_, DBC_ERROR);
        channel_.Break();
    }
    return ok();
}

void ServerRequest::ProtocolError(const char* what) {
    if (queue_ != nullptr) {
        ks::wire::ReportProtocolError(queue_, what);
    }
    // The rest of the reply can no longer be interpreted, so the connection is given up, even when
    // there is no queue to report to.
    channel_.Break();
}

}  // namespace ks::brisant::server
