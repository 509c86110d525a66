// The operations through which the transport facade drives a protocol module.
//
// Every protocol module ("Local", "TCP", "DetachedServer") offers the same
// eight operations under its prefix, each taking the caller's message queue
// first; the module parses the connection string itself. Handles are the
// module's own numbers (lib/comm/handlespace.h), 0 for none.
#pragma once

#include <cstdint>

#include "lib/dbc/messages/types.h"

// Called once for every client a listening connection accepts, on a thread
// of the listener, with the new connection's handle and the parameter given
// to Listen. The connection is closed when the procedure returns.
using COMMCLIENTPROC = void (*)(DBCHANDLE hConnect, void* Parm);

namespace ks::comm {

struct ProtocolModule {
    DBCHANDLE (*AllocEnv)(DBCHANDLE hMsgQueue);
    DBCRETURN (*FreeEnv)(DBCHANDLE hMsgQueue, DBCHANDLE hEnv);
    DBCHANDLE(*Connect)
    (DBCHANDLE hMsgQueue, DBCHANDLE hEnv, const KSCHAR_T* ConnStr, DBCLEN cConnStr);
    DBCRETURN (*Disconnect)(DBCHANDLE hMsgQueue, DBCHANDLE hConnect);
    DBCHANDLE(*Listen)
    (DBCHANDLE hMsgQueue, DBCHANDLE hEnv, const KSCHAR_T* ConnStr, DBCLEN cConnStr,
     COMMCLIENTPROC ClientProc, void* Parm);
    DBCRETURN (*Stop)(DBCHANDLE hMsgQueue, DBCHANDLE hListen);
    DBCRETURN(*Send)
    (DBCHANDLE hMsgQueue, DBCHANDLE hConnect, const void* pBuffer, DBCLEN cbBuffer);
    // 100 at the end of the stream.
    DBCRETURN(*Receive)
    (DBCHANDLE hMsgQueue, DBCHANDLE hConnect, void* pBuffer, DBCLEN cbBufferMax, DBCLEN* pcbBuffer);
};

// Entry types of every module's handle space.
inline constexpr std::uint8_t kEnvironment = 1;
inline constexpr std::uint8_t kListener = 2;
inline constexpr std::uint8_t kConnection = 3;

}  // namespace ks::comm
