// The local protocol module ("Protocol=Local"): a channel between processes
// of this machine named by the attribute "Path", a pipe name such as
// "\\.\pipe\NAME" (lib/base/platform/channels/localchannel.h: a named pipe on Windows, a Unix
// domain socket in a private directory on POSIX). While every instance is
// busy the connect waits up to 5000 ms at a time for a free one. A client's
// "ReceiveTimeout" (seconds; 0, the default: no limit) bounds each reply as
// over TCP, so a server that is stuck, not gone, cannot hold it for ever.
// Messages: "Local connection error " + step + the system's text, and
// "Timeout reached while waiting for data".
#pragma once

#include "lib/comm/protocol.h"

DBCHANDLE LOCALAllocEnvS(DBCHANDLE hMsgQueue);
DBCRETURN LOCALFreeEnvS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv);
DBCHANDLE LOCALConnectS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv, const KSCHAR_T* ConnStr,
                        DBCLEN cConnStr);
DBCRETURN LOCALDisconnectS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect);
DBCHANDLE LOCALListenS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv, const KSCHAR_T* ConnStr,
                       DBCLEN cConnStr, COMMCLIENTPROC ClientProc, void* Parm);
DBCRETURN LOCALStopS(DBCHANDLE hMsgQueue, DBCHANDLE hListen);
DBCRETURN LOCALSendS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, const void* pBuffer, DBCLEN cbBuffer);
DBCRETURN LOCALReceiveS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, void* pBuffer, DBCLEN cbBufferMax,
                        DBCLEN* pcbBuffer);

namespace ks::comm {
extern const ProtocolModule kLocalModule;
// Milliseconds a connect waits for a free instance in one round.
inline constexpr int kLocalBusyWaitMs = 5000;
}  // namespace ks::comm
