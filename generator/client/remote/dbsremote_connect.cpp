// The connection requests of the database service: connect (1), disconnect
// (2) and the connection information (3).
#include <cstring>

#include "generator/client/remote/dbsremote.h"
#include "generator/client/remote/dbsremote_request.h"
#include "lib/comm/comm.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/wire/dbccomm.h"
#include "lib/wire/wire_io.h"
#include "lib/conffile/confsections.h"

namespace ks::client {
namespace {

// Opens a session with the database service, reads the service's information record and ends the
// session. RemoteConnect looks up the server's connect string and code table, opens the transport,
// logs on and keeps the session identifier, which the information request and RemoteDisconnect
// send back. Handles are stored in the connection as soon as they are made, so RemoteDisconnect
// can release them after a connect that failed halfway. These requests work directly on the
// caller's queue, without a RemoteExchange.
constexpr const char* kServiceName = "DatabaseService";
constexpr unsigned char kConnect = 1;
constexpr unsigned char kDisconnect = 2;
constexpr unsigned char kConnectInfo = 3;
constexpr DBCLEN kServerMax = 128;
constexpr DBCLEN kConnectMax = 512;
constexpr DBCLEN kInfoTextMax = 256;

// One string of the information record: a heap copy without trailing blanks,
// null when blank.
KSCHAR_T* ReceiveInfoText(DBCHANDLE queue, PDBSCONNECTION_S conn) {
    // The local buffer bounds what is read; the copy comes from the connection's heap.
    KSCHAR_T text[kInfoTextMax] = {};
    DBCReceiveStringS(queue, conn->transportconn, conn->codetable, text, kInfoTextMax);
    return DBCStrAllocS(queue, conn->heap, text, DBC_NTS);
}

// The information record of reply 3; null when the service sent none.
PDBSINFO_S ReceiveInfo(DBCHANDLE queue, PDBSCONNECTION_S conn) {
    DBCHANDLE link = conn->transportconn;
    // A 0 here means that no fields follow, so the queue image is next.
    if (DBCReceiveLongS(queue, link, conn->codetable) == 0) {
        return nullptr;
    }
    auto* info = static_cast<PDBSINFO_S>(DBCAllocS(queue, conn->heap, sizeof(DBSINFO_S)));
    if (info == nullptr) {
        return nullptr;
    }
    std::memset(info, 0, sizeof *info);
    // The order of this list and of the next is the wire order: four unsigned longs, then eleven
    // strings. Moving a member would put each value into the wrong field without any error.
    for (KSBYTE_T* flag :
         {&info->createtable, &info->tableconstraints, &info->createindex, &info->dropindex}) {
        *flag = static_cast<KSBYTE_T>(DBCReceiveUnsignedLongS(queue, link, conn->codetable));
    }
    for (KSCHAR_T** name :
         {&info->quotechar, &info->binaryname, &info->charname, &info->tinyintname,
          &info->smallintname, &info->integername, &info->realname, &info->floatname,
          &info->doublename, &info->numericname, &info->decimalname}) {
        *name = ReceiveInfoText(queue, conn);
    }
    return info;
}

}  // namespace

bool RemoteConnect(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection, const KSCHAR_T* Server,
                   DBCLEN cServer, const KSCHAR_T* ConnStr, DBCLEN cConnStr, KSCHAR_T* ConnStrOut,
                   DBCLEN cConnStrOutMax) {
    // The caller's name may come with a length instead of a terminator; the local copy lets both
    // lookups below take DBC_NTS.
    KSCHAR_T server[kServerMax] = {};
    DBCStrCpyS(nullptr, server, kServerMax, Server, cServer);
    KSCHAR_T connect[kConnectMax] = {};
    CONFGetLocationConnectS(server, DBC_NTS, connect, kConnectMax);
    Connection->codetable = CONFGetLocationCodeTableS(server, DBC_NTS);
    Connection->transportenv = COMMAllocEnvS(hMsgQueue, nullptr, 0);
    if (Connection->transportenv == nullptr) {
        return false;
    }
    Connection->transportconn =
        DBCConnectS(hMsgQueue, Connection->transportenv, Connection->codetable, connect, DBC_NTS);
    DBCHANDLE link = Connection->transportconn;
    if (link == nullptr) {
        return false;
    }
    // The service name goes out once per transport, ahead of the first opcode. Later requests on
    // this connection start with the opcode.
    DBCSendStringS(hMsgQueue, link, Connection->codetable, kServiceName, DBC_NTS);
    ks::wire::SendBytes(hMsgQueue, link, &kConnect, 1);
    DBCSendStringS(hMsgQueue, link, Connection->codetable, ConnStr, cConnStr);
    // The call without data ends the request and flushes it; the reply is read only after this.
    COMMSendS(hMsgQueue, link, nullptr, 0);
    if (DBCGetMsgCodeS(hMsgQueue) < 0) {
        return false;
    }
    // The reply holds the session identifier, the completed connection string and the queue image,
    // in this order.
    DBCReceiveStringS(hMsgQueue, link, Connection->codetable, Connection->session,
                      sizeof Connection->session);
    // Without room for it the completed string is read and dropped.
    DBCReceiveStringS(hMsgQueue, link, Connection->codetable,
                      cConnStrOutMax > 0 ? ConnStrOut : nullptr, cConnStrOutMax);
    ReceiveQueueImage(hMsgQueue, Connection);
    // The session is judged after the queue image has been read, so the service's own messages
    // reach the caller even when it refuses with "0" or an empty identifier.
    if (!ReplyExpected(hMsgQueue) || std::strcmp(Connection->session, "0") == 0 ||
        Connection->session[0] == '\0') {
        return false;
    }
    SendIdentifierRequest(hMsgQueue, Connection, kConnectInfo, Connection->session);
    // The session is already stored, so RemoteDisconnect can still end it if this step fails. A
    // null record is no failure by itself; the queue code alone decides the result.
    Connection->info = ReceiveInfo(hMsgQueue, Connection);
    ReceiveQueueImage(hMsgQueue, Connection);
    return ReplyExpected(hMsgQueue);
}

void RemoteDisconnect(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection) {
    // The transport may already be null, because a RemoteExchange closes it after a stream fault.
    // Then only the environment is left to free.
    if (Connection->transportconn != nullptr) {
        if (Connection->session[0] != '\0') {
            // No reply is read for this request; the transport is closed right after it.
            SendIdentifierRequest(hMsgQueue, Connection, kDisconnect, Connection->session);
        }
        COMMDisconnectS(hMsgQueue, Connection->transportconn);
        Connection->transportconn = nullptr;
    }
    // The environment goes after the connection that was opened from it. With both handles set to
    // null, a second call does nothing.
    if (Connection->transportenv != nullptr) {
        COMMFreeEnvS(hMsgQueue, Connection->transportenv);
        Connection->transportenv = nullptr;
    }
}

}  // namespace ks::client
