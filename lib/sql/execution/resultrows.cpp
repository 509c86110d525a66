// Fetching and scrolling over a query result.
#include "lib/sql/execution/resultrows.h"

#include <climits>

#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/execution/fetch/rowfetcher.h"
#include "lib/sql/execution/fetch/stopcheck.h"
#include "lib/sql/execution/grouping/heldrows.h"
#include "lib/sql/execution/resultfile.h"
#include "lib/sql/planner/statementplan.h"

namespace {

using ks::sql::execution::GetRowImage;
using ks::sql::execution::PutRowImage;
using ks::sql::execution::RestartStop;

RESULT_FILE* FileOf(const SQLRESULT_S* result) {
    return result->file;
}

// DBC_NO_DATA is not counted as a failure, so callers that care about the end of the rows test for
// it first. DBC_STILL_EXECUTING needs its own test: it is not an error, but no row was delivered
// either, so the counters must not move.
bool IsFailure(DBCRETURN code) {
    return code < 0 || code == DBC_STILL_EXECUTING;
}

// Whether the caller has had every row: the fetcher reported the end, and
// the rows read ahead are all fetched.
bool AllFetched(const SQLRESULT_S* result) {
    return result->complete && result->rowcount >= result->read_ahead;
}

// The order of the cases matters: rows already fetched are replayed first, then rows read ahead,
// and only then is the end or the row limit looked at and the fetcher asked. Stored rows therefore
// stay reachable after `complete` is set or `max_rows` is reached.
DBCRETURN FetchRow(DBCHANDLE queue, DBCHANDLE run_unit, SQLRESULT_S* result) {
    if (result == nullptr || result->type != SQL_RESULT_ROWS) {
        DBCRegisterMsgS(queue, "24000", 0, DBC_ERROR, "Invalid cursor state");
        return DBCGetMsgCodeS(queue);
    }
    if (result->position > result->rowcount) {
        DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
        return DBCGetMsgCodeS(queue);
    }
    // The cursor was moved back: row position + 1 is in the file. The position goes up before the
    // load because SQLGetResultFileS loads the row it names, and goes down again if the load does
    // not succeed, so the cursor stays where it was.
    if (result->position < result->rowcount) {
        ++result->position;
        if (SQLGetResultFileS(queue, result) != DBC_SUCCESS) {
            --result->position;
        }
        return DBCGetMsgCodeS(queue);
    }
    // Both counters go up before the load, since SQLGetResultFileS refuses a position above
    // `rowcount`. With read_ahead 3 and rowcount 0, the first call makes both counters 1 and loads
    // image 1.
    if (result->rowcount < result->read_ahead) {
        result->state = SQL_RESULT_FETCHED;
        ++result->rowcount;
        ++result->position;
        SQLGetResultFileS(queue, result);
        return DBCGetMsgCodeS(queue);
    }
    // With max_rows 10, the eleventh new row is refused here without asking the fetcher; 0
    // switches the limit off.
    if (result->complete || (result->max_rows != 0 && result->rowcount >= result->max_rows)) {
        DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
        return DBCGetMsgCodeS(queue);
    }
    // The counters still describe the previous row here: SQLFetchQueryRowS derives from `position`
    // whether this is a held row, a first fetch or a next one. They go up only after a row has
    // arrived.
    const DBCRETURN code = SQLFetchQueryRowS(queue, run_unit, result);
    if (code == DBC_NO_DATA) {
        result->state = SQL_RESULT_FETCHED;
        // Later calls then stop at the test above instead of fetching past the end.
        result->complete = -1;
    } else if (!IsFailure(code)) {
        result->state = SQL_RESULT_FETCHED;
        ++result->rowcount;
        ++result->position;
        // SQLPutResultFileS files the values under the current position, so this must follow the
        // increment.
        if (result->file != nullptr) {
            SQLPutResultFileS(queue, result);
        }
    }
    return DBCGetMsgCodeS(queue);
}

// Fetches forward until the cursor reaches `target` or the rows end; a
// failing fetch stops the walk with its error. True when the rows ended.
bool FetchForward(DBCHANDLE queue, DBCHANDLE run_unit, SQLRESULT_S* result, long target) {
    // LONG_MAX as target serves as "to the end of the rows".
    while (result->position < target) {
        const long before = result->position;
        const DBCRETURN code = FetchRow(queue, run_unit, result);
        if (code == DBC_NO_DATA) {
            // Reaching the end is no message to the caller yet: SetPosition decides whether to
            // report it, and a read-ahead has succeeded by it. `complete` is set here too because
            // FetchRow leaves it alone when the row limit ended the walk.
            DBCResetMsgCodeS(queue, DBC_NO_DATA);
            result->complete = -1;
            return true;
        }
        // A cursor that did not move would make this loop endless, so it counts as a stop even
        // without a failure code.
        if (IsFailure(code) || result->position == before) {
            return false;
        }
    }
    return false;
}

// Moves the cursor without loading the target row into the value array; the next FetchRow loads
// the one after it. Only reading on past the known rows fills the array on the way.
DBCRETURN SetPosition(DBCHANDLE queue, DBCHANDLE run_unit, SQLRESULT_S* result, long position) {
    if (result == nullptr || result->file == nullptr) {
        DBCRegisterMsgS(queue, "HY106", 0, DBC_ERROR, "Unable to position the cursor.");
        return DBCGetMsgCodeS(queue);
    }
    if (position < -1) {
        DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
    } else if (position == -1) {
        // `complete` alone is not enough to skip the walk: after a read-ahead it is already set
        // while `rowcount` starts again from 0.
        if (!AllFetched(result)) {
            FetchForward(queue, run_unit, result, LONG_MAX);
        }
        // After a walk stopped by an error the end is unknown, and the cursor stays on the last
        // row reached.
        if (result->complete) {
            result->position = result->rowcount;
        }
    } else if (position == 0) {
        result->position = 0;
    } else if (position <= result->rowcount) {
        result->position = position;
    } else if (AllFetched(result)) {
        DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
    } else {
        // Beyond the rows read so far: read on from the last one.
        result->position = result->rowcount;
        // With 3 rows fetched and target 5, the cursor jumps to 3 and two fetches follow. If the
        // query has only 4 rows, it ends on row 4 and the no-data code is registered below,
        // FetchForward having removed its own.
        FetchForward(queue, run_unit, result, position);
        // An error from the walk is left as the queue's code rather than being followed by no
        // data.
        if (result->position < position && DBCGetMsgCodeS(queue) >= 0) {
            DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
        }
    }
    return DBCGetMsgCodeS(queue);
}

}  // namespace

