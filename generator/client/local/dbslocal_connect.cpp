// Local connections and statements: connect, disconnect, allocation, release.
#include <atomic>
#include <cstring>

#include "generator/client/dbsdiag.h"
#include "generator/client/local/dbslocal.h"
#include "generator/client/dbsprompt.h"
#include "generator/client/dbswindow.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/dbclist.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

using ks::client::CopyDiagnostics;
using ks::odbc::Failed;
using ks::odbc::SqlText;

constexpr KSSIZE_T kConnectHeapSize = 1024;
// Serves both as the size of the buffer in DBSLocalConnectS and as the capacity told to the driver
// in DriverConnect, so the two must stay equal.
constexpr SQLSMALLINT kConnStrOutMax = 1024;

// A negative value leaves the driver's own answer in force. 0 forces one shared connection, 1 or
// more a connection for each statement.
std::atomic<int> forcedMaxActivities{-1};

// Closes and frees an ODBC connection handle.
void ReleaseDbc(DBCHANDLE hMsgQueue, SQLHDBC dbc, bool connected) {
    // A null handle is normal here: a statement on the shared connection has none of its own, and
    // callers pass it without a test.
    if (dbc == SQL_NULL_HDBC) {
        return;
    }
    // ODBC refuses to free a handle that is still connected, so the disconnect comes first. Its
    // messages are copied while the handle still exists.
    if (connected) {
        CopyDiagnostics(hMsgQueue, SQL_HANDLE_DBC, dbc, SQLDisconnect(dbc));
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
}

// Also used for a half-built connection, whose null handles are skipped. The heap goes last
// because conn itself lives in it; neither conn nor a statement allocated from it may be used
// afterwards.
void Release(DBCHANDLE hMsgQueue, PDBSLOCALCONNECTION_S conn, bool connected) {
    ReleaseDbc(hMsgQueue, conn->dbc, connected);
    if (conn->env != SQL_NULL_HENV) {
        SQLFreeHandle(SQL_HANDLE_ENV, conn->env);
    }
    DBCDestroyHeapS(conn->heap);
}

// SQLDriverConnect with the prompt choice. Where no dialog can be shown, a
// connect that would need one fails with a message saying so instead of
// waiting for a window that never comes.
SQLRETURN DriverConnect(DBCHANDLE hMsgQueue, SQLHDBC dbc, std::string_view connstr, bool prompt,
                        SQLCHAR* out, SQLSMALLINT* outLength) {
    SQLHWND window = prompt ? ks::client::DialogParentWindow() : nullptr;
    // SQL_DRIVER_COMPLETE_REQUIRED opens a dialog only if the string lacks something the driver
    // needs; SQL_DRIVER_NOPROMPT fails in that case.
    SQLUSMALLINT mode = window != nullptr ? SQL_DRIVER_COMPLETE_REQUIRED : SQL_DRIVER_NOPROMPT;
    SQLRETURN rc = CopyDiagnostics(hMsgQueue, SQL_HANDLE_DBC, dbc,
                                   SQLDriverConnect(dbc, window, SqlText(connstr.data()),
                                                    static_cast<SQLSMALLINT>(connstr.size()), out,
                                                    kConnStrOutMax, outLength, mode));
    // Added after the driver's own messages, and only if a prompt was wanted but no window was
    // found. A connect that asked for no prompt reports the driver's messages alone.
    if (rc < 0 && prompt && window == nullptr) {
        ks::client::RegisterError(hMsgQueue, "IM008",
                                  "The connection string is incomplete and no connect dialog can "
                                  "be shown here: give every value the driver needs");
    }
    return rc;
}

// Step 6 of the connect: a driver that limits its active statements gets a
// connection per statement. False on failure.
bool ChooseStatementConnections(DBCHANDLE hMsgQueue, PDBSLOCALCONNECTION_S conn) {
    SQLUSMALLINT maxActivities = 0;
    SQLRETURN rc = CopyDiagnostics(hMsgQueue, SQL_HANDLE_DBC, conn->dbc,
                                   SQLGetInfo(conn->dbc, SQL_MAX_CONCURRENT_ACTIVITIES,
                                              &maxActivities, sizeof maxActivities, nullptr));
    if (Failed(rc)) {
        return false;
    }
    // A forced value replaces the driver's answer, even one of 0.
    if (int forced = forcedMaxActivities.load(); forced >= 0) {
        maxActivities = static_cast<SQLUSMALLINT>(forced);
    }
    // In ODBC 0 means no limit or an unknown one, and the shared connection stays. With an answer
    // of 1 it is closed, and its null handle later tells DBSLocalAllocStatementS to open one for
    // each statement. The environment stays, as those connections are allocated from it.
    if (maxActivities != 0) {
        ReleaseDbc(hMsgQueue, conn->dbc, true);
        conn->dbc = SQL_NULL_HDBC;
    }
    return true;
}

// Connects a statement's own connection without prompting: with the
// completed string of the first connect, else with the caller's string, for
// drivers whose completed string does not name them again (SQLite's).
bool ConnectStatement(DBCHANDLE hMsgQueue, PDBSLOCALCONNECTION_S conn, SQLHDBC dbc) {
    auto connect = [&](DBCHANDLE queue, const KSCHAR_T* connstr) {
        SQLSMALLINT ignored = 0;
        return !Failed(CopyDiagnostics(
            queue, SQL_HANDLE_DBC, dbc,
            SQLDriverConnect(dbc, nullptr, SqlText(connstr != nullptr ? connstr : ""), SQL_NTS,
                             nullptr, 0, &ignored, SQL_DRIVER_NOPROMPT)));
    };
    // The first attempt writes to a queue of its own, so that its errors do not reach the caller
    // when the second attempt succeeds.
    DBCHANDLE scratch = DBCCreateMsgQueueS(hMsgQueue);
    bool connected = connect(scratch, conn->connstr);
    if (!connected) {
        DBCHANDLE retry = DBCCreateMsgQueueS(hMsgQueue);
        connected = connect(retry, conn->requested);
        // If the retry works, only its messages are passed on. If both fail, the caller gets those
        // of the first attempt and the retry's are dropped.
        DBCMoveMessagesS(hMsgQueue, connected ? retry : scratch);
        DBCDestroyMsgQueueS(retry);
    } else {
        DBCMoveMessagesS(hMsgQueue, scratch);
    }
    DBCDestroyMsgQueueS(scratch);
    return connected;
}

}  // namespace

