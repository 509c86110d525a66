// In-process statements: execution, the results of an execution unit, and
// fetching and scrolling their rows.
#include <algorithm>
#include <limits>

#include "lib/base/containers/list.h"
#include "lib/brisant/inprocess/engine/enginestatement.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/execution/fetch/resulttable.h"
#include "lib/sql/sqlexecute.h"

namespace ks::brisant::inprocess::engine {
namespace {

bool IsTable(const SQLRESULT_S* result) {
    return result != nullptr && result->type == SQL_RESULT_ROWS && result->table != nullptr;
}

std::int32_t ToInt32(long value) {
    return static_cast<std::int32_t>(std::clamp<long>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

bool EngineStatement::RefuseWithoutCursor(DBCHANDLE queue) const {
    if (unit_ != nullptr) {
        return false;
    }
    DBCRegisterMsgS(queue, "24000", 0, DBC_ERROR, "No open cursor to fetch from");
    return true;
}

void EngineStatement::Refresh() {
    row_values_.clear();
    if (IsTable(result_)) {
        const SQL_RESULT_TABLE_S& table = *result_->table;
        row_values_.assign(static_cast<std::size_t>(std::max(table.columns, 0)) + 1, nullptr);
        for (int column = 1; column <= table.columns; ++column) {
            if (table.columnarray != nullptr && table.columnarray[column] != nullptr) {
                row_values_[static_cast<std::size_t>(column)] = &table.valuearray[column];
            }
        }
    }
    row_.values = row_values_.empty() ? 0 : static_cast<std::int32_t>(row_values_.size() - 1);
    row_.valuearray = row_values_.empty() ? nullptr : row_values_.data();
}

DBCRETURN EngineStatement::Execute(DBCHANDLE queue) {
    CloseResult(queue);
    unit_ = SQLExecuteStatementS(queue, session_->events(), session_->context(), statement_);
    if (unit_ != nullptr) {
        result_ = unit_->current_result;
        Refresh();
    }
    return DBCGetMsgCodeS(queue);
}

DBCRETURN EngineStatement::NextResult(DBCHANDLE queue) {
    if (result_ == nullptr) {
        DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
        return DBCGetMsgCodeS(queue);
    }
    result_ = SQLGetNextResultS(queue, unit_);
    Refresh();
    return DBCGetMsgCodeS(queue);
}

DBCRETURN EngineStatement::CloseResult(DBCHANDLE queue) {
    if (unit_ != nullptr) {
        SQLDestroyExecUnitS(queue, unit_);
    }
    unit_ = nullptr;
    result_ = nullptr;
    Refresh();
    return DBCGetMsgCodeS(queue);
}

std::int32_t EngineStatement::RowCount(DBCHANDLE) {
    return result_ != nullptr ? ToInt32(result_->rowcount) : 0;
}

int EngineStatement::UpdatableResult(DBCHANDLE) {
    return IsTable(result_) && result_->updatable != 0 ? 1 : 0;
}

int EngineStatement::NumResultCols(DBCHANDLE queue) {
    if (result_ == nullptr) {
        return static_cast<int>(SQLNumStatementColsS(queue, statement_));
    }
    return IsTable(result_) ? result_->table->columns : 0;
}

BNCOLUMN_S* EngineStatement::DescribeCol(DBCHANDLE queue, int column) {
    if (result_ == nullptr) {
        return SQLDescribeStatementColS(queue, statement_, column);
    }
    if (!IsTable(result_) || column < 1 || column > result_->table->columns ||
        result_->table->columnarray == nullptr) {
        return nullptr;
    }
    return result_->table->columnarray[column];
}

DBCRETURN EngineStatement::SetCursorPosition(DBCHANDLE queue, std::int32_t position) {
    if (RefuseWithoutCursor(queue)) {
        return DBCGetMsgCodeS(queue);
    }
    return SQLSetCursorPositionS(queue, unit_->hrununit, result_, position);
}

std::int32_t EngineStatement::GetCursorPosition(DBCHANDLE) {
    return result_ != nullptr ? ToInt32(result_->position) : 0;
}

BNRESULTROW_S* EngineStatement::Fetch(DBCHANDLE queue) {
    if (RefuseWithoutCursor(queue)) {
        return nullptr;
    }
    ks_lssetpos(unit_->result_list, KS_LS_FIRST, nullptr);
    const DBCRETURN code = SQLFetchRowS(queue, unit_->hrununit, result_);
    if (code < 0 || code == DBC_NO_DATA || code == DBC_STILL_EXECUTING) {
        return nullptr;
    }
    return &row_;
}

}  // namespace ks::brisant::inprocess::engine
