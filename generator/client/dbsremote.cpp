// The requests on statements of the database service. A statement is
// allocated, its cursor closed and freed by the service; the requests that
// carry SQL, bindings or values are not served yet and say so.
#include "generator/client/dbsremote.h"

#include <cstring>

#include "generator/client/dbsdiag.h"
#include "generator/client/dbsremote_request.h"
#include "lib/wire/dbccomm.h"

namespace ks::client {

namespace {
constexpr unsigned char kAllocStatement = 4;
constexpr const char* kNotServed = "This request is not available on a database service";
}  // namespace

bool RemoteAllocStatement(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement) {
    PDBSCONNECTION_S conn = Statement->connection;
    SendIdentifierRequest(hMsgQueue, conn, kAllocStatement, conn->session);
    if (!ReplyExpected(hMsgQueue)) {
        return false;
    }
    DBCReceiveStringS(hMsgQueue, conn->transportconn, conn->codetable, Statement->statement,
                      sizeof Statement->statement);
    ReceiveQueueImage(hMsgQueue, conn);
    return ReplyExpected(hMsgQueue) && Statement->statement[0] != '\0' &&
           std::strcmp(Statement->statement, "0") != 0;
}

void RemoteStatementRequest(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement, RemoteRequest request) {
    if (request != RemoteRequest::kCloseCursor && request != RemoteRequest::kFreeStatement) {
        RegisterError(hMsgQueue, "HYC00", kNotServed);
        return;
    }
    PDBSCONNECTION_S conn = Statement->connection;
    SendIdentifierRequest(hMsgQueue, conn, static_cast<unsigned char>(request),
                          Statement->statement);
    if (ReplyExpected(hMsgQueue)) {
        ReceiveQueueImage(hMsgQueue, conn);
    }
}

}  // namespace ks::client