// Builds the connection in steps, and from the moment conn exists a failing step undoes the
// earlier ones through Release. The caller owns the result and gives it back with
// DBSLocalDisconnectS.
PDBSLOCALCONNECTION_S DBSLocalConnectS(DBCHANDLE hMsgQueue, const KSCHAR_T* ConnStr,
                                       DBCLEN cConnStr, KSCHAR_T* ConnStrOut,
                                       DBCLEN cConnStrOutMax) {
    KSHEAP heap = DBCCreateHeapS(hMsgQueue, kConnectHeapSize);
    auto* conn = static_cast<PDBSLOCALCONNECTION_S>(
        heap != nullptr ? DBCAllocS(hMsgQueue, heap, sizeof(DBSLOCALCONNECTION_S)) : nullptr);
    if (conn == nullptr) {
        DBCDestroyHeapS(heap);
        return nullptr;
    }
    // Zeroed fields are null handles, which is what lets Release run after a failure at any later
    // step.
    std::memset(conn, 0, sizeof *conn);
    conn->heap = heap;
    conn->statements = DBCCreateListS(hMsgQueue, heap);
    if (conn->statements == nullptr) {
        Release(hMsgQueue, conn, false);
        return nullptr;
    }
    // When the environment cannot be allocated there is no handle to read diagnostics from, so the
    // message is registered by hand.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &conn->env))) {
        conn->env = SQL_NULL_HENV;
        ks::client::RegisterError(hMsgQueue, "HY001", "Not enough memory");
        Release(hMsgQueue, conn, false);
        return nullptr;
    }
    // The version must be set before a connection handle is allocated from the environment.
    // Declaring ODBC 2 also makes the driver manager answer with the SQLSTATEs and date type codes
    // of that version.
    if (CopyDiagnostics(hMsgQueue, SQL_HANDLE_ENV, conn->env,
                        SQLSetEnvAttr(conn->env, SQL_ATTR_ODBC_VERSION,
                                      reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC2), 0)) < 0 ||
        CopyDiagnostics(hMsgQueue, SQL_HANDLE_ENV, conn->env,
                        SQLAllocHandle(SQL_HANDLE_DBC, conn->env, &conn->dbc)) < 0) {
        conn->dbc = SQL_NULL_HDBC;
        Release(hMsgQueue, conn, false);
        return nullptr;
    }

    DBCLEN length = DBCLengthS(ConnStr, cConnStr);
    ks::client::PromptChoice choice = ks::client::ReadPromptChoice(
        hMsgQueue,
        std::string_view(ConnStr != nullptr ? ConnStr : "", static_cast<size_t>(length)));
    SQLCHAR completed[kConnStrOutMax] = {};
    SQLSMALLINT completedLength = 0;
    if (Failed(DriverConnect(hMsgQueue, conn->dbc, choice.connection, choice.prompt, completed,
                             &completedLength))) {
        Release(hMsgQueue, conn, false);
        return nullptr;
    }
    const auto* completedText = reinterpret_cast<const KSCHAR_T*>(completed);
    // Both strings are kept for ConnectStatement, which tries the completed one first and then the
    // requested one.
    conn->connstr = DBCStrAllocS(hMsgQueue, heap, completedText, DBC_NTS);
    conn->requested = DBCStrAllocS(hMsgQueue, heap, choice.connection, DBC_NTS);
    ks::client::LoadConnectInfo(hMsgQueue, conn);
    // LoadConnectInfo returns nothing, so its failures, like those of the two copies, show in the
    // queue's code. It has to run before ChooseStatementConnections, which may close the
    // connection it reads from. When that function fails it has not closed anything, so Release
    // still disconnects.
    if (DBCGetMsgCodeS(hMsgQueue) < 0 || !ChooseStatementConnections(hMsgQueue, conn)) {
        Release(hMsgQueue, conn, true);
        return nullptr;
    }
    // Written only once everything has succeeded; a failed connect leaves the caller's buffer
    // untouched.
    if (ConnStrOut != nullptr) {
        DBCStrCpyS(hMsgQueue, ConnStrOut, cConnStrOutMax, completedText, DBC_NTS);
    }
    return conn;
}

