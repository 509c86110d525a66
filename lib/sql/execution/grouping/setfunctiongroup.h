// GROUP BY and set functions: every row of the dependent plan folded into
// its group's row of the temporary table.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "lib/base/containers/imageset.h"
#include "lib/dbc/messages/types.h"
#include "lib/sql/execution/grouping/nativegroups.h"
#include "lib/sql/execution/grouping/passtable.h"

namespace ks::sql::execution {

// The rows each DISTINCT set function wrote into its DISTINCT table during
// one pass, by their bytes (WriteNewRow).
class DistinctValues {
  public:
    ImageSet& Of(const SQLRESULTFUNCTION_S& function) { return sets_[&function]; }

  private:
    std::unordered_map<const SQLRESULTFUNCTION_S*, ImageSet> sets_;
};

// Writes a new group row from the current row of `source`, with the
// starting values of every set function of `target` (a new group of
// `groups`). The queue's code.
DBCRETURN InsertRow(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* source,
                    const DMQUERYPLAN_S* target, const PassTable& table, NativeGroups& groups);

// Folds the current row of `source` into its group: the group row is found
// (or made) by the group key; without GROUP BY `table` already stands on
// its single row. The functions `groups` holds fold there, the others into
// the group row; a DISTINCT function takes only values new to the group
// (`distinct` holds the ones met this pass). The queue's code.
DBCRETURN SetFunctionGroupBy(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* source,
                             const DMQUERYPLAN_S* target, const PassTable& table,
                             NativeGroups& groups, DistinctValues& distinct);

// Tells `groups` whether a column of `target` shows the last row's value,
// and lets it know the groups by their keys when every set function folds
// there and none does.
void KeyGroups(const DMQUERYPLAN_S* source, const DMQUERYPLAN_S* target, const PassTable& table,
               NativeGroups& groups);

// Whether folding a row of `source` into the single row of `target` (no
// GROUP BY) only counts it: every set function is COUNT(*) and no column
// shows the last row's value. The rows are then counted by the caller and
// added at once by AddCountedRows, with the same result and the same
// "22003" past the counter's range.
bool CountsRowsOnly(const DMQUERYPLAN_S* source, const DMQUERYPLAN_S* target,
                    const PassTable& table);
DBCRETURN AddCountedRows(DBCHANDLE queue, const DMQUERYPLAN_S* target, const PassTable& table,
                         std::int64_t rows);

}  // namespace ks::sql::execution
