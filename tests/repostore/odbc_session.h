// One ODBC connection through the driver manager, and statements run on it
// with their results as text: what the tests of repositories and work data
// sources compare against tables of expected results.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "lib/odbc/diagnostics.h"
#include "lib/odbc/odbcapi.h"

namespace ks::test::repostore {

// A parameter: an integer, a text, or NULL (nullopt) bound as VARCHAR.
using Parameter = std::variant<std::int32_t, std::string, std::nullopt_t>;

// What a statement gave: its SQLSTATEs when it failed, else the rows of its
// result ("a|b" each, NULL as "-") or, without a result, the row count.
struct Outcome {
    // Empty means success, since ok() tests nothing else, so a failure path has to put some text
    // here.
    std::string states;
    std::vector<std::string> rows;
    // Stays -1 for a statement that has result columns and for one that failed; ReadResult sets it
    // only when there are no columns.
    SQLLEN row_count = -1;

    bool ok() const { return states.empty(); }
};

// The rows joined as "a|b; c|d", or "error " and the states.
inline std::string RowsText(const Outcome& outcome) {
    // The states win over the rows: a fetch that fails after two rows shows as "error ..." and not
    // as a short result.
    if (!outcome.ok()) {
        return "error " + outcome.states;
    }
    std::string rows;
    for (const std::string& row : outcome.rows) {
        rows += (rows.empty() ? "" : "; ") + row;
    }
    return rows;
}

// Joins the diagnostics of a handle as "STATE text" with blanks between them. The placeholder
// keeps the result from being empty, because Run stores it in Outcome::states, where empty would
// read as success.
inline std::string HandleStates(SQLSMALLINT type, SQLHANDLE handle) {
    std::string states;
    ks::odbc::ForEachDiagnostic(type, handle, 1024, [&](const ks::odbc::Diagnostic& d) {
        states += (states.empty() ? "" : " ") + d.state + " " + d.text;
        return true;
    });
    return states.empty() ? "(no diagnostic)" : states;
}

// Owns an environment and one connection; each Run has a statement of its own. A failed connect
// does not throw, so callers check connected() before they rely on Run.
class OdbcSession {
  public:
    explicit OdbcSession(const std::string& connection) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
        // The version has to be set before the connection is allocated: the driver manager refuses
        // a connection on an environment without it.
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
        SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, ks::odbc::SqlText(connection.c_str()),
                                        SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        connected_ = SQL_SUCCEEDED(rc);
        if (!connected_) {
            // Copied now, since the next call on the handle replaces its diagnostics.
            error_ = HandleStates(SQL_HANDLE_DBC, dbc_);
        }
    }
    ~OdbcSession() {
        // The order is fixed: disconnect, then free the connection, then the environment it was
        // allocated from.
        if (connected_) {
            SQLDisconnect(dbc_);
        }
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }
    // A copy would free the same handles a second time.
    OdbcSession(const OdbcSession&) = delete;
    OdbcSession& operator=(const OdbcSession&) = delete;

    bool connected() const { return connected_; }
    const std::string& error() const { return error_; }

    // Runs `sql` directly, or prepared and executed when it has parameters.
    Outcome Run(const std::string& sql, const std::vector<Parameter>& parameters = {}) {
        Outcome outcome;
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt))) {
            // There is no statement to ask when its allocation fails, so the connection has the
            // diagnostics.
            outcome.states = HandleStates(SQL_HANDLE_DBC, dbc_);
            return outcome;
        }
        // SQLBindParameter keeps the addresses of these buffers and SQLExecute reads them, so all
        // three are sized here and must not grow or go away before the execution.
        std::vector<std::string> texts(parameters.size());
        std::vector<std::int32_t> integers(parameters.size());
        std::vector<SQLLEN> indicators(parameters.size());
        SQLRETURN rc = SQL_SUCCESS;
        if (parameters.empty()) {
            rc = SQLExecDirect(stmt, ks::odbc::SqlText(sql.c_str()), SQL_NTS);
        } else {
            rc = SQLPrepare(stmt, ks::odbc::SqlText(sql.c_str()), SQL_NTS);
            // Stops at the first bind that fails, and a failed prepare binds nothing; either way
            // rc carries the failure to the check below.
            for (std::size_t i = 0; SQL_SUCCEEDED(rc) && i < parameters.size(); ++i) {
                rc = Bind(stmt, i, parameters[i], texts[i], integers[i], indicators[i]);
            }
            if (SQL_SUCCEEDED(rc)) {
                rc = SQLExecute(stmt);
            }
        }
        // SQL_NO_DATA is no failure here: an UPDATE or DELETE that touches no row may return it.
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
            // Read before the statement is freed, as its diagnostics go with it.
            outcome.states = HandleStates(SQL_HANDLE_STMT, stmt);
        } else {
            ReadResult(stmt, outcome);
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return outcome;
    }

  private:
    static SQLRETURN Bind(SQLHSTMT stmt, std::size_t index, const Parameter& parameter,
                          std::string& text, std::int32_t& integer, SQLLEN& indicator) {
        // ODBC numbers parameters from 1, so index 0 binds the first marker.
        auto number = static_cast<SQLUSMALLINT>(index + 1);
        if (const auto* value = std::get_if<std::int32_t>(&parameter)) {
            integer = *value;
            indicator = sizeof integer;
            return SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                    &integer, 0, &indicator);
        }
        if (const auto* value = std::get_if<std::string>(&parameter)) {
            text = *value;
            indicator = static_cast<SQLLEN>(text.size());
        } else {
            indicator = SQL_NULL_DATA;
        }
        // The declared size is the length of the text, 3 for "abc", but 1 for an empty text or
        // NULL, as a VARCHAR of size 0 may be refused.
        return SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                text.empty() ? 1 : text.size(), 0, text.data(),
                                static_cast<SQLLEN>(text.size()), &indicator);
    }

    static void ReadResult(SQLHSTMT stmt, Outcome& outcome) {
        SQLSMALLINT columns = 0;
        SQLNumResultCols(stmt, &columns);
        // No columns means no result to fetch, as after an INSERT.
        if (columns == 0) {
            SQLRowCount(stmt, &outcome.row_count);
            return;
        }
        SQLRETURN rc = SQL_SUCCESS;
        while ((rc = SQLFetch(stmt)) == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) {
            std::string row;
            for (SQLUSMALLINT column = 1; column <= columns; ++column) {
                // Room for 511 characters and the terminator; a longer value is cut with a
                // warning, which still counts as success.
                char value[512] = {};
                SQLLEN length = 0;
                if (!SQL_SUCCEEDED(
                        SQLGetData(stmt, column, SQL_C_CHAR, value, sizeof value, &length))) {
                    // Rows read so far stay in the outcome, but the states make it a failure.
                    outcome.states = HandleStates(SQL_HANDLE_STMT, stmt);
                    return;
                }
                row += (column > 1 ? "|" : "") +
                       (length == SQL_NULL_DATA ? std::string("-") : std::string(value));
            }
            outcome.rows.push_back(row);
        }
        // SQL_NO_DATA is the normal end of the rows; any other code that ends the loop is a failed
        // fetch.
        if (rc != SQL_NO_DATA) {
            outcome.states = HandleStates(SQL_HANDLE_STMT, stmt);
        }
    }

    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
    std::string error_;
};

}  // namespace ks::test::repostore
