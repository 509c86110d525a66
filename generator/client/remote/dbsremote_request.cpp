// The request frame of the database service.
#include "generator/client/remote/dbsremote_request.h"

#include "generator/client/dbsdiag.h"
#include "lib/comm/comm.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/wire/dbccomm.h"
#include "lib/wire/wire_io.h"

namespace ks::client {

// Frames requests and replies in two ways. The free functions report straight into the caller's
// queue and serve the connection requests, while RemoteExchange keeps stream faults in a queue of
// its own and settles them in its destructor. An exchange is used in a fixed order: Begin, the
// operands, End, the reply's contents, ReceiveQueueImage.
void SendIdentifierRequest(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection, unsigned char opcode,
                           const KSCHAR_T* identifier) {
    ks::wire::SendBytes(hMsgQueue, Connection->transportconn, &opcode, 1);
    DBCSendStringS(hMsgQueue, Connection->transportconn, Connection->codetable, identifier,
                   DBC_NTS);
    COMMSendS(hMsgQueue, Connection->transportconn, nullptr, 0);
}

bool ReplyExpected(DBCHANDLE hMsgQueue) {
    const DBCRETURN code = DBCGetMsgCodeS(hMsgQueue);
    return code >= 0 && code != DBC_NO_DATA;
}

void ReceiveQueueImage(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection) {
    DBCReceiveMsgQueueS(hMsgQueue, Connection->transportconn, Connection->codetable, hMsgQueue);
}

// The transport handle is copied at this point. An exchange made after an earlier one closed the
// transport copies null, and Begin then answers with "08003".
RemoteExchange::RemoteExchange(DBCHANDLE hMsgQueue, PDBSCONNECTION_S connection)
    : caller_(hMsgQueue),
      connection_(connection),
      dropped_(nullptr),
      link_{DBCCreateMsgQueueS(hMsgQueue), connection->transportconn, connection->codetable} {}

RemoteExchange::~RemoteExchange() {
    if (link_.queue != nullptr && !link_.ok()) {
        DBCMoveMessagesS(caller_, link_.queue);
        // The error code is set explicitly, so the caller sees a failure whatever codes the moved
        // messages carried.
        DBCRegisterMsgCodeS(caller_, DBC_ERROR);
        if (connection_->transportconn != nullptr) {
            // Faults of the closing itself go to the exchange's queue after its messages were
            // moved, so they do not reach the caller.
            COMMDisconnectS(link_.queue, connection_->transportconn);
            connection_->transportconn = nullptr;
        }
    }
    DBCDestroyMsgQueueS(dropped_);
    DBCDestroyMsgQueueS(link_.queue);
}

bool RemoteExchange::Begin(unsigned char opcode, const KSCHAR_T* identifier) {
    if (link_.queue == nullptr) {
        return false;
    }
    if (link_.connection == nullptr) {
        RegisterError(caller_, "08003", "Connection not open");
        return false;
    }
    ks::wire::SendBytes(link_.queue, link_.connection, &opcode, 1);
    DBCSendStringS(link_.queue, link_.connection, link_.table, identifier, DBC_NTS);
    return link_.ok();
}

bool RemoteExchange::End() {
    COMMSendS(link_.queue, link_.connection, nullptr, 0);
    // This is settled once, before any of the reply is read, so an error in the queue image cannot
    // change where the reply's contents go.
    for_caller_ = ReplyExpected(caller_);
    if (!for_caller_ && link_.ok()) {
        // The queue for dropped messages is made only for a reply that will be read but is not for
        // the caller.
        dropped_ = DBCCreateMsgQueueS(nullptr);
    }
    return link_.ok();
}

void RemoteExchange::ReceiveQueueImage() {
    DBCReceiveMsgQueueS(link_.queue, link_.connection, link_.table,
                        for_caller_ ? caller_ : dropped_);
}

}  // namespace ks::client
