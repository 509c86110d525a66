// The rows of a query in key order, fetched a rowset at a time into one bound buffer.
#include "runtime/filehandler/cursor/rowset.h"

#include <algorithm>
#include <cstring>

namespace ks::fh {

namespace {

constexpr std::size_t kMaxRows = 128;
constexpr std::size_t kAlign = alignof(SQLLEN);

std::size_t Aligned(std::size_t size) {
    return (size + kAlign - 1) / kAlign * kAlign;
}

// The room a value takes: the buffer the field's slot gives the driver, or
// the slot's own room for values of a fixed size.
SQLLEN RoomOf(const FHVALUE& value) {
    return value.buffer.empty() ? static_cast<SQLLEN>(sizeof value.scalar) : value.buffer_length;
}

}  // namespace

void FHROWSET::Configure(const std::vector<FHFIELD>& fields,
                         std::span<const std::uint16_t> selected, std::size_t budget) {
    columns_.clear();
    row_size_ = 0;
    for (std::uint16_t index : selected) {
        Column column;
        column.length = RoomOf(fields[index].value);
        column.indicator = row_size_;
        column.data = row_size_ + Aligned(sizeof(SQLLEN));
        row_size_ = column.data + Aligned(static_cast<std::size_t>(column.length));
        columns_.push_back(column);
    }
    capacity_ = row_size_ == 0 ? 0 : std::clamp<std::size_t>(budget / row_size_, 1, kMaxRows);
    rows_.assign(capacity_ * row_size_, std::byte{0});
    status_.assign(capacity_, 0);
    Drop();
}

bool FHROWSET::Bind(SQLHSTMT statement, const std::vector<FHFIELD>& fields,
                    std::span<const std::uint16_t> selected) {
    if (capacity_ < 2) {
        return false;
    }
    bool set = SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE,
                                            reinterpret_cast<SQLPOINTER>(row_size_), 0)) &&
               SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE,
                                            reinterpret_cast<SQLPOINTER>(capacity_), 0)) &&
               SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0)) &&
               SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROW_STATUS_PTR, status_.data(), 0));
    SQLULEN size = 0;
    if (set &&
        SQL_SUCCEEDED(SQLGetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, &size, 0, nullptr)) &&
        size == capacity_) {
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const Column& column = columns_[i];
            SQLBindCol(statement, static_cast<SQLUSMALLINT>(i + 1), fields[selected[i]].c_type,
                       rows_.data() + column.data, column.length,
                       reinterpret_cast<SQLLEN*>(rows_.data() + column.indicator));
        }
        return true;
    }
    // A driver that took a smaller rowset, or none: one row at a time.
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE,
                   reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
    return false;
}

SQLRETURN FHROWSET::Next(SQLHSTMT statement, std::vector<FHFIELD>& fields,
                         std::span<const std::uint16_t> selected) {
    if (next_ >= fetched_) {
        Drop();
        SQLRETURN rc = SQLFetch(statement);
        if (!SQL_SUCCEEDED(rc)) {
            return rc;
        }
        // A rowset that brought rows but did not count them would end the
        // records early: a failure, never the end of the file.
        if (fetched_ == 0 || fetched_ > capacity_) {
            Drop();
            return SQL_ERROR;
        }
    }
    if (status_[next_] == SQL_ROW_ERROR) {
        Drop();
        return SQL_ERROR;
    }
    const std::byte* row = rows_.data() + next_ * row_size_;
    ++next_;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        FHVALUE& value = fields[selected[i]].value;
        const Column& column = columns_[i];
        std::memcpy(&value.indicator, row + column.indicator, sizeof value.indicator);
        if (value.indicator != SQL_NULL_DATA) {
            std::memcpy(value.data(), row + column.data, static_cast<std::size_t>(column.length));
        }
    }
    return SQL_SUCCESS;
}

}  // namespace ks::fh
