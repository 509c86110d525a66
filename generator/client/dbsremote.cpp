#include "generator/client/dbsremote.h"

#include "generator/client/dbsdiag.h"
#include "lib/dbc/dbcstring.h"

namespace ks::client {

void RemoteConnect(DBCHANDLE hMsgQueue, PDBSCONNECTION_S /*Connection*/, const KSCHAR_T* Server,
                   DBCLEN cServer, const KSCHAR_T* /*ConnStr*/, DBCLEN /*cConnStr*/,
                   KSCHAR_T* /*ConnStrOut*/, DBCLEN /*cConnStrOutMax*/) {
    char server[256] = {};
    DBCStrCpyS(nullptr, server, sizeof server, Server, cServer);
    RegisterError(hMsgQueue, "08001", "Database service connections are not available: ", server);
}

void RemoteDisconnect(DBCHANDLE /*hMsgQueue*/, PDBSCONNECTION_S /*Connection*/) {}

bool RemoteAllocStatement(DBCHANDLE /*hMsgQueue*/, PDBSSTATEMENT_S /*Statement*/) {
    return false;
}

void RemoteStatementRequest(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S /*Statement*/,
                            RemoteRequest /*request*/) {
    RegisterError(hMsgQueue, "08003", "Database service connections are not available");
}

}  // namespace ks::client
