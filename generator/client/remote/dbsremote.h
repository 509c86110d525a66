// The remote back end of the database client: connections and statements
// served by a database service over the system's transport.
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
// The requests on a statement, by opcode.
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
// A text operand with the caller's length (DBC_NTS: terminated).
struct RemoteText {
    const KSCHAR_T* text = nullptr;
    DBCLEN length = 0;
};
// The operands of a request beside the statement's identifier and its bound
// arrays: the SQL text (5, 6), the binding array (7 to 10), the catalog,
// schema, table and table type names (15).
struct RemoteOperands {
    RemoteText sql;
    PDBSBINDINGS_S bindings = nullptr;
    RemoteText names[4];
};
// Sends `request` with the statement's identifier and its operands (request
// 5, 11 and 15 also the values of the bound parameters) and reads the reply
// (12: into the bound columns). A request whose values would carry a C type
// without an encoding is refused with "HYC00" before anything is sent.
void RemoteStatementRequest(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement, RemoteRequest request,
                            const RemoteOperands& operands);

}  // namespace ks::client
