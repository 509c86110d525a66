// The client API: handles, the choice of back end, and dispatch.
#include "generator/client/dbsclient.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "generator/client/local/dbslocal.h"
#include "generator/client/remote/dbsremote.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/strings/dbcstring.h"

namespace {

using ks::client::RemoteOperands;
using ks::client::RemoteRequest;

// Size passed for the heap that each connection gets. The connection handle and the statement
// handles made on it are allocated from that heap.
constexpr KSSIZE_T kHeapSize = 1024;

// Results are read back from the message queue, so an error that was already there before a call
// is returned as that call's code too.
DBCRETURN Code(DBCHANDLE hMsgQueue) {
    return DBCGetMsgCodeS(hMsgQueue);
}

// Negative codes are errors; DBC_NO_DATA is tested separately so that a connect ending with it
// also counts as failed.
bool CallFailed(DBCRETURN code) {
    return code < 0 || code == DBC_NO_DATA;
}

// Closes the back end of a connection and frees its handle. While the
// caller's queue holds an error the connection reports nothing there, but it
// is closed all the same (into a scratch queue): a handle that is gone must
// not leave its database session behind.
void Close(DBCHANDLE hMsgQueue, PDBSCONNECTION_S conn) {
    // If the scratch queue cannot be created, the close falls back to the caller's queue rather
    // than being skipped.
    DBCHANDLE scratch = Code(hMsgQueue) < 0 ? DBCCreateMsgQueueS(nullptr) : nullptr;
    DBCHANDLE queue = scratch != nullptr ? scratch : hMsgQueue;
    if (conn->remote) {
        ks::client::RemoteDisconnect(queue, conn);
    } else {
        // After a failed local connect, conn->local is still null when it is passed here.
        DBSLocalDisconnectS(queue, conn->local);
    }
    DBCDestroyMsgQueueS(scratch);
    // This has to come last: the handle itself lives in this heap, and so do the connection's
    // statement handles. None of them may be used afterwards.
    DBCDestroyHeapS(conn->heap);
}

// Sets only the SQL operand and leaves the others at their defaults, as WithBindings does for the
// bindings.
RemoteOperands WithSql(const KSCHAR_T* sql, DBCLEN length) {
    RemoteOperands operands;
    operands.sql = {sql, length};
    return operands;
}

RemoteOperands WithBindings(PDBSBINDINGS_S bindings) {
    RemoteOperands operands;
    operands.bindings = bindings;
    return operands;
}

RemoteOperands WithNames(const std::array<ks::client::RemoteText, 4>& names) {
    RemoteOperands operands;
    std::copy(names.begin(), names.end(), operands.names);
    return operands;
}

// Runs a statement operation on the statement's back end: `local` for a
// local statement, the request with its operands for a remote one.
template <typename Local>
DBCRETURN Dispatch(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S stmt, RemoteRequest request,
                   const RemoteOperands& operands, Local local) {
    // A null statement reaches no back end and adds no message; the caller gets the code the queue
    // already held.
    if (stmt == nullptr) {
        return Code(hMsgQueue);
    }
    // The two paths report differently: a remote request's outcome is taken from the queue, while
    // a local call's own return value is passed on.
    if (stmt->remote) {
        ks::client::RemoteStatementRequest(hMsgQueue, stmt, request, operands);
        return Code(hMsgQueue);
    }
    return local(stmt->local);
}

// The same for the catalog operations that only local statements have.
template <typename Local>
DBCRETURN LocalOnly(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S stmt, Local local) {
    // For a remote statement nothing is sent and no message is added here, so the result is just
    // the queue's current code.
    if (stmt == nullptr || stmt->remote) {
        return Code(hMsgQueue);
    }
    return local(stmt->local);
}

}  // namespace

// Makes a heap, puts a zeroed handle in it, then lets the server name choose the back end: an
// empty name connects locally, any other name remotely. The caller owns the returned handle and
// ends it with DBSDisconnectS. On failure it returns null and everything made so far is released.
PDBSCONNECTION_S DBSConnectS(DBCHANDLE hMsgQueue, const KSCHAR_T* Server, DBCLEN cServer,
                             const KSCHAR_T* ConnStr, DBCLEN cConnStr, KSCHAR_T* ConnStrOut,
                             DBCLEN cConnStrOutMax) {
    KSHEAP heap = DBCCreateHeapS(hMsgQueue, kHeapSize);
    auto* conn = static_cast<PDBSCONNECTION_S>(
        heap != nullptr ? DBCAllocS(hMsgQueue, heap, sizeof(DBSCONNECTION_S)) : nullptr);
    if (conn == nullptr) {
        DBCDestroyHeapS(heap);
        return nullptr;
    }
    // Close reads these fields even after a failed connect, so they must start as null and zero. A
    // zero `remote` also means a local connection.
    std::memset(conn, 0, sizeof *conn);
    // Must follow the memset, which would otherwise clear it and leave Close without the heap to
    // destroy.
    conn->heap = heap;
    DBCLEN serverLength = DBCStrLenS(Server, cServer);
    bool made = false;
    if (serverLength == 0) {
        conn->local = DBSLocalConnectS(hMsgQueue, ConnStr, cConnStr, ConnStrOut, cConnStrOutMax);
        made = conn->local != nullptr;
    } else {
        // Set before the attempt, so that if it fails Close takes the remote path.
        conn->remote = 1;
        made = ks::client::RemoteConnect(hMsgQueue, conn, Server, serverLength, ConnStr, cConnStr,
                                         ConnStrOut, cConnStrOutMax);
    }
    // Both tests count: a back end may return a handle and still leave an error in the queue. A
    // queue that already held an error on entry therefore makes the connect fail, even when the
    // back end succeeded.
    if (CallFailed(Code(hMsgQueue)) || !made) {
        // The half-made connection goes without adding to the caller's report.
        DBCHANDLE scratch = DBCCreateMsgQueueS(nullptr);
        // Without a scratch queue the caller's is passed, and Close then tries once more for a
        // scratch queue of its own if an error is held there.
        Close(scratch != nullptr ? scratch : hMsgQueue, conn);
        DBCDestroyMsgQueueS(scratch);
        return nullptr;
    }
    return conn;
}

