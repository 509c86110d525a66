// The handle records of the driver: environment, connection and statement.
// Each carries its message queue (the messages of the current call) and its
// diagnostic area (the records of the last call).
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "brisant/driver/connect/connsettings.h"
#include "brisant/driver/convert/pieces.h"
#include "brisant/driver/descriptor/descriptor.h"
#include "brisant/driver/diag/diagarea.h"
#include "brisant/driver/fetch/rowcopies.h"
#include "brisant/driver/handles/ownedqueue.h"
#include "brisant/driver/statement/attrinputs.h"
#include "lib/brisant/records.h"
#include "lib/dbc/datatypes/value_types.h"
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
    std::mutex mutex;  // held by every framed call on the connection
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
    // Statements of different threads come and go and name their cursors
    // under this lock.
    std::mutex statements_mutex;
    std::vector<DRVSTMTDATA*> statements;
    std::vector<DRVDESCDATA*> descriptors;  // explicit ones, freed with it
    DBCHANDLE logon = nullptr;              // the data-access client's location while connected
    // A statement changed rows since the transaction last ended: the data
    // source writes changes when they are made, so a rollback cannot undo them.
    bool changes_since_transaction_end = false;
    DRVCONNSETTINGS settings;
};

// A statement: its attributes at the widths ODBC gives them, its four
// descriptors and the data-access client's statement.
// Where a statement is in its life; one 32-bit word of the record.
enum class StatementState : SQLINTEGER {
    kAllocated = 0,   // allocated, or its result closed
    kPrepared = 1,    // prepared, not executed
    kExecuted = 2,    // executed: a result may be open, no row fetched
    kPositioned = 3,  // on a row of its result
};

struct DRVSTMTDATA {
    static constexpr SQLSMALLINT kHandleType = SQL_HANDLE_STMT;
    explicit DRVSTMTDATA(DRVCONNDATA& parent);
    ~DRVSTMTDATA();
    bool ready() const;
    std::mutex mutex;  // held by every call on the statement
    OwnedQueue queue;
    OwnedQueue row_queue;  // the messages of each fetched row
    StatementState state = StatementState::kAllocated;
    DRVDIAGDATA diag;
    DRVCONNDATA* connection;
    // Freed while a call waited for it: the waiting call finds it so and
    // leaves; the last one out deletes the record.
    bool dropped = false;

    std::unique_ptr<DRVDESCDATA> implicit_apd;
    std::unique_ptr<DRVDESCDATA> implicit_ard;
    std::unique_ptr<DRVDESCDATA> ipd;
    std::unique_ptr<DRVDESCDATA> ird;
    DRVDESCDATA* apd = nullptr;  // current, the implicit one or an explicit one
    DRVDESCDATA* ard = nullptr;

    SQLULEN async_enable = SQL_ASYNC_ENABLE_OFF;
    SQLULEN concurrency = SQL_CONCUR_READ_ONLY;
    SQLULEN cursor_scrollable = SQL_NONSCROLLABLE;
    SQLULEN cursor_sensitivity = SQL_UNSPECIFIED;
    SQLULEN cursor_type = SQL_CURSOR_FORWARD_ONLY;
    SQLULEN enable_auto_ipd = SQL_FALSE;
    SQLPOINTER fetch_bookmark_ptr = nullptr;
    SQLULEN keyset_size = 0;
    SQLULEN max_length = 0;
    SQLULEN max_rows = 0;
    SQLULEN metadata_id = SQL_FALSE;
    SQLULEN noscan = SQL_NOSCAN_OFF;
    SQLLEN* param_bind_offset_ptr = nullptr;
    SQLULEN param_bind_type = SQL_PARAM_BIND_BY_COLUMN;
    SQLUSMALLINT* param_operation_ptr = nullptr;
    SQLUSMALLINT* param_status_ptr = nullptr;
    SQLULEN* params_processed_ptr = nullptr;
    SQLULEN paramset_size = 1;
    SQLULEN query_timeout = 0;
    SQLULEN retrieve_data = SQL_RD_ON;
    SQLULEN row_array_size = 1;
    SQLLEN* row_bind_offset_ptr = nullptr;
    SQLULEN row_bind_type = SQL_BIND_BY_COLUMN;
    SQLULEN row_number = 0;
    SQLUSMALLINT* row_operation_ptr = nullptr;
    SQLUSMALLINT* row_status_ptr = nullptr;
    SQLULEN* rows_fetched_ptr = nullptr;
    SQLULEN simulate_cursor = SQL_SC_TRY_UNIQUE;
    SQLULEN use_bookmarks = SQL_UB_OFF;

    DBCHANDLE client_statement = nullptr;  // the data-access client's, once prepared
    // The attribute string `client_statement` last took (at its prepare or
    // an execution) and what it was made of: an execution builds it again
    // only from changed inputs and sends only a changed string.
    std::string client_attributes;
    std::optional<AttributeInputs> client_attribute_inputs;
    // Held while `client_statement` changes and while SQLCancel from another
    // thread reaches it, so that a cancel never finds it half freed.
    std::mutex client_mutex;
    std::string cursor_name;  // empty: none

    // The execution in progress: the parameter values of the current set
    // (slot n for parameter n), the set being sent, the parameter to
    // convert next and the value that SQLPutData fills.
    std::vector<DBCVALUE> param_values;
    std::vector<std::string> param_buffers;
    bool has_param_values = false;
    SQLULEN param_set = 0;
    bool first_param_data = false;
    SQLSMALLINT param_cursor = 0;
    bool catalog_query = false;

    // Fetching: the number of the first row of the current rowset (0 before
    // the first row), the row the last fetch delivered (the one SQLGetData
    // reads; null when there is none), the count and statuses
    // SQLExtendedFetch lends for one call, and how far SQLGetData has
    // delivered the value of `getdata_column`.
    SQLLEN rowset_start = 0;
    const BNRESULTROW_S* current_row = nullptr;
    RowsetCopies rowset_rows;  // the rows of the current rowset, for SQLSetPos
    SQLULEN* lent_row_count = nullptr;
    SQLUSMALLINT* lent_row_status = nullptr;
    SQLUSMALLINT getdata_column = 0;
    convert::Pieces getdata_pieces;
};

}  // namespace ks::driver
