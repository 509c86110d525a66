// In-process statements: execution, the results of an execution unit, and
// fetching and scrolling their rows.
#include <algorithm>
#include <limits>

#include "lib/base/containers/list.h"
#include "lib/brisant/inprocess/localentries.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/execution/fetch/resulttable.h"
#include "lib/sql/sqlexecute.h"

namespace ks::brisant::inprocess {
namespace {

// Runs a prepared statement in the engine and hands out its results one at a time. BNExecuteLocalS
// stores the execution unit and its current result in the statement, BNNextResultLocalS replaces
// the result, and BNCloseResultLocalS destroys the unit and clears both pointers. Each of these
// changes is followed by RefreshResultRow, which rebuilds the row that BNFetchLocalS returns, so
// that it points into the result now current. The functions on columns ask the prepared statement
// while there is no result.
bool IsTable(const SQLRESULT_S* result) {
    return result != nullptr && result->type == SQL_RESULT_ROWS && result->table != nullptr;
}

// Clamps instead of truncating: where long has 64 bits, a count of 3,000,000,000 comes back as
// 2,147,483,647 and not as a negative number.
std::int32_t ToInt32(long value) {
    return static_cast<std::int32_t>(std::clamp<long>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// True, with "24000", when there is no execution to fetch from.
bool RefuseWithoutCursor(DBCHANDLE queue, const STATEMENTDATA& statement) {
    if (statement.unit != nullptr) {
        return false;
    }
    DBCRegisterMsgS(queue, "24000", 0, DBC_ERROR, "No open cursor to fetch from");
    return true;
}

// The column array and the row of the current result.
void RefreshResultRow(STATEMENTDATA& statement) {
    // Clearing first means that a null result, or one without a table, leaves an empty row: values
    // is 0 and valuearray is null.
    statement.row_values.clear();
    if (IsTable(statement.result)) {
        const SQL_RESULT_TABLE_S& table = *statement.result->table;
        // Columns count from 1, so slot 0 stays null: 3 columns give 4 slots, of which 1 to 3 can
        // be filled. The max keeps a negative count from becoming a huge size.
        statement.row_values.assign(static_cast<std::size_t>(std::max(table.columns, 0)) + 1,
                                    nullptr);
        for (int column = 1; column <= table.columns; ++column) {
            if (table.columnarray != nullptr && table.columnarray[column] != nullptr) {
                // The row holds addresses in the table's value array, not copies, so it has to be
                // rebuilt whenever the result changes or goes away. A column without a descriptor
                // keeps its null slot.
                statement.row_values[static_cast<std::size_t>(column)] = &table.valuearray[column];
            }
        }
    }
    const std::vector<PDBCVALUE>& values = statement.row_values;
    // The count leaves out slot 0, so 4 slots are reported as 3 values.
    statement.row.values = values.empty() ? 0 : static_cast<std::int32_t>(values.size() - 1);
    statement.row.valuearray = values.empty() ? nullptr : statement.row_values.data();
}

}  // namespace

DBCRETURN BNExecuteLocalS(DBCHANDLE queue, STATEMENTDATA* statement) {
    if (statement == nullptr) {
        return DBC_INVALID_HANDLE;
    }
    // Allows a statement to be executed again: the earlier unit is destroyed before its pointer is
    // overwritten. If the engine then returns no unit, the null result and the empty row left by
    // this call stand.
    BNCloseResultLocalS(queue, statement);
    const engine::EngineSession& session = *statement->session;
    statement->unit =
        SQLExecuteStatementS(queue, session.events(), session.context(), statement->statement);
    if (statement->unit != nullptr) {
        statement->result = statement->unit->current_result;
        RefreshResultRow(*statement);
    }
    return DBCGetMsgCodeS(queue);
}

DBCRETURN BNNextResultLocalS(DBCHANDLE queue, STATEMENTDATA* statement) {
    if (statement == nullptr) {
        return DBC_INVALID_HANDLE;
    }
    if (statement->result == nullptr) {
        DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
        return DBCGetMsgCodeS(queue);
    }
    // If the engine returns null here, the refresh empties the row and a further call takes the
    // DBC_NO_DATA branch above. The unit itself stays until the result is closed.
    statement->result = SQLGetNextResultS(queue, statement->unit);
    RefreshResultRow(*statement);
    return DBCGetMsgCodeS(queue);
}

DBCRETURN BNCloseResultLocalS(DBCHANDLE queue, STATEMENTDATA* statement) {
    if (statement == nullptr) {
        return DBC_INVALID_HANDLE;
    }
    if (statement->unit != nullptr) {
        SQLDestroyExecUnitS(queue, statement->unit);
    }
    // Both pointers are reset before the refresh, which would otherwise read the table of a
    // destroyed unit. A second close finds a null unit and destroys nothing.
    statement->unit = nullptr;
    statement->result = nullptr;
    RefreshResultRow(*statement);
    return DBCGetMsgCodeS(queue);
}

std::int32_t BNRowCountLocalS(DBCHANDLE, STATEMENTDATA* statement) {
    return statement != nullptr && statement->result != nullptr
               ? ToInt32(statement->result->rowcount)
               : 0;
}

int BNUpdatableResultLocalS(DBCHANDLE, STATEMENTDATA* statement) {
    // A nonzero flag becomes exactly 1, and a result without a table gives 0 whatever its flag
    // says.
    return statement != nullptr && IsTable(statement->result) && statement->result->updatable != 0
               ? 1
               : 0;
}

int BNNumResultColsLocalS(DBCHANDLE queue, STATEMENTDATA* statement) {
    if (statement == nullptr) {
        return 0;
    }
    if (statement->result == nullptr) {
        return static_cast<int>(SQLNumStatementColsS(queue, statement->statement));
    }
    return IsTable(statement->result) ? statement->result->table->columns : 0;
}

BNCOLUMN_S* BNDescribeColLocalS(DBCHANDLE queue, STATEMENTDATA* statement, int column) {
    if (statement == nullptr) {
        return nullptr;
    }
    const SQLRESULT_S* result = statement->result;
    if (result == nullptr) {
        return SQLDescribeStatementColS(queue, statement->statement, column);
    }
    if (!IsTable(result) || column < 1 || column > result->table->columns ||
        result->table->columnarray == nullptr) {
        return nullptr;
    }
    return result->table->columnarray[column];
}

DBCRETURN BNSetCursorPositionLocalS(DBCHANDLE queue, STATEMENTDATA* statement,
                                    std::int32_t position) {
    if (statement == nullptr) {
        return DBC_INVALID_HANDLE;
    }
    if (RefuseWithoutCursor(queue, *statement)) {
        return DBCGetMsgCodeS(queue);
    }
    return SQLSetCursorPositionS(queue, statement->unit->hrununit, statement->result, position);
}

std::int32_t BNGetCursorPositionLocalS(DBCHANDLE, STATEMENTDATA* statement) {
    return statement != nullptr && statement->result != nullptr
               ? ToInt32(statement->result->position)
               : 0;
}

BNRESULTROW_S* BNFetchLocalS(DBCHANDLE queue, STATEMENTDATA* statement) {
    if (statement == nullptr || RefuseWithoutCursor(queue, *statement)) {
        return nullptr;
    }
    ks_lssetpos(statement->unit->result_list, KS_LS_FIRST, nullptr);
    const DBCRETURN code = SQLFetchRowS(queue, statement->unit->hrununit, statement->result);
    // Other codes count as a delivered row, so a fetch that ends with a mere warning still returns
    // it.
    if (code < 0 || code == DBC_NO_DATA || code == DBC_STILL_EXECUTING) {
        return nullptr;
    }
    // This record belongs to the statement and is reused by later fetches, so a caller that wants
    // to keep a row must copy its values.
    return &statement->row;
}

}  // namespace ks::brisant::inprocess
