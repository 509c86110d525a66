// The rows of a UNION kept in memory instead of its table while they fit:
// each new row is read back from the table's record buffer as a fetch of
// the table would give it, and the result hands the rows kept out before
// reading the table for any written there after them.
#pragma once

#include <cstddef>
#include <vector>

#include "lib/dbc/messages/types.h"
#include "lib/sql/execution/grouping/distinctorder.h"
#include "lib/sql/execution/sqlresult.h"
#include "lib/sql/machine/machine.h"

namespace ks::sql::execution {

// Bytes of row values a UNION keeps in memory before its rows go to its
// table.
constexpr std::size_t kHeldRowBytes = std::size_t{32} << 20;

// Whether the union read by `query` may keep rows in memory: without ORDER
// BY its rows are read in the order they came, those kept first.
bool MayKeepRows(const DMQUERYPLAN_S& query);

class HeldRowKeeper final : public RowKeeper {
  public:
    // Rows as `query` (the union's reading plan) gives them into `result`'s
    // columns; at most `limit` bytes of them.
    HeldRowKeeper(PRUNUNIT unit, DMQUERYPLAN_S* query, const SQLRESULTTABLE_S& result,
                  std::size_t limit = kHeldRowBytes);
    ~HeldRowKeeper();
    HeldRowKeeper(const HeldRowKeeper&) = delete;
    HeldRowKeeper& operator=(const HeldRowKeeper&) = delete;

    bool Keep(DBCHANDLE queue, DBCHANDLE table) override;
    void Stop() override { stopped_ = true; }
    // The rows kept, now the caller's (SQLDropResultS drops them).
    HELD_ROWS Release();

  private:
    PRUNUNIT unit_;
    DMQUERYPLAN_S* query_;
    std::vector<DBCVALUE> values_;
    SQLRESULTTABLE_S row_;
    std::size_t limit_;
    std::size_t bytes_ = 0;
    HELD_ROWS held_{nullptr, 0};
    bool stopped_ = false;
};

// The next row kept by a UNION (row `position` + 1 of them) into `result`'s
// values; false when the rows kept are all read.
bool NextHeldRow(const SQLRESULT_S& result);
void DropHeldRows(SQLRESULT_S& result);

}  // namespace ks::sql::execution
