// The requests on statements of the database service (4 to 15).
#include "generator/client/remote/dbsremote.h"

#include <cstdio>
#include <cstdlib>

#include "generator/client/dbsdiag.h"
#include "generator/client/remote/dbsremote_codec.h"
#include "generator/client/remote/dbsremote_request.h"
#include "lib/wire/dbccomm.h"

namespace ks::client {

namespace {

// Runs each request on a statement as one RemoteExchange: Begin sends the opcode and an
// identifier, the operands follow, End flushes, and the reply is read up to the queue image that
// closes it. RemoteAllocStatement names the session and gets the statement's identifier back;
// RemoteStatementRequest names that identifier, so allocation must come first. The order of the
// send calls is the order on the wire, and a reply's contents are stored only when the exchange
// says they are for the caller.
constexpr unsigned char kAllocStatement = 4;

// A null text is passed on with length 0 whatever length came with it, so DBC_NTS is never paired
// with a null pointer.
void SendText(const WireLink& link, const RemoteText& text) {
    DBCSendStringS(link.queue, link.connection, link.table, text.text,
                   text.text != nullptr ? text.length : 0);
}

// The array whose values or shapes the request carries, if any.
const DBSBINDINGS_S* ValuesOf(PDBSSTATEMENT_S stmt, RemoteRequest request,
                              const RemoteOperands& operands) {
    // A fetch is checked too: its column types decide how the reply is read, so an unreadable type
    // has to be found before the request leaves. Describe requests give null, which AllEncodable
    // accepts.
    switch (request) {
        case RemoteRequest::kExecDirect:
        case RemoteRequest::kExecute:
        case RemoteRequest::kTables:
            return stmt->params;
        case RemoteRequest::kFetch:
            return stmt->columns;
        case RemoteRequest::kBindParams:
        case RemoteRequest::kBindColumns:
            return operands.bindings;
        default:
            return nullptr;
    }
}

void SendOperands(const WireLink& link, PDBSSTATEMENT_S stmt, RemoteRequest request,
                  const RemoteOperands& operands) {
    switch (request) {
        case RemoteRequest::kExecDirect:
            SendText(link, operands.sql);
            SendValues(link, stmt->params);
            break;
        case RemoteRequest::kPrepare:
            SendText(link, operands.sql);
            break;
        case RemoteRequest::kDescribeParams:
        case RemoteRequest::kDescribeColumns:
        case RemoteRequest::kBindParams:
        case RemoteRequest::kBindColumns:
            SendBindings(link, operands.bindings);
            break;
        case RemoteRequest::kExecute:
            SendValues(link, stmt->params);
            break;
        case RemoteRequest::kTables:
            // Each name carries its own null flag, so a null name and an empty one stay different
            // on the wire.
            for (const RemoteText& name : operands.names) {
                SendCatalogName(link, name.text, name.length);
            }
            SendValues(link, stmt->params);
            break;
        default:
            break;
    }
}

// Only the describe requests and the fetch have contents ahead of the queue image. The image is
// read for every request, since one left behind would be taken for the start of the next reply.
void ReceiveReply(DBCHANDLE hMsgQueue, RemoteExchange& exchange, PDBSSTATEMENT_S stmt,
                  RemoteRequest request, const RemoteOperands& operands) {
    switch (request) {
        case RemoteRequest::kDescribeParams:
        case RemoteRequest::kDescribeColumns:
            ReceiveBindings(exchange.link(), operands.bindings, exchange.forCaller());
            break;
        case RemoteRequest::kFetch:
            ReceiveValues(hMsgQueue, exchange.link(), stmt->columns, exchange.forCaller());
            break;
        default:
            break;
    }
    exchange.ReceiveQueueImage();
}

}  // namespace

bool RemoteAllocStatement(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement) {
    PDBSCONNECTION_S conn = Statement->connection;
    RemoteExchange exchange(hMsgQueue, conn);
    if (!exchange.Begin(kAllocStatement, conn->session) || !exchange.End()) {
        return false;
    }
    const WireLink& link = exchange.link();
    // A reply that is not for the caller is still read, into a null target, so that the queue
    // image comes next in the stream.
    DBCReceiveStringS(link.queue, link.connection, link.table,
                      exchange.forCaller() ? Statement->statement : nullptr,
                      sizeof Statement->statement);
    exchange.ReceiveQueueImage();
    // An identifier that reads as the number 0 refuses the statement.
    return exchange.forCaller() && link.ok() && ReplyExpected(hMsgQueue) &&
           std::strtol(Statement->statement, nullptr, 10) != 0;
}

void RemoteStatementRequest(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement, RemoteRequest request,
                            const RemoteOperands& operands) {
    std::int16_t ctype = 0;
    // This comes before the exchange exists: bytes already sent cannot be taken back, while a
    // refusal here leaves the stream untouched.
    if (!AllEncodable(ValuesOf(Statement, request, operands), ctype)) {
        // The longest number, -32768, makes a text of 51 characters, which fits with its
        // terminator.
        char text[64];
        std::snprintf(text, sizeof text, "C type %d has no encoding on a database service",
                      static_cast<int>(ctype));
        RegisterError(hMsgQueue, "HYC00", text);
        return;
    }
    RemoteExchange exchange(hMsgQueue, Statement->connection);
    // The enumerators are the opcodes themselves, so kFetch goes out as the byte 12.
    if (!exchange.Begin(static_cast<unsigned char>(request), Statement->statement)) {
        return;
    }
    SendOperands(exchange.link(), Statement, request, operands);
    if (exchange.End()) {
        ReceiveReply(hMsgQueue, exchange, Statement, request, operands);
    }
}

}  // namespace ks::client
