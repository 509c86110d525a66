// The request frame every database service request shares: the opcode, an
// identifier, the end of the request; then the reply, read only when the
// request left neither an error nor no data, ends with a queue image.
#pragma once

#include "generator/client/dbsclient.h"

namespace ks::client {

// The opcode and `identifier` (session or statement), then the flush.
void SendIdentifierRequest(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection, unsigned char opcode,
                           const KSCHAR_T* identifier);
// True while the caller's queue code is neither negative nor no data.
bool ReplyExpected(DBCHANDLE hMsgQueue);
// Registers the service's queue image in the caller's queue.
void ReceiveQueueImage(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection);

}  // namespace ks::client
