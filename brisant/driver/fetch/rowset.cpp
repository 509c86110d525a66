// Fetching one rowset row by row from the client's cursor: each row's
// columns converted into the bound buffers of its place in the rowset, its
// status, and the count of rows fetched.
#include <algorithm>
#include <array>

#include "brisant/driver/fetch/columndata.h"
#include "brisant/driver/fetch/rowset.h"
#include "lib/brisant/client.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::driver {

namespace {

// The row statuses and the count of rows fetched, in the IRD's arrays and
// in those SQLExtendedFetch lends.
class RowsetReport {
  public:
    explicit RowsetReport(DRVSTMTDATA& statement)
        : statuses_(statement.ird->array_status_ptr),
          lent_statuses_(statement.lent_row_status),
          processed_(statement.ird->rows_processed_ptr),
          lent_count_(statement.lent_row_count) {
        Count(0);
    }

    void Status(SQLULEN row, SQLUSMALLINT status) const {
        if (statuses_ != nullptr) {
            statuses_[row - 1] = status;
        }
        if (lent_statuses_ != nullptr) {
            lent_statuses_[row - 1] = status;
        }
    }

    bool has_statuses() const { return statuses_ != nullptr || lent_statuses_ != nullptr; }

    void Count(SQLULEN rows) const {
        if (processed_ != nullptr) {
            *processed_ = rows;
        }
        if (lent_count_ != nullptr) {
            *lent_count_ = rows;
        }
    }

  private:
    SQLUSMALLINT* statuses_;
    SQLUSMALLINT* lent_statuses_;
    SQLULEN* processed_;
    SQLULEN* lent_count_;
};

// Converts the bound columns of `row` into the buffers of rowset row
// `index` (from 0), registering in the row queue.
void ConvertRow(DRVSTMTDATA& statement, const BNRESULTROW_S& row, std::size_t index) {
    DBCHANDLE row_queue = statement.row_queue.get();
    const DRVDESCDATA& ard = *statement.ard;
    const int columns = std::min(ard.count, statement.ird->count);
    // Counted wider than a column number, so that column 32767 ends the loop.
    for (int column = 1; column <= columns; ++column) {
        const DRVDESCREC* bound = ExistingRecord(ard, static_cast<SQLSMALLINT>(column));
        const DRVDESCREC* described =
            ExistingRecord(*statement.ird, static_cast<SQLSMALLINT>(column));
        if (bound == nullptr || described == nullptr || !IsBound(*bound) || column > row.values ||
            row.valuearray[column] == nullptr) {
            continue;
        }
        const convert::ColumnShape shape = ColumnShapeOf(*described);
        convert::ConvertColumnValue(row_queue, row.valuearray[column], shape,
                                    RowsetTarget(ard, *bound, index, shape));
    }
}

// The status of a row from the outcome of fetching it and of its columns.
SQLUSMALLINT RowStatus(DBCRETURN code) {
    return code == DBC_SUCCESS             ? SQLUSMALLINT{SQL_ROW_SUCCESS}
           : code == DBC_SUCCESS_WITH_INFO ? SQLUSMALLINT{SQL_ROW_SUCCESS_WITH_INFO}
                                           : SQLUSMALLINT{SQL_ROW_ERROR};
}

// The rows ended inside the rowset: the fetch that found no more took the
// place of the last row delivered, which is read again for SQLGetData where
// the cursor can go back to it. The cursor stays where it was.
void ReadLastRowAgain(DRVSTMTDATA& statement) {
    DBCHANDLE row_queue = statement.row_queue.get();
    DBCFreeMsgsS(row_queue);
    const std::int32_t after = BNGetCursorPositionS(row_queue, statement.client_statement);
    if (after >= 1 &&
        BNSetCursorPositionS(row_queue, statement.client_statement, after - 1) == DBC_SUCCESS) {
        statement.current_row = BNFetchS(row_queue, statement.client_statement);
    }
    DBCFreeMsgsS(row_queue);
}

}  // namespace

void MoveRowMessages(DRVSTMTDATA& statement, DBCHANDLE from) {
    DBCHANDLE queue = statement.queue.get();
    std::array<KSTCHAR_T, 6> state{};
    std::array<KSTCHAR_T, 1024> text{};
    std::int32_t native = 0;
    // The texts already carry the prefixes of where they were made.
    while (DBCQueryMsgS(from, nullptr, state.data(), &native, text.data(),
                        static_cast<DBCLEN>(text.size()), nullptr) == DBC_SUCCESS) {
        DBCRegisterMsgNoPrefixS(queue, state.data(), native, DBC_SUCCESS_WITH_INFO, text.data());
    }
    DBCFreeMsgsS(from);
}

DBCRETURN FetchRowset(DRVSTMTDATA& statement) {
    DBCHANDLE queue = statement.queue.get();
    DBCHANDLE row_queue = statement.row_queue.get();
    const SQLULEN rowset = std::max<SQLULEN>(statement.ard->array_size, 1);
    const RowsetReport report(statement);
    statement.current_row = nullptr;
    statement.rowset_rows.Clear();
    statement.getdata_column = 0;
    statement.getdata_pieces = {};
    SQLULEN row = 1;
    SQLULEN fetched = 0;
    const DBCRETURN before = DBCGetMsgCodeS(queue);
    if (before >= 0 && before != DBC_NO_DATA) {
        bool succeeded = false;
        bool no_data = false;
        bool last_delivered = false;  // the row before this one
        for (; row <= rowset; ++row) {
            DBCFreeMsgsS(row_queue);
            const BNRESULTROW_S* fetched_row = BNFetchS(row_queue, statement.client_statement);
            statement.current_row = fetched_row;
            statement.state = StatementState::kPositioned;
            const DBCRETURN code = DBCGetMsgCodeS(row_queue);
            MoveRowMessages(statement, row_queue);
            if (code == DBC_NO_DATA) {
                no_data = row == 1;
                if (last_delivered) {
                    ReadLastRowAgain(statement);
                }
                break;
            }
            last_delivered = code >= 0 && fetched_row != nullptr;
            if (last_delivered && rowset > 1) {
                statement.rowset_rows.Keep(row - 1, *fetched_row);
            }
            if (code < 0) {
                ++fetched;
                report.Status(row, SQL_ROW_ERROR);
                continue;
            }
            if (fetched_row == nullptr) {
                report.Status(row, SQL_ROW_NOROW);
                continue;
            }
            ++fetched;
            if (statement.retrieve_data == SQL_RD_ON) {
                ConvertRow(statement, *fetched_row, static_cast<std::size_t>(row - 1));
            }
            const DBCRETURN columns = DBCGetMsgCodeS(row_queue);
            const SQLUSMALLINT status = RowStatus(columns < 0 ? columns : std::max(code, columns));
            succeeded = succeeded || status != SQL_ROW_ERROR;
            report.Status(row, status);
            MoveRowMessages(statement, row_queue);
        }
        if (no_data) {
            DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
        } else if (!succeeded) {
            DBCRegisterMsgCodeS(queue, DBC_ERROR);
        }
    }
    report.Count(fetched);
    for (; row <= rowset && report.has_statuses(); ++row) {
        report.Status(row, SQL_ROW_NOROW);
    }
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::driver
