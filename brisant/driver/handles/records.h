// The handle records of the driver: environment, connection and statement.
// Each carries its message queue (the messages of the current call) and its
// diagnostic area (the records of the last call).
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "brisant/driver/connect/connsettings.h"
#include "brisant/driver/diag/diagarea.h"
#include "brisant/driver/handles/ownedqueue.h"
#include "lib/odbc/odbcapi.h"

namespace ks::driver {

struct DRVCONNDATA;
struct DRVSTMTDATA;

struct DRVENVDATA {
    static constexpr SQLSMALLINT kHandleType = SQL_HANDLE_ENV;
    OwnedQueue queue;
    DRVDIAGDATA diag;
    SQLUINTEGER connection_pooling = 0;
    SQLUINTEGER cp_match = 0;
    SQLUINTEGER odbc_version = SQL_OV_ODBC3;
    SQLUINTEGER output_nts = SQL_TRUE;
    std::vector<DRVCONNDATA*> connections;
    bool display_errors = false;  // show each error in a message box
    bool ignore_crlf = false;     // the statements' "IgnoreCRLF"
};

struct DRVCONNDATA {
    static constexpr SQLSMALLINT kHandleType = SQL_HANDLE_DBC;
    explicit DRVCONNDATA(DRVENVDATA& parent) : queue(parent.queue.get()), environment(&parent) {}
    bool ready() const { return queue.valid(); }
    OwnedQueue queue;
    DRVDIAGDATA diag;
    DRVENVDATA* environment;
    SQLUINTEGER access_mode = SQL_MODE_READ_WRITE;
    SQLUINTEGER async_enable = SQL_ASYNC_ENABLE_OFF;
    SQLUINTEGER auto_ipd = SQL_TRUE;
    SQLUINTEGER autocommit = SQL_AUTOCOMMIT_ON;
    SQLUINTEGER connection_timeout = 0;
    SQLUINTEGER login_timeout = 0;
    SQLUINTEGER metadata_id = SQL_FALSE;
    SQLUINTEGER packet_size = 0;
    SQLULEN quiet_mode = 0;  // a window handle
    SQLUINTEGER translate_option = 0;
    SQLUINTEGER txn_isolation = SQL_TXN_READ_COMMITTED;
    std::vector<DRVSTMTDATA*> statements;
    DBCHANDLE logon = nullptr;  // the data-access client's location while connected
    // A statement changed rows since the transaction last ended: the data
    // source writes changes when they are made, so a rollback cannot undo them.
    bool changes_since_transaction_end = false;
    DRVCONNSETTINGS settings;
};

// The head of a statement; the statement functions add their fields behind it.
struct DRVSTMTDATA {
    static constexpr SQLSMALLINT kHandleType = SQL_HANDLE_STMT;
    explicit DRVSTMTDATA(DRVCONNDATA& parent)
        : queue(parent.queue.get()), second_queue(parent.queue.get()), connection(&parent) {}
    bool ready() const { return queue.valid() && second_queue.valid(); }
    std::mutex mutex;  // held by every call on the statement
    OwnedQueue queue;
    OwnedQueue second_queue;
    SQLINTEGER state = 0;
    DRVDIAGDATA diag;
    DRVCONNDATA* connection;
    DBCHANDLE client_statement = nullptr;  // the data-access client's, once prepared
};

}  // namespace ks::driver
