// SQLSetPos, SQLCloseCursor, SQLRowCount and SQLNumResultCols.
#include <cstdint>
#include <limits>

#include "brisant/driver/descriptor/describe.h"
#include "brisant/driver/fetch/fetch.h"
#include "brisant/driver/fetch/rowset.h"
#include "lib/brisant/client.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::driver {

namespace {

void RegisterNotImplemented(DBCHANDLE queue) {
    DBCRegisterMsgS(queue, "HYC00", 0, DBC_ERROR, "Optional feature not implemented");
}

void RegisterRowOutOfRange(DBCHANDLE queue) {
    DBCRegisterMsgS(queue, "HY107", 0, DBC_ERROR, "Row value out of range");
}

// Makes row `row` (from 1) of the current rowset the current row, the one
// SQLGetData reads; the cursor stays after the rowset, where the next fetch
// goes on.
void PositionInRowset(DRVSTMTDATA& statement, SQLSETPOSIROW row) {
    DBCHANDLE queue = statement.queue.get();
    // A row kept from the fetch: no cursor needs to go back for it.
    if (const BNRESULTROW_S* kept = statement.rowset_rows.Row(static_cast<std::size_t>(row) - 1)) {
        statement.current_row = kept;
        statement.getdata_column = 0;
        statement.getdata_pieces = {};
        return;
    }
    const SQLLEN target = statement.rowset_start + static_cast<SQLLEN>(row) - 1;
    const std::int32_t after = BNGetCursorPositionS(queue, statement.client_statement);
    if (target > after) {
        // The rowset ended before that row.
        RegisterRowOutOfRange(queue);
        return;
    }
    if (target == after && statement.current_row != nullptr) {
        return;  // the last row fetched
    }
    if (BNSetCursorPositionS(queue, statement.client_statement,
                             static_cast<std::int32_t>(target - 1)) != DBC_SUCCESS) {
        return;
    }
    DBCHANDLE row_queue = statement.row_queue.get();
    DBCFreeMsgsS(row_queue);
    statement.current_row = BNFetchS(row_queue, statement.client_statement);
    statement.getdata_column = 0;
    statement.getdata_pieces = {};
    const DBCRETURN code = DBCGetMsgCodeS(row_queue);
    DBCMoveMessagesS(queue, row_queue);
    if (code >= 0) {
        BNSetCursorPositionS(queue, statement.client_statement, after);
    }
}

}  // namespace

void SetPos(DRVSTMTDATA& statement, SQLSETPOSIROW row, SQLUSMALLINT operation,
            SQLUSMALLINT lock_type) {
    DBCHANDLE queue = statement.queue.get();
    if (operation != SQL_POSITION || lock_type != SQL_LOCK_NO_CHANGE) {
        // Rows are changed through positioned UPDATE and DELETE statements.
        RegisterNotImplemented(queue);
        return;
    }
    if (statement.state != StatementState::kPositioned || statement.rowset_start < 1) {
        DBCRegisterMsgS(queue, "24000", 0, DBC_ERROR, "Invalid cursor state");
        return;
    }
    const SQLULEN rowset = statement.ard->array_size;
    if (row == 0 || row > rowset ||
        row > static_cast<SQLULEN>(std::numeric_limits<std::int32_t>::max())) {
        RegisterRowOutOfRange(queue);
        return;
    }
    PositionInRowset(statement, row);
}

void CloseCursor(DRVSTMTDATA& statement) {
    ForgetFetchedRows(statement);
    BNCloseResultS(statement.queue.get(), statement.client_statement);
    statement.state = StatementState::kExecuted;
}

void RowCount(DRVSTMTDATA& statement, SQLLEN* count) {
    if (count != nullptr) {
        *count = BNRowCountS(statement.queue.get(), statement.client_statement);
    }
}

void NumResultCols(DRVSTMTDATA& statement, SQLSMALLINT* count) {
    if (count != nullptr) {
        *count = DescribedNumber(BNNumResultColsS(statement.queue.get(), statement.client_statement));
    }
}

void ForgetFetchedRows(DRVSTMTDATA& statement) {
    statement.current_row = nullptr;
    statement.rowset_rows.Clear();
    statement.rowset_start = 0;
    statement.getdata_column = 0;
    statement.getdata_pieces = {};
}

}  // namespace ks::driver
