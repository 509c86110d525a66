// CONNECT and DISCONNECT with the connections' attributes, and COMMIT and ROLLBACK.
#include <cstdint>
#include <memory>

#include "runtime/esql/execute/executors.h"
#include "runtime/esql/layout/byteorder.h"
#include "runtime/esql/layout/sqlca.h"
#include "runtime/esql/process/report.h"

namespace ks::esql {

namespace {

// Opens and ends named ODBC connections and ends transactions on the current one. CONNECT collects
// a target and a name, refuses a name already in use, sets the configured attributes on a new
// handle and connects. Only after success does the connection join the environment's list, become
// the current one and have its handle stored in the block. DISCONNECT clears that handle from the
// block when it ends the current connection, while COMMIT and ROLLBACK act on the current
// connection alone.
void SetConnectionAttribute(SQLHDBC connection, SQLINTEGER attribute, std::uint32_t value) {
    SQLSetConnectAttr(connection, attribute,
                      reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(value)), 0);
}

// Runs on a handle that is allocated but not yet connected, because ODBC takes the cursor library
// choice only before the connection is made, and the login timeout matters only while connecting.
void SetConnectionAttributes(SQLHDBC connection, const EsqlSettings& settings) {
    SetConnectionAttribute(connection, SQL_ATTR_ACCESS_MODE, settings.access_mode);
    SetConnectionAttribute(connection, SQL_ATTR_AUTOCOMMIT, settings.autocommit);
    // A setting of 0 leaves the attribute unset, so the driver's default stays. The same holds for
    // the login timeout, packet size and isolation level below.
    if (settings.connection_timeout != 0) {
        SetConnectionAttribute(connection, SQL_ATTR_CONNECTION_TIMEOUT,
                               settings.connection_timeout);
    }
    if (settings.login_timeout != 0) {
        SetConnectionAttribute(connection, SQL_ATTR_LOGIN_TIMEOUT, settings.login_timeout);
    }
    SetConnectionAttribute(connection, SQL_ATTR_ODBC_CURSORS, settings.odbc_cursors);
    if (settings.packet_size != 0) {
        SetConnectionAttribute(connection, SQL_ATTR_PACKET_SIZE, settings.packet_size);
    }
    if (settings.trace == 1) {
        // The file is named before tracing is switched on, so that the trace starts in that file.
        if (!settings.tracefile.empty()) {
            SQLSetConnectAttr(connection, SQL_ATTR_TRACEFILE,
                              odbc::SqlText(settings.tracefile.c_str()), SQL_NTS);
        }
        SetConnectionAttribute(connection, SQL_ATTR_TRACE, SQL_OPT_TRACE_ON);
    }
    if (settings.txn_isolation != 0) {
        SetConnectionAttribute(connection, SQL_ATTR_TXN_ISOLATION, settings.txn_isolation);
    }
}

// The identifier quote character the driver reports; a double quote when
// it reports none.
char QuoteOf(SQLHDBC connection) {
    // Room for one character and the terminating NUL. A longer quote string comes back cut with
    // SQL_SUCCESS_WITH_INFO, which still counts as success, and its first character is used.
    char quote[2] = {};
    SQLSMALLINT length = 0;
    if (SQL_SUCCEEDED(
            SQLGetInfo(connection, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &length)) &&
        quote[0] != '\0') {
        return quote[0];
    }
    return '"';
}

}  // namespace

