// The transport facade: environments, connections over "Local", "TCP" or
// "DetachedServer", pooling of equal connections, and buffered sending and
// receiving.
//
// Handles are numbers 1 to 500 of the facade's handle space; 0 is none.
// Every operation takes the caller's queue first and, unless it returns a
// handle, returns the queue's code. Messages are "HY000", code -1.
//
// Environment attribute: "ConnectionPooling" ("Yes", exactly, or absent:
// connects with equal connection strings share one native connection; any
// other value: every connect opens its own). Connection-string attribute:
// "Protocol" ("Local", "TCP" or "DetachedServer", case-sensitive; the first
// known value decides); the protocol module reads the rest.
#pragma once

#include <cstdint>

#include "lib/comm/protocol.h"

// Sizes of the send and the receive buffer of a connection.
inline constexpr DBCLEN COMM_BUFFER_SIZE = 16192;

DBCHANDLE COMMAllocEnvS(DBCHANDLE hMsgQueue, const KSCHAR_T* AttrStr, DBCLEN cAttrStr);
// Stops the environment's listeners and closes its connections, whatever
// their use counts.
DBCRETURN COMMFreeEnvS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv);
// `Usage` (may be null) receives the connection's use count: 1 for a new
// native connection.
DBCHANDLE COMMConnectS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv, const KSCHAR_T* ConnStr,
                       DBCLEN cConnStr, std::uint32_t* Usage);
// One use less; the last closes the native connection.
DBCRETURN COMMDisconnectS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect);
// Appends to the send buffer; a count of 0 or less sends what is buffered
// (the end of a request). Full buffers go out in sends of COMM_BUFFER_SIZE.
DBCRETURN COMMSendS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, const void* pBuffer, DBCLEN cbBuffer);
// Delivers exactly `cbBuffer` bytes (a null buffer skips them); 100 once the
// stream has ended, for this and every later receive.
DBCRETURN COMMReceiveS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, void* pBuffer, DBCLEN cbBuffer);
// Delivers what is there, at most `cbBufferMax` bytes, waiting only when
// nothing is buffered.
DBCRETURN COMMRawReceiveS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, void* pBuffer,
                          DBCLEN cbBufferMax, DBCLEN* pcbBuffer);
// Starts a listener; `ClientProc` runs once per accepted client, on a thread
// of the listener, with a connection handle of this facade.
DBCHANDLE COMMListenS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv, const KSCHAR_T* ConnStr, DBCLEN cConnStr,
                      COMMCLIENTPROC ClientProc, void* Parm);
// Stops a listener; its clients are ended and waited for.
DBCRETURN COMMStopS(DBCHANDLE hMsgQueue, DBCHANDLE hListen);
// The dotted address of a TCP connection's peer; empty for other protocols.
DBCRETURN COMMGetPeerAddressS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, KSCHAR_T* Buffer,
                              DBCLEN cBuffer);
// The port a TCP listener is bound to ("Port=0" listens on a free one).
DBCRETURN COMMGetListenPortS(DBCHANDLE hMsgQueue, DBCHANDLE hListen, int* Port);
