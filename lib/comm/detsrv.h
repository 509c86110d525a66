// The detached-server protocol module ("Protocol=DetachedServer"): the
// client starts the program of the attribute "Command" (a command line, at
// most 1999 characters) as a child and talks to it over the child's standard
// input and output; the child's standard error joins its output. A started
// server program listens on its own standard input and output: Listen runs
// the whole session on the caller's thread and returns when it ends.
// Disconnecting ends the child (lib/base/platform/process/childprocess.h) and waits for it.
// Messages: "Connection error " + step + the system's text.
#pragma once

#include "lib/comm/protocol.h"

DBCHANDLE DETSRVAllocEnvS(DBCHANDLE hMsgQueue);
DBCRETURN DETSRVFreeEnvS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv);
DBCHANDLE DETSRVConnectS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv, const KSCHAR_T* ConnStr,
                         DBCLEN cConnStr);
DBCRETURN DETSRVDisconnectS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect);
DBCHANDLE DETSRVListenS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv, const KSCHAR_T* ConnStr,
                        DBCLEN cConnStr, COMMCLIENTPROC ClientProc, void* Parm);
DBCRETURN DETSRVStopS(DBCHANDLE hMsgQueue, DBCHANDLE hListen);
DBCRETURN DETSRVSendS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, const void* pBuffer,
                      DBCLEN cbBuffer);
DBCRETURN DETSRVReceiveS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, void* pBuffer, DBCLEN cbBufferMax,
                         DBCLEN* pcbBuffer);

namespace ks::comm {
extern const ProtocolModule kDetsrvModule;
// Milliseconds a child has to end after its input was closed before it is
// killed.
inline constexpr int kChildGraceMs = 500;
}  // namespace ks::comm