DBCRETURN SQLFetchQueryRowS(DBCHANDLE hMsgQueue, DBCHANDLE hRunUnit, SQLRESULT_S* Result) {
    DMQUERYPLAN_S* query = Result != nullptr ? DMGetResultQueryS(Result->plan) : nullptr;
    if (query == nullptr) {
        DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
        return DBCGetMsgCodeS(hMsgQueue);
    }
    ks::GuardVoidEntry(
        [&] {
            if (ks::sql::execution::NextHeldRow(*Result)) {
                return;
            }
            // The table's rows follow those kept in memory.
            auto* unit = static_cast<PRUNUNIT>(hRunUnit);
            // The table's first row is due when exactly the held rows have been delivered. With 3
            // held rows, position 3 asks for the first table row and position 4 for the next; with
            // none held, position 0 does.
            const int type =
                Result->position != Result->held.count ? DM_FETCH_NEXT : DM_FETCH_FIRST;
            // While the fetch is still executing there is no row to copy into the result's table.
            if (DMFetchS(hMsgQueue, unit, type, query) != DBC_STILL_EXECUTING) {
                DMGetResultRowS(hMsgQueue, unit, query, Result->table);
            }
        },
        ks::dbc::ReportTo(hMsgQueue));
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN SQLFetchRowS(DBCHANDLE hMsgQueue, DBCHANDLE hRunUnit, SQLRESULT_S* Result) {
    RestartStop(hRunUnit);
    ks::GuardVoidEntry([&] { FetchRow(hMsgQueue, hRunUnit, Result); },
                       ks::dbc::ReportTo(hMsgQueue));
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN SQLSetCursorPositionS(DBCHANDLE hMsgQueue, DBCHANDLE hRunUnit, SQLRESULT_S* Result,
                                long Position) {
    // Called once for the whole move, not for each row that FetchForward reads.
    RestartStop(hRunUnit);
    ks::GuardVoidEntry([&] { SetPosition(hMsgQueue, hRunUnit, Result, Position); },
                       ks::dbc::ReportTo(hMsgQueue));
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN SQLReadResultAheadS(DBCHANDLE hMsgQueue, DBCHANDLE hRunUnit, SQLRESULT_S* Result) {
    // The file is created by the last test but one, so a result that fails the earlier ones gets
    // none. A negative code already in the queue also ends the call here.
    if (Result == nullptr || Result->type != SQL_RESULT_ROWS || Result->position != 0 ||
        SQLCreateResultFileS(hMsgQueue, Result) < 0 || Result->file == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    ks::GuardVoidEntry(
        [&] {
            // With 7 rows, read_ahead becomes 7 and both counters return to 0, while `complete`
            // stays set: FetchRow then serves rows 1 to 7 from the file and reports no data. If
            // the walk fails, the counters stay as it left them and the error is in the queue.
            if (FetchForward(hMsgQueue, hRunUnit, Result, LONG_MAX)) {
                Result->read_ahead = Result->rowcount;
                Result->rowcount = 0;
                Result->position = 0;
                Result->state = SQL_RESULT_EXECUTED;
            }
        },
        ks::dbc::ReportTo(hMsgQueue));
    return DBCGetMsgCodeS(hMsgQueue);
}

// An existing file is kept with its rows, so repeated calls do no harm.
DBCRETURN SQLCreateResultFileS(DBCHANDLE hMsgQueue, SQLRESULT_S* Result) {
    if (Result != nullptr && Result->file == nullptr) {
        Result->file = ks::sql::execution::CreateResultFile(hMsgQueue);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN SQLDropResultFileS(DBCHANDLE hMsgQueue, SQLRESULT_S* Result) {
    if (Result != nullptr) {
        ks::sql::execution::DropResultFile(FileOf(Result));
        // Without the pointer the result is no longer scrollable: SetPosition answers "HY106" and
        // FetchRow stops storing rows.
        Result->file = nullptr;
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN SQLPutResultFileS(DBCHANDLE hMsgQueue, SQLRESULT_S* Result) {
    if (Result != nullptr && Result->file != nullptr && Result->table != nullptr) {
        PutRowImage(hMsgQueue, FileOf(Result), Result->position, Result->table->valuearray,
                    Result->table->columns);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN SQLGetResultFileS(DBCHANDLE hMsgQueue, SQLRESULT_S* Result) {
    if (Result == nullptr || Result->table == nullptr) {
        DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // The image is loaded before the position is compared, and loading clears the values first, so
    // the array does not keep the previous row when this reports no data. The comparison hides
    // rows read ahead that the caller has not fetched.
    const bool found = GetRowImage(FileOf(Result), Result->position, Result->table->valuearray,
                                   Result->table->columns) &&
                       Result->position <= Result->rowcount;
    if (!found) {
        DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}
