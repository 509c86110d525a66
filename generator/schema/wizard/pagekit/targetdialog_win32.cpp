// The target database chosen in the ODBC driver manager's own connection dialog.
#include "generator/schema/wizard/pagekit/targetdialog_win32.h"

#include <array>

#include "generator/client/dbsdiag.h"
#include "lib/odbc/odbcapi.h"

namespace ks::defwiz {

namespace {

// ODBC handles freed when they go.
class Handle {
  public:
    // A negative return is a failure, and the handle is then set back to null, so that callers can
    // test get() and the destructor knows there is nothing to free.
    Handle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
        if (SQLAllocHandle(type, parent, &handle_) < 0) {
            handle_ = SQL_NULL_HANDLE;
        }
    }
    // Locals go in reverse order, so in ChooseTargetDatabase the connection handle is freed before
    // its environment, as ODBC demands.
    ~Handle() {
        if (handle_ != SQL_NULL_HANDLE) {
            SQLFreeHandle(type_, handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    SQLHANDLE get() const { return handle_; }

  private:
    SQLSMALLINT type_;
    SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

}  // namespace

std::optional<std::string> ChooseTargetDatabase(DBCHANDLE queue, HWND parent) {
    Handle env(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    if (env.get() == SQL_NULL_HANDLE) {
        ks::client::RegisterError(queue, "HY001", "No ODBC environment could be made");
        return std::nullopt;
    }
    // The version must be declared before a connection handle is allocated from the environment;
    // otherwise that allocation fails.
    SQLSetEnvAttr(env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    Handle dbc(SQL_HANDLE_DBC, env.get());
    if (dbc.get() == SQL_NULL_HANDLE) {
        // The connection handle does not exist here, so the diagnostics are read from its parent,
        // the environment.
        ks::client::CopyDiagnostics(queue, SQL_HANDLE_ENV, env.get(), SQL_ERROR);
        return std::nullopt;
    }
    std::array<SQLCHAR, 1025> out{};
    SQLSMALLINT length = 0;
    SQLCHAR empty[] = "";
    const SQLRETURN rc = SQLDriverConnect(dbc.get(), parent, empty, 0, out.data(), 1024, &length,
                                          SQL_DRIVER_COMPLETE);
    // SQL_NO_DATA is positive, so the test for rc < 0 further down would let a cancelled dialog
    // through as a success.
    if (rc == SQL_NO_DATA) {
        ks::client::RegisterError(queue, "HY000",
                                  "No target database was chosen; the target stays as it was.");
        return std::nullopt;
    }
    ks::client::CopyDiagnostics(queue, SQL_HANDLE_DBC, dbc.get(), rc);
    if (rc < 0) {
        return std::nullopt;
    }
    // 1024 characters or more did not fit the buffer with its terminator.
    if (length >= 1024) {
        ks::client::RegisterError(queue, "01004",
                                  "The completed connection string is longer than 1023 "
                                  "characters; the target stays as it was.");
        SQLDisconnect(dbc.get());
        return std::nullopt;
    }
    // The call above made a real connection, though only its string is wanted. ODBC refuses to
    // free a connection handle that is still connected, so this comes before the destructor of
    // dbc.
    SQLDisconnect(dbc.get());
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(length));
}

}  // namespace ks::defwiz
