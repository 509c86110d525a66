/*
 * Opens an ODBC connection, keeps a schema of its own on it and turns statement results into the
 * shell's Outcome. The constructor sends its schema statements through Run, so Run needs the
 * connected handle but not ok(). Each Run has its own statement handle, freed before it returns,
 * and reads values as text that KindOf and Value turn into cells. ODBC failures are reported, not
 * thrown: the constructor stores them in why_, and Run returns an error Outcome with one message.
 */
#include "tests/difftest/odbcpeer.h"

#include <sqlext.h>

#include <cstdlib>
#include <vector>

namespace ks::difftest {

using sqlshell::Cell;
using sqlshell::Outcome;

namespace {

// Gives the SQLSTATE and text of the first record. It must run before the handle is used again or
// freed, since either discards the records. A text over 511 characters arrives cut, which
// SQL_SUCCEEDED still accepts.
std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    SQLCHAR state[6] = {};
    SQLCHAR text[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(
            SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length))) {
        return "no diagnostics";
    }
    return std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(text);
}

Cell::Kind KindOf(SQLSMALLINT type) {
    switch (type) {
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
        case SQL_TINYINT:
            return Cell::Kind::kInteger;
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            return Cell::Kind::kReal;
        default:
            return Cell::Kind::kText;
    }
}

Cell Value(Cell::Kind kind, const std::string& text) {
    Cell cell;
    cell.kind = kind;
    if (kind == Cell::Kind::kInteger) {
        cell.integer = std::strtoll(text.c_str(), nullptr, 10);
    } else if (kind == Cell::Kind::kReal) {
        cell.real = std::strtod(text.c_str(), nullptr);
    } else {
        cell.text = text;
    }
    return cell;
}

}  // namespace

OdbcPeer::OdbcPeer(const std::string& connection, const std::string& schema) : schema_(schema) {
    // The ODBC version must be set on the environment before a connection handle is allocated from
    // it.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_)) ||
        !SQL_SUCCEEDED(SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION,
                                     reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) ||
        !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_))) {
        why_ = "no ODBC handles";
        return;
    }
    std::vector<SQLCHAR> text(connection.begin(), connection.end());
    text.push_back(0);
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc_, nullptr, text.data(), SQL_NTS, nullptr, 0, nullptr,
                                        SQL_DRIVER_NOPROMPT))) {
        why_ = Diagnostics(SQL_HANDLE_DBC, dbc_);
        return;
    }
    // Set before the schema statements, so that the destructor drops the schema and disconnects
    // even when one of them fails.
    connected_ = true;
    // The DROP clears a schema of the same name left from before. The name goes in unquoted, so it
    // must be a plain identifier.
    for (const std::string& sql : {"DROP SCHEMA IF EXISTS " + schema_ + " CASCADE",
                                   "CREATE SCHEMA " + schema_, "SET search_path TO " + schema_}) {
        if (const Outcome outcome = Run(sql); outcome.error) {
            why_ = sql + ": " + outcome.messages.front().text;
            return;
        }
    }
}

OdbcPeer::~OdbcPeer() {
    // The order matters: the schema is dropped while the connection is open, and the connection
    // handle is freed before its environment.
    if (connected_) {
        Run("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
        SQLDisconnect(dbc_);
    }
    if (dbc_ != SQL_NULL_HDBC) {
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    }
    if (env_ != SQL_NULL_HENV) {
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }
}

Outcome OdbcPeer::Run(std::string_view sql) {
    Outcome outcome;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &statement))) {
        outcome.error = true;
        outcome.messages.push_back({"", Diagnostics(SQL_HANDLE_DBC, dbc_), true});
        return outcome;
    }
    std::vector<SQLCHAR> text(sql.begin(), sql.end());
    text.push_back(0);
    const SQLRETURN code = SQLExecDirect(statement, text.data(), SQL_NTS);
    // SQL_NO_DATA is what an UPDATE or DELETE that touches no row returns, not a failure.
    if (!SQL_SUCCEEDED(code) && code != SQL_NO_DATA) {
        outcome.error = true;
        outcome.messages.push_back({"", Diagnostics(SQL_HANDLE_STMT, statement), true});
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return outcome;
    }
    SQLSMALLINT columns = 0;
    SQLNumResultCols(statement, &columns);
    outcome.columns = columns;
    outcome.has_rows = columns > 0;
    std::vector<Cell::Kind> kinds;
    for (SQLUSMALLINT i = 1; i <= columns; ++i) {
        SQLSMALLINT type = 0;
        SQLDescribeCol(statement, i, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr);
        kinds.push_back(KindOf(type));
    }
    // A statement without a result set has no cursor, and SQLFetch on it would be an error.
    while (columns > 0 && SQL_SUCCEEDED(SQLFetch(statement))) {
        sqlshell::Row row;
        for (SQLUSMALLINT i = 1; i <= columns; ++i) {
            char value[256] = {};
            SQLLEN indicator = 0;
            const SQLRETURN got =
                SQLGetData(statement, i, SQL_C_CHAR, value, sizeof value, &indicator);
            if (!SQL_SUCCEEDED(got) || got == SQL_SUCCESS_WITH_INFO) {
                // A value longer than the buffer is an error, never cut.
                outcome.error = true;
                outcome.messages.push_back({"", Diagnostics(SQL_HANDLE_STMT, statement), true});
                SQLFreeHandle(SQL_HANDLE_STMT, statement);
                return outcome;
            }
            // ODBC counts columns from 1, `kinds` from 0. A NULL becomes a default Cell whatever
            // its column's type.
            row.push_back(indicator == SQL_NULL_DATA ? Cell{} : Value(kinds[i - 1], value));
        }
        outcome.rows.push_back(std::move(row));
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return outcome;
}

}  // namespace ks::difftest