DBCRETURN DBSLocalDisconnectS(DBCHANDLE hMsgQueue, PDBSLOCALCONNECTION_S Connection) {
    if (Connection != nullptr) {
        Release(hMsgQueue, Connection, true);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

// The pointer leads into the connection and ends with it. The information was read at connect
// time, so it remains available even if the shared connection has been closed since.
PDBSINFO_S DBSLocalGetConnectInfoS(PDBSLOCALCONNECTION_S Connection) {
    return Connection != nullptr ? &Connection->info : nullptr;
}

PDBSLOCALSTATEMENT_S DBSLocalAllocStatementS(DBCHANDLE hMsgQueue,
                                             PDBSLOCALCONNECTION_S Connection) {
    if (Connection == nullptr) {
        return nullptr;
    }
    auto* stmt = static_cast<PDBSLOCALSTATEMENT_S>(
        DBCAllocS(hMsgQueue, Connection->heap, sizeof(DBSLOCALSTATEMENT_S)));
    if (stmt == nullptr) {
        return nullptr;
    }
    // A null dbc and a connected flag of 0 mark a statement that runs on the shared connection.
    std::memset(stmt, 0, sizeof *stmt);
    stmt->connection = Connection;
    SQLHDBC dbc = Connection->dbc;
    if (dbc == SQL_NULL_HDBC) {
        if (CopyDiagnostics(hMsgQueue, SQL_HANDLE_ENV, Connection->env,
                            SQLAllocHandle(SQL_HANDLE_DBC, Connection->env, &stmt->dbc)) < 0) {
            DBCFreeS(stmt);
            return nullptr;
        }
        if (!ConnectStatement(hMsgQueue, Connection, stmt->dbc)) {
            ReleaseDbc(hMsgQueue, stmt->dbc, false);
            DBCFreeS(stmt);
            return nullptr;
        }
        // Set only after the connect succeeded, so that a later release knows it has to disconnect
        // first.
        stmt->connected = 1;
        dbc = stmt->dbc;
    }
    // The append runs only if the handle was allocated, so the cleanup must check which of the two
    // failed. It frees the statement handle before its connection and the memory last.
    if (CopyDiagnostics(hMsgQueue, SQL_HANDLE_DBC, dbc,
                        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt->stmt)) < 0 ||
        DBCAppendListS(hMsgQueue, Connection->statements, stmt) < 0) {
        if (stmt->stmt != SQL_NULL_HSTMT) {
            SQLFreeHandle(SQL_HANDLE_STMT, stmt->stmt);
        }
        ReleaseDbc(hMsgQueue, stmt->dbc, stmt->connected != 0);
        DBCFreeS(stmt);
        return nullptr;
    }
    return stmt;
}

DBCRETURN DBSLocalFreeStatementS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement) {
    if (Statement == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    KSLIST statements = Statement->connection->statements;
    // The list deletes at its current position, so the statement is looked up first, and removed
    // while its memory is still valid.
    if (ks_lssetpos(statements, KS_LS_ELEMENT, Statement) != nullptr) {
        ks_lsdelete(statements);
    }
    CopyDiagnostics(hMsgQueue, SQL_HANDLE_STMT, Statement->stmt,
                    SQLFreeHandle(SQL_HANDLE_STMT, Statement->stmt));
    ReleaseDbc(hMsgQueue, Statement->dbc, Statement->connected != 0);
    // The driver may hold addresses inside these arrays, so they are freed only after the
    // statement handle is gone.
    DBCFreeS(Statement->paramlengths);
    DBCFreeS(Statement->columnlengths);
    DBCFreeS(Statement);
    return DBCGetMsgCodeS(hMsgQueue);
}

namespace ks::client::testing {

// Takes effect at the next connect, where ChooseStatementConnections reads it; open connections
// keep their arrangement. A negative value ends the forcing.
void ForceMaxConcurrentActivities(int value) {
    forcedMaxActivities.store(value);
}

}  // namespace ks::client::testing
