// The driver manager's connect dialog behind the "Select..." buttons, its string into a setting.
#include "generator/cobol/wizard/pagekit/driverconnect_win32.h"

#include "generator/cobol/wizard/pagekit/pagekit_win32.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/odbc/diagnostics.h"

namespace ks::quickwiz {

namespace {

// The size of the connection-string settings, their NUL included.
constexpr SQLSMALLINT kConnectStringMax = 1024;

// ODBC handles freed in reverse order.
class DialogConnection {
  public:
    // A failure at either step leaves dbc_ null, so one test of dbc() tells the caller that no
    // connection handle was made.
    DialogConnection() {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_))) {
            env_ = SQL_NULL_HENV;
            return;
        }
        // The version must be set before a connection handle is asked for: the driver manager
        // refuses one on an environment that has not declared its ODBC version.
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC2), 0);
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_))) {
            dbc_ = SQL_NULL_HDBC;
        }
    }
    ~DialogConnection() {
        // A handle still connected cannot be freed, so the disconnect comes first, then the
        // connection handle, then the environment it was allocated from.
        if (connected_) {
            SQLDisconnect(dbc_);
        }
        if (dbc_ != SQL_NULL_HDBC) {
            SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        }
        if (env_ != SQL_NULL_HENV) {
            SQLFreeHandle(SQL_HANDLE_ENV, env_);
        }
    }
    DialogConnection(const DialogConnection&) = delete;
    DialogConnection& operator=(const DialogConnection&) = delete;

    SQLHDBC dbc() const { return dbc_; }
    void connected() { connected_ = true; }

  private:
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
};

// Registers the message and answers false, so that a caller can report and leave in one return
// statement.
bool Refuse(DBCHANDLE queue, const char* state, DBCRETURN code, const char* text) {
    DBCRegisterMsgS(queue, state, 0, code, text);
    return false;
}

}  // namespace

// The setting is assigned only after every check has passed, so each early return leaves it alone.
// The handles last just for this call: the connection serves to obtain the string and is closed on
// return.
bool ChooseDataSource(HWND page, DBCHANDLE queue, std::string& setting) {
    DialogConnection connection;
    if (connection.dbc() == SQL_NULL_HDBC) {
        return Refuse(queue, "HY000", DBC_ERROR,
                      "The ODBC driver manager could not be reached; the connection string is "
                      "unchanged.");
    }
    SQLCHAR out[kConnectStringMax] = {};
    SQLSMALLINT length = 0;
    // No starting string is handed in, so what the setting already holds does not appear in the
    // dialog as a default.
    const SQLRETURN rc = SQLDriverConnect(connection.dbc(), page, nullptr, 0, out,
                                          kConnectStringMax, &length, SQL_DRIVER_COMPLETE);
    if (rc == SQL_NO_DATA) {
        return Refuse(queue, "01000", DBC_SUCCESS_WITH_INFO,
                      "No data source was chosen; the connection string is unchanged.");
    }
    if (!SQL_SUCCEEDED(rc)) {
        // The diagnostics belong to the connection handle and must be read before the destructor
        // frees it. They go into the queue first, the general message after them.
        ks::odbc::ForEachDiagnostic(
            SQL_HANDLE_DBC, connection.dbc(), 512, [&](const ks::odbc::Diagnostic& diagnostic) {
                DBCRegisterMsgS(queue, diagnostic.state.c_str(), diagnostic.native, DBC_ERROR,
                                diagnostic.text.c_str());
                return true;
            });
        return Refuse(queue, "HY000", DBC_ERROR,
                      "The data source could not be chosen; the connection string is unchanged.");
    }
    // Marked before the length check, because a string that is too long still comes with an open
    // connection, which the destructor must close.
    connection.connected();
    // A cut string still counts as success, so only the length shows it. It counts the whole
    // string without its NUL: 1023 fits the buffer of 1024, while 1024 is refused because its last
    // character would be lost.
    if (length >= kConnectStringMax) {
        return Refuse(queue, "01004", DBC_ERROR,
                      "The completed connection string is longer than 1023 characters; the "
                      "connection string is unchanged.");
    }
    setting.assign(reinterpret_cast<const char*>(out), static_cast<std::size_t>(length));
    return true;
}

void SelectDataSource(HWND page, DBCHANDLE queue, std::string& setting, int edit) {
    if (ChooseDataSource(page, queue, setting)) {
        SetItemText(page, edit, setting);
    }
    ShowQueue(page, queue);
}

}  // namespace ks::quickwiz