// Destroys the connection's heap, so its statements must be freed before this call, not after it.
DBCRETURN DBSDisconnectS(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection) {
    if (Connection != nullptr) {
        Close(hMsgQueue, Connection);
    }
    return Code(hMsgQueue);
}

PDBSINFO_S DBSGetConnectInfoS(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection) {
    // A pending error hides the information even for a valid connection, so the queue must be free
    // of errors before asking.
    if (Connection == nullptr || Code(hMsgQueue) < 0) {
        return nullptr;
    }
    return Connection->remote ? Connection->info : DBSLocalGetConnectInfoS(Connection->local);
}

PDBSSTATEMENT_S DBSAllocStatementS(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection) {
    if (Connection == nullptr) {
        return nullptr;
    }
    // Taken from the connection's heap, so a statement cannot outlive its connection.
    auto* stmt = static_cast<PDBSSTATEMENT_S>(
        DBCAllocS(hMsgQueue, Connection->heap, sizeof(DBSSTATEMENT_S)));
    if (stmt == nullptr) {
        return nullptr;
    }
    std::memset(stmt, 0, sizeof *stmt);
    // Both fields are set before the back end is called, because RemoteAllocStatement gets only
    // the statement and can reach the connection only through it. The copied `remote` flag then
    // steers each later dispatch.
    stmt->connection = Connection;
    stmt->remote = Connection->remote;
    // The local branch stores the new back end statement and tests it in one expression; a null
    // one means failure.
    bool made =
        stmt->remote
            ? ks::client::RemoteAllocStatement(hMsgQueue, stmt)
            : (stmt->local = DBSLocalAllocStatementS(hMsgQueue, Connection->local)) != nullptr;
    if (!made) {
        DBCFreeS(stmt);
        return nullptr;
    }
    return stmt;
}

DBCRETURN DBSExecDirectS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement, const KSCHAR_T* Sql,
                         DBCLEN cSql) {
    // The operands are built for local statements as well, though only a remote request uses them.
    // The lambda may capture by reference because Dispatch runs it before returning.
    return Dispatch(hMsgQueue, Statement, RemoteRequest::kExecDirect, WithSql(Sql, cSql),
                    [&](auto* local) { return DBSLocalExecDirectS(hMsgQueue, local, Sql, cSql); });
}

DBCRETURN DBSPrepareS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement, const KSCHAR_T* Sql,
                      DBCLEN cSql) {
    return Dispatch(hMsgQueue, Statement, RemoteRequest::kPrepare, WithSql(Sql, cSql),
                    [&](auto* local) { return DBSLocalPrepareS(hMsgQueue, local, Sql, cSql); });
}

DBCRETURN DBSDescribeParamsS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement,
                             PDBSBINDINGS_S Bindings) {
    return Dispatch(
        hMsgQueue, Statement, RemoteRequest::kDescribeParams, WithBindings(Bindings),
        [&](auto* local) { return DBSLocalDescribeParamsS(hMsgQueue, local, Bindings); });
}

DBCRETURN DBSDescribeColumnsS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement,
                              PDBSBINDINGS_S Bindings) {
    return Dispatch(
        hMsgQueue, Statement, RemoteRequest::kDescribeColumns, WithBindings(Bindings),
        [&](auto* local) { return DBSLocalDescribeColumnsS(hMsgQueue, local, Bindings); });
}

DBCRETURN DBSBindParamsS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement, PDBSBINDINGS_S Bindings) {
    if (Statement != nullptr) {
        // The handle keeps the caller's pointer, and does so before the back end has answered, so
        // it stays set even if the binding is refused.
        Statement->params = Bindings;
    }
    return Dispatch(hMsgQueue, Statement, RemoteRequest::kBindParams, WithBindings(Bindings),
                    [&](auto* local) { return DBSLocalBindParamsS(hMsgQueue, local, Bindings); });
}

