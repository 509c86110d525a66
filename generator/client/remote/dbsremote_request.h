// The request frame every database service request shares: the opcode, an
// identifier, the operands, the end of the request; then the reply, which
// ends with a queue image.
#pragma once

#include "generator/client/dbsclient.h"
#include "generator/client/remote/dbsremote_codec.h"

namespace ks::client {

// The opcode and `identifier` (session or statement), then the flush.
void SendIdentifierRequest(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection, unsigned char opcode,
                           const KSCHAR_T* identifier);
// True while the caller's queue code is neither negative nor no data.
bool ReplyExpected(DBCHANDLE hMsgQueue);
// Registers the service's queue image in the caller's queue.
void ReceiveQueueImage(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection);

// One request on a connection and its reply. The stream's own faults are
// kept in a queue of the exchange and reach the caller's queue at its end;
// a stream that failed or broke the encoding is closed there, so later
// requests fail at once instead of reading out of step.
//
// The reply belongs to the caller only when the caller's queue code after
// the request is neither negative nor no data. Otherwise it is still read,
// without storing anything and with the service's messages dropped, so the
// connection stays in step with the service.
class RemoteExchange {
  public:
    RemoteExchange(DBCHANDLE hMsgQueue, PDBSCONNECTION_S connection);
    ~RemoteExchange();
    RemoteExchange(const RemoteExchange&) = delete;
    RemoteExchange& operator=(const RemoteExchange&) = delete;

    // Starts the request with the opcode and the identifier; false (with
    // "08003" in the caller's queue) when the connection was closed.
    bool Begin(unsigned char opcode, const KSCHAR_T* identifier);
    // The transport for the operands and the reply.
    const WireLink& link() const { return link_; }
    // Ends the request. False when it could not be sent: then no reply follows.
    bool End();
    // Whether the reply's contents go to the caller (see above).
    bool forCaller() const { return for_caller_; }
    // Reads the queue image that ends every reply.
    void ReceiveQueueImage();

  private:
    DBCHANDLE caller_;
    PDBSCONNECTION_S connection_;
    DBCHANDLE dropped_;  // the service's messages of a reply not for the caller
    WireLink link_;
    bool for_caller_ = false;
};

}  // namespace ks::client
