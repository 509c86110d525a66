// UNION rows kept in memory: copies of the values a fetch of the union's
// table gives, in a result file of their own.
#include "lib/sql/execution/grouping/heldrows.h"

#include <cstring>

#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/execution/fetch/rowfetcher.h"
#include "lib/sql/execution/resultfile.h"

namespace ks::sql::execution {
namespace {

// The bytes a row image takes in the result file; false for a value that
// refers to what the table holds beyond its own bytes, which only the
// table can give again.
bool HeldBytes(const DBCVALUE* values, int columns, std::size_t& bytes) {
    bytes = sizeof(DBCVALUE) * (static_cast<std::size_t>(columns) + 1);
    for (int i = 1; i <= columns; ++i) {
        const DBCVALUE& value = values[i];
        switch (value.type) {
            case DBC_VALUE_CHAR:
                bytes += value.data.string.data == nullptr ? 1
                         : value.data.string.length == DBC_NTS
                             ? std::strlen(value.data.string.data) + 1
                             : static_cast<std::size_t>(value.data.string.length) + 1;
                break;
            case DBC_VALUE_BINARY:
                bytes += value.data.binary.length > 0
                             ? static_cast<std::size_t>(value.data.binary.length) + 1
                             : 1;
                break;
            case DBC_VALUE_NULL:
            case DBC_VALUE_INTEGER:
            case DBC_VALUE_DOUBLE:
            case DBC_VALUE_DATE:
            case DBC_VALUE_TIME:
            case DBC_VALUE_TIMESTAMP:
            case DBC_VALUE_BOOLEAN:
            case DBC_VALUE_INTERVAL:
            case DBC_VALUE_DECIMAL:
                break;
            default:
                return false;
        }
    }
    return true;
}

}  // namespace

bool MayKeepRows(const DMQUERYPLAN_S& query) {
    return query.orderkey == 0;
}

HeldRowKeeper::HeldRowKeeper(PRUNUNIT unit, DMQUERYPLAN_S* query, const SQLRESULTTABLE_S& result,
                             std::size_t limit)
    : unit_(unit),
      query_(query),
      values_(static_cast<std::size_t>(result.columns) + 1),
      row_{result.columns, result.columnarray, values_.data()},
      limit_(limit) {}

HeldRowKeeper::~HeldRowKeeper() {
    DropResultFile(held_.file);
}

bool HeldRowKeeper::Keep(DBCHANDLE queue, DBCHANDLE table) {
    if (stopped_) {
        return false;
    }
    if (held_.file == nullptr && (held_.file = CreateResultFile(queue)) == nullptr) {
        return true;
    }
    // The row as the union's reading plan would fetch it from the table.
    if (DSReadBufferBackS(queue, table) < 0 || DMGetResultRowS(queue, unit_, query_, &row_) < 0) {
        return true;
    }
    std::size_t bytes = 0;
    if (!HeldBytes(values_.data(), row_.columns, bytes) || bytes > limit_ - bytes_) {
        stopped_ = true;
        return false;
    }
    // The copies own their bytes; the table's buffers are not theirs.
    for (DBCVALUE& value : values_) {
        value.buffer = nullptr;
        value.maxlength = 0;
    }
    if (!PutRowImage(queue, held_.file, held_.count + 1, values_.data(), row_.columns)) {
        return true;
    }
    ++held_.count;
    bytes_ += bytes;
    return true;
}

HELD_ROWS HeldRowKeeper::Release() {
    const HELD_ROWS held = held_;
    held_ = HELD_ROWS{nullptr, 0};
    return held;
}

bool NextHeldRow(const SQLRESULT_S& result) {
    if (result.held.file == nullptr || result.position >= result.held.count ||
        result.table == nullptr) {
        return false;
    }
    return GetRowImage(result.held.file, result.position + 1, result.table->valuearray,
                       result.table->columns);
}

void DropHeldRows(SQLRESULT_S& result) {
    DropResultFile(result.held.file);
    result.held = HELD_ROWS{nullptr, 0};
}

}  // namespace ks::sql::execution