DBCRETURN DBSBindColumnsS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement, PDBSBINDINGS_S Bindings) {
    if (Statement != nullptr) {
        // Recorded separately from the parameter bindings, so binding columns leaves those in
        // place.
        Statement->columns = Bindings;
    }
    return Dispatch(hMsgQueue, Statement, RemoteRequest::kBindColumns, WithBindings(Bindings),
                    [&](auto* local) { return DBSLocalBindColumnsS(hMsgQueue, local, Bindings); });
}

DBCRETURN DBSExecuteS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement) {
    // Carries no operands: parameters have to be bound beforehand with DBSBindParamsS.
    return Dispatch(hMsgQueue, Statement, RemoteRequest::kExecute, {},
                    [&](auto* local) { return DBSLocalExecuteS(hMsgQueue, local); });
}

DBCRETURN DBSTablesS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement, const KSCHAR_T* Catalog,
                     DBCLEN cCatalog, const KSCHAR_T* Schema, DBCLEN cSchema, const KSCHAR_T* Table,
                     DBCLEN cTable, const KSCHAR_T* TableType, DBCLEN cTableType) {
    // The one catalog query here that also goes to a remote back end; the others use LocalOnly.
    return Dispatch(
        hMsgQueue, Statement, RemoteRequest::kTables,
        WithNames(
            {{{Catalog, cCatalog}, {Schema, cSchema}, {Table, cTable}, {TableType, cTableType}}}),
        [&](auto* local) {
            return DBSLocalTablesS(hMsgQueue, local, Catalog, cCatalog, Schema, cSchema, Table,
                                   cTable, TableType, cTableType);
        });
}

DBCRETURN DBSColumnsS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement, const KSCHAR_T* Catalog,
                      DBCLEN cCatalog, const KSCHAR_T* Schema, DBCLEN cSchema,
                      const KSCHAR_T* Table, DBCLEN cTable, const KSCHAR_T* Column,
                      DBCLEN cColumn) {
    return LocalOnly(hMsgQueue, Statement, [&](auto* local) {
        return DBSLocalColumnsS(hMsgQueue, local, Catalog, cCatalog, Schema, cSchema, Table, cTable,
                                Column, cColumn);
    });
}

DBCRETURN DBSStatisticsS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement, const KSCHAR_T* Catalog,
                         DBCLEN cCatalog, const KSCHAR_T* Schema, DBCLEN cSchema,
                         const KSCHAR_T* Table, DBCLEN cTable) {
    return LocalOnly(hMsgQueue, Statement, [&](auto* local) {
        return DBSLocalStatisticsS(hMsgQueue, local, Catalog, cCatalog, Schema, cSchema, Table,
                                   cTable);
    });
}

DBCRETURN DBSPrimaryKeysS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement, const KSCHAR_T* Catalog,
                          DBCLEN cCatalog, const KSCHAR_T* Schema, DBCLEN cSchema,
                          const KSCHAR_T* Table, DBCLEN cTable) {
    return LocalOnly(hMsgQueue, Statement, [&](auto* local) {
        return DBSLocalPrimaryKeysS(hMsgQueue, local, Catalog, cCatalog, Schema, cSchema, Table,
                                    cTable);
    });
}

DBCRETURN DBSGetTypeInfoS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement) {
    return LocalOnly(hMsgQueue, Statement,
                     [&](auto* local) { return DBSLocalGetTypeInfoS(hMsgQueue, local); });
}

DBCRETURN DBSFetchS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement) {
    return Dispatch(hMsgQueue, Statement, RemoteRequest::kFetch, {},
                    [&](auto* local) { return DBSLocalFetchS(hMsgQueue, local); });
}

DBCRETURN DBSCloseCursorS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement) {
    return Dispatch(hMsgQueue, Statement, RemoteRequest::kCloseCursor, {},
                    [&](auto* local) { return DBSLocalCloseCursorS(hMsgQueue, local); });
}

DBCRETURN DBSFreeStatementS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement) {
    // The back end's statement goes first, since Dispatch still reads `remote` and `local` from
    // the handle that is freed below.
    DBCRETURN code =
        Dispatch(hMsgQueue, Statement, RemoteRequest::kFreeStatement, {},
                 [&](auto* local) { return DBSLocalFreeStatementS(hMsgQueue, local); });
    // Freed whatever the code says, so a caller that gets an error must not try again with the
    // same handle.
    DBCFreeS(Statement);
    return code;
}

// Gives 0 without calling a back end for a null or remote statement; otherwise the local back
// end's result is returned.
int DBSBeginTransactionS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement) {
    return Statement == nullptr || Statement->remote
               ? 0
               : DBSLocalBeginTransactionS(hMsgQueue, Statement->local);
}

DBCRETURN DBSEndTransactionS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement, int Commit) {
    // Matches DBSBeginTransactionS: on a remote statement neither commit nor rollback is sent, and
    // the queue's code comes back.
    return LocalOnly(hMsgQueue, Statement, [&](auto* local) {
        return DBSLocalEndTransactionS(hMsgQueue, local, Commit);
    });
}
