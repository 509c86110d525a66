// UNION rows kept in memory: packed images of the values a fetch of the
// union's table gives, in a result file of their own, by row number.
#include "lib/sql/execution/grouping/heldrows.h"

#include "lib/base/containers/table.h"
#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/execution/fetch/rowfetcher.h"
#include "lib/sql/execution/grouping/heldrowimage.h"
#include "lib/sql/execution/resultfile.h"

namespace ks::sql::execution {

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
    if (!PackedRowSize(values_.data(), row_.columns, bytes)) {
        stopped_ = true;
        return false;
    }
    // The row's entry in the file's table of rows takes a pointer more.
    const std::size_t taken = bytes + sizeof(void*);
    if (taken > limit_ - bytes_) {
        stopped_ = true;
        return false;
    }
    // Images are read by copies of their parts: they need no alignment.
    auto* image = static_cast<KSBYTE_T*>(Take(queue, held_.file, static_cast<KSSIZE_T>(bytes), 1));
    if (image == nullptr) {
        return true;
    }
    PackRow(values_.data(), row_.columns, image);
    if (held_.count + 1 > INT32_MAX ||
        ks_tbput(held_.file->row_array, static_cast<int>(held_.count + 1), image) == 0) {
        dbc::RegisterNoMemory(queue);
        return true;
    }
    ++held_.count;
    bytes_ += taken;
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
    const auto* image = static_cast<const KSBYTE_T*>(
        ks_tbget(result.held.file->row_array, static_cast<int>(result.position + 1)));
    if (image == nullptr) {
        return false;
    }
    UnpackRow(image, result.table->valuearray, result.table->columns);
    return true;
}

void DropHeldRows(SQLRESULT_S& result) {
    DropResultFile(result.held.file);
    result.held = HELD_ROWS{nullptr, 0};
}

}  // namespace ks::sql::execution
