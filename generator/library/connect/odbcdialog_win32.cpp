// A connection string completed in the driver manager's own dialog, owned by a window.
#include "generator/library/connect/odbcdialog_win32.h"

#include <sql.h>
#include <sqlext.h>

#include <array>
#include <memory>

namespace ks::library {

namespace {

// Makes one trial connection through SQLDriverConnect, on handles that live only for the call, and
// turns its return code into a DialogCompletion: completed, cancelled or failed. Failures pass
// through Failure, with the text Diagnostics reads from the handle concerned where there is one.
// The size counts the terminating zero, so 1023 characters fit.
constexpr SQLSMALLINT kCompletedMax = 1024;

// SQLFreeHandle needs the handle's type, so the deleter carries it; unique_ptr does not call it
// for a null handle.
struct HandleFree {
    SQLSMALLINT type;
    void operator()(SQLHANDLE handle) const { SQLFreeHandle(type, handle); }
};
using OdbcHandle = std::unique_ptr<void, HandleFree>;

OdbcHandle Allocate(SQLSMALLINT type, SQLHANDLE parent) {
    SQLHANDLE handle = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, &handle))) {
        handle = SQL_NULL_HANDLE;
    }
    return OdbcHandle(handle, HandleFree{type});
}

// "STATE text" of each diagnostic record of `handle`, one per line.
std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::string text;
    // Records count from 1, and the first number past the last one ends the loop. A message too
    // long for its buffer still succeeds and is kept cut.
    for (SQLSMALLINT record = 1;; ++record) {
        std::array<SQLCHAR, 6> state{};
        std::array<SQLCHAR, 1024> message{};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(type, handle, record, state.data(), &native,
                                          message.data(), static_cast<SQLSMALLINT>(message.size()),
                                          &length))) {
            break;
        }
        if (!text.empty()) {
            text += "\n";
        }
        text += reinterpret_cast<const char*>(state.data());
        text += " ";
        text += reinterpret_cast<const char*>(message.data());
    }
    return text;
}

DialogCompletion Failure(std::string reason) {
    DialogCompletion result;
    result.reason = reason.empty() ? "The driver manager gave no reason." : std::move(reason);
    return result;
}

}  // namespace

DialogCompletion CompleteConnection(HWND parent, std::string_view connection) {
    OdbcHandle environment = Allocate(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    if (environment == nullptr) {
        return Failure("The driver manager could not be started.");
    }
    // Must come before the connection handle is allocated, which the driver manager refuses while
    // no version is set.
    SQLSetEnvAttr(environment.get(), SQL_ATTR_ODBC_VERSION,
                  reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    // Declared after the environment and so freed before it, as ODBC requires.
    OdbcHandle dbc = Allocate(SQL_HANDLE_DBC, environment.get());
    if (dbc == nullptr) {
        return Failure(Diagnostics(SQL_HANDLE_ENV, environment.get()));
    }
    std::string input(connection);
    std::array<SQLCHAR, kCompletedMax> completed{};
    SQLSMALLINT length = 0;
    const SQLRETURN rc = SQLDriverConnect(
        dbc.get(), parent, reinterpret_cast<SQLCHAR*>(input.data()), SQL_NTS, completed.data(),
        kCompletedMax, &length, SQL_DRIVER_COMPLETE);
    DialogCompletion result;
    // Tested before SQL_SUCCEEDED, which is false for SQL_NO_DATA too and would turn a cancelled
    // dialog into a failure.
    if (rc == SQL_NO_DATA) {
        result.outcome = DialogCompletion::Outcome::kCancelled;
        return result;
    }
    if (!SQL_SUCCEEDED(rc)) {
        return Failure(Diagnostics(SQL_HANDLE_DBC, dbc.get()));
    }
    // Precedes both returns below, because a handle still connected cannot be freed.
    SQLDisconnect(dbc.get());
    // The length is that of the whole string even when the buffer took less: 1023 fits, 1024 means
    // the end was cut.
    if (length >= kCompletedMax) {
        return Failure("The completed connect string has " + std::to_string(length) +
                       " characters; there is room for " + std::to_string(kCompletedMax - 1) +
                       ".");
    }
    result.outcome = DialogCompletion::Outcome::kCompleted;
    result.completed = reinterpret_cast<const char*>(completed.data());
    return result;
}

}  // namespace ks::library
