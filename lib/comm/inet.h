// The TCP protocol module ("Protocol=TCP").
//
// Connection-string attributes (exact, case-sensitive names; an attribute
// without a value is ignored; the last occurrence wins except for
// "ServerName", which is taken only while no host is known yet):
//   Host            host name or dotted IPv4 address of the server
//   ServerName      host name used when "Host" gives none
//   Port            service name or port number (default "kestrum")
//   ReceiveTimeout  seconds a reply may take, from the first wait for it to
//                   its last byte (0: no limit)
//   PacketSize      largest piece handed to one socket send (default 1000;
//                   0 or less: no cutting)
// Every connection probes its server while it is quiet (kDeadServerProbing),
// so a server whose host went away, or a connection that broke without a
// close, fails a waiting receive within about 25 seconds even without a
// receive time-out; a live server that answers slowly is waited for.
// Messages: "TCP connection error " + step + WinSock error number, and
// "Timeout reached while waiting for data".
#pragma once

#include "lib/base/platform/channels/socket.h"
#include "lib/comm/protocol.h"

DBCHANDLE INETAllocEnvS(DBCHANDLE hMsgQueue);
DBCRETURN INETFreeEnvS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv);
DBCHANDLE INETConnectS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv, const KSCHAR_T* ConnStr,
                       DBCLEN cConnStr);
DBCRETURN INETDisconnectS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect);
// Listens on "Host" (empty: every address) and "Port"; "Port=0" takes a free
// port, which INETGetListenPortS tells.
DBCHANDLE INETListenS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv, const KSCHAR_T* ConnStr, DBCLEN cConnStr,
                      COMMCLIENTPROC ClientProc, void* Parm);
DBCRETURN INETStopS(DBCHANDLE hMsgQueue, DBCHANDLE hListen);
DBCRETURN INETSendS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, const void* pBuffer, DBCLEN cbBuffer);
DBCRETURN INETReceiveS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, void* pBuffer, DBCLEN cbBufferMax,
                       DBCLEN* pcbBuffer);
// The peer's dotted IPv4 address, copied as DBCStrCpyS does.
DBCRETURN INETGetPeerAddressS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, KSCHAR_T* Buffer,
                              DBCLEN cBuffer);
// The port number a listener is bound to.
DBCRETURN INETGetListenPortS(DBCHANDLE hMsgQueue, DBCHANDLE hListen, int* Port);

namespace ks::comm {
extern const ProtocolModule kInetModule;
// The first probe after 10 quiet seconds, then one every 5 seconds; three
// unanswered ones end the connection.
inline constexpr ks::os::KeepAlive kDeadServerProbing{10, 5, 3};
}  // namespace ks::comm
