// The frame every framed ODBC entry runs its body in: the handle is checked
// (null or unknown: SQL_INVALID_HANDLE, nothing touched), a statement's
// mutex is taken, the diagnostics of the previous call and the queue's
// messages are cleared, the body runs and registers in the handle's queue,
// the queue's records become the handle's diagnostics, and the queue's code
// is the result.
#pragma once

#include <mutex>
#include <type_traits>

#include "brisant/driver/handles/records.h"
#include "brisant/driver/handles/registry.h"
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::driver {

inline bool DisplayErrors(const DRVENVDATA& environment) {
    return environment.display_errors;
}
inline bool DisplayErrors(const DRVCONNDATA& connection) {
    return connection.environment->display_errors;
}
inline bool DisplayErrors(const DRVSTMTDATA& statement) {
    return statement.connection->environment->display_errors;
}
inline bool DisplayErrors(const DRVDESCDATA&) {
    return false;
}

// Holds a statement for one call, so that freeing it from another thread
// waits for the call and never deletes what the call still uses.
class StatementPin {
  public:
    explicit StatementPin(SQLHANDLE handle)
        : pin_(handle != nullptr ? PinHandle(handle, SQL_HANDLE_STMT) : nullptr),
          statement_(pin_ != nullptr ? static_cast<DRVSTMTDATA*>(handle) : nullptr) {}
    ~StatementPin() {
        if (pin_ != nullptr && UnpinHandle(pin_)) {
            delete statement_;
        }
    }
    StatementPin(const StatementPin&) = delete;
    StatementPin& operator=(const StatementPin&) = delete;
    DRVSTMTDATA* get() const { return statement_; }

  private:
    HandleEntry* pin_;
    DRVSTMTDATA* statement_;
};

template <typename Record, typename Body>
SQLRETURN RunFramedRecord(Record* record, Body&& body) {
    DBCHANDLE queue = record->queue.get();
    ClearDiagArea(record->diag);
    DBCFreeMsgsS(queue);
    GuardVoidEntry([&] { body(*record); }, dbc::ReportTo(queue));
    // Records that find no memory are dropped; the result still tells.
    GuardVoidEntry([&] { FillDiagArea(queue, record->diag, DisplayErrors(*record)); });
    return DBCGetMsgCodeS(queue);
}

// Runs `body(record)` in the frame of the record type's level.
template <typename Record, typename Body>
SQLRETURN RunFramed(SQLHANDLE handle, Body&& body) {
    if constexpr (std::is_same_v<Record, DRVSTMTDATA>) {
        StatementPin pin(handle);
        DRVSTMTDATA* statement = pin.get();
        if (statement == nullptr) {
            return SQL_INVALID_HANDLE;
        }
        std::lock_guard lock(statement->mutex);
        if (statement->dropped) {
            return SQL_INVALID_HANDLE;  // freed while this call waited
        }
        SQLRETURN rc = RunFramedRecord(statement, [&](DRVSTMTDATA& record) { body(record); });
        // SQL_DROP freed it: nothing more of the record is returned.
        return statement->dropped ? SQLRETURN{SQL_SUCCESS} : rc;
    } else {
        Record* record = FindHandle<Record>(handle);
        if (record == nullptr) {
            return SQL_INVALID_HANDLE;
        }
        if constexpr (std::is_same_v<Record, DRVCONNDATA>) {
            // Statements of one connection may be made on several threads.
            std::lock_guard lock(record->mutex);
            return RunFramedRecord(record, body);
        } else {
            return RunFramedRecord(record, body);
        }
    }
}

}  // namespace ks::driver
