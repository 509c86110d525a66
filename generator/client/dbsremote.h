// The remote back end of the database client: connections served by a
// database service over the system's transport. Connections are made, closed
// and described by the service; the requests on statements are not served
// yet and report that.
#pragma once

#include "generator/client/dbsclient.h"

namespace ks::client {

// Fills the remote part of `Connection` (step 3 of the connect); failures go
// to the queue. `Server` is the name without trailing blanks. False when the
// connection was not made (also when the service refused it without a
// message); what was opened stays in `Connection` for RemoteDisconnect.
bool RemoteConnect(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection, const KSCHAR_T* Server,
                   DBCLEN cServer, const KSCHAR_T* ConnStr, DBCLEN cConnStr, KSCHAR_T* ConnStrOut,
                   DBCLEN cConnStrOutMax);
// Ends the session, when there is one, and closes the transport.
void RemoteDisconnect(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection);
// False when the service gave no statement.
bool RemoteAllocStatement(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement);
// Sends request `request` with the statement's identifier and operands and
// reads the reply. The operands are those of the operation of that request.
enum class RemoteRequest {
    kExecDirect = 5,
    kPrepare = 6,
    kDescribeParams = 7,
    kDescribeColumns = 8,
    kBindParams = 9,
    kBindColumns = 10,
    kExecute = 11,
    kFetch = 12,
    kCloseCursor = 13,
    kFreeStatement = 14,
    kTables = 15,
};
void RemoteStatementRequest(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement, RemoteRequest request);

}  // namespace ks::client
