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
#include "lib/base/entryguard.h"
#include "lib/dbc/entryreport.h"
#include "lib/dbc/msgqueue.h"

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

// Runs `body(record)` in the frame of the record type's level.
template <typename Record, typename Body>
SQLRETURN RunFramed(SQLHANDLE handle, Body&& body) {
    Record* record = FindHandle<Record>(handle);
    if (record == nullptr) {
        return SQL_INVALID_HANDLE;
    }
    std::unique_lock<std::mutex> lock;
    if constexpr (std::is_same_v<Record, DRVSTMTDATA>) {
        lock = std::unique_lock(record->mutex);
    }
    DBCHANDLE queue = record->queue.get();
    ClearDiagArea(record->diag);
    DBCFreeMsgsS(queue);
    GuardVoidEntry([&] { body(*record); }, dbc::ReportTo(queue));
    // Records that find no memory are dropped; the result still tells.
    GuardVoidEntry([&] { FillDiagArea(queue, record->diag, DisplayErrors(*record)); });
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::driver