void ExecuteConnect(Run& run, const Classification& statement) {
    // Host variables fill in only what the statement text leaves out. With both parts missing the
    // target is variable 1 and the name variable 2; with the target in the text the name is
    // variable 1.
    int next = 1;
    std::optional<std::string> target = statement.first;
    if (!target) {
        target = run.HostText(next++);
        if (!target) {
            return;
        }
    }
    std::optional<std::string> name = statement.second;
    if (!name) {
        name = run.HostText(next);
        if (!name) {
            return;
        }
    }
    Environment& environment = run.environment();
    // DISCONNECT finds connections by name, so a name may be listed only once. Testing here,
    // before a handle is allocated, leaves nothing to undo.
    if (environment.FindConnection(*name) != nullptr) {
        run.Raise("HY000", "Connection is already in use");
        return;
    }
    auto connection = std::make_unique<Connection>();
    connection->name = *name;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_DBC, environment.henv, &connection->connection);
    if (!SQL_SUCCEEDED(rc)) {
        // There is no connection handle to ask for diagnostics, so they are read from the
        // environment handle.
        connection->connection = SQL_NULL_HDBC;
        run.Fill(rc, SQL_HANDLE_ENV, environment.henv);
        return;
    }
    SetConnectionAttributes(connection->connection, environment.settings);
    rc = SQLDriverConnect(connection->connection, nullptr, odbc::SqlText(target->c_str()), SQL_NTS,
                          nullptr, 0, nullptr,
                          static_cast<SQLUSMALLINT>(environment.settings.driver_completion));
    // SQLDriverConnect returns SQL_NO_DATA when the user cancels its dialog; the program sees that
    // as no data, not as an error.
    if (rc == SQL_NO_DATA) {
        SQLFreeHandle(SQL_HANDLE_DBC, connection->connection);
        connection->connection = SQL_NULL_HDBC;
        SetNoData(run.sqlca(), run.flags());
        return;
    }
    if (!SQL_SUCCEEDED(rc)) {
        // The diagnostics belong to the handle, so they must be read before it is freed.
        run.Fill(rc, SQL_HANDLE_DBC, connection->connection);
        SQLFreeHandle(SQL_HANDLE_DBC, connection->connection);
        connection->connection = SQL_NULL_HDBC;
        return;
    }
    run.Report(rc, SQL_HANDLE_DBC, connection->connection);
    // ODBC accepts a translation library only on an open connection, so these two attributes
    // cannot join the ones set earlier.
    if (!environment.settings.translate_lib.empty()) {
        SQLSetConnectAttr(connection->connection, SQL_ATTR_TRANSLATE_LIB,
                          odbc::SqlText(environment.settings.translate_lib.c_str()), SQL_NTS);
        SQLSetConnectAttr(connection->connection, SQL_ATTR_TRANSLATE_OPTION,
                          reinterpret_cast<SQLPOINTER>(
                              static_cast<std::uintptr_t>(environment.settings.translate_option)),
                          0);
    }
    connection->quote = QuoteOf(connection->connection);
    // The plain pointer is taken before the unique_ptr moves into the list; the move leaves the
    // object at its address, so the pointer stays good.
    environment.current = connection.get();
    PutPointer(run.block().hdbc, connection->connection);
    environment.connections.push_back(std::move(connection));
}

void ExecuteDisconnect(Run& run, const Classification& statement) {
    Environment& environment = run.environment();
    Connection* connection = environment.current;
    if (!statement.no_name) {
        std::optional<std::string> name = statement.first;
        if (!name) {
            name = run.HostText(1);
            if (!name) {
                return;
            }
        }
        connection = environment.FindConnection(*name);
    }
    if (connection == nullptr) {
        run.Raise("HY000", "Connection not open");
        return;
    }
    // Compared while the connection and the current pointer are still as the statement found them;
    // ending a connection that is not current leaves the block's handle alone.
    if (connection == environment.current) {
        PutPointer(run.block().hdbc, nullptr);
    }
    environment.EndConnection(connection);
}

// COMMIT and ROLLBACK differ only in the completion passed in. The handle type is SQL_HANDLE_DBC,
// so open work on other connections is not touched.
void EndTransaction(Run& run, SQLSMALLINT completion) {
    Connection* connection = run.Current();
    if (connection == nullptr) {
        return;
    }
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, connection->connection, completion);
    if (run.Report(rc, SQL_HANDLE_DBC, connection->connection) && connection->lost) {
        // Nothing reached the server: the work is neither kept nor undone
        // by this call.
        FillFromEarlier(run.sqlca(), run.flags(), run.environment().settings, *connection->lost);
    }
}

}  // namespace ks::esql
