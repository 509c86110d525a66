// The accumulators of a grouping pass kept in memory: COUNT and the double
// sums of AVG and SUM fold into native numbers per group, instead of being
// read from and written to the group row for every row, and are written to
// the group rows once when the pass ends. While the pass runs, the counter
// column of the first such function holds the group's number here.
#pragma once

#include <cstddef>
#include <vector>

#include "lib/dbc/types.h"
#include "lib/sql/compiler/setfunction.h"
#include "lib/sql/execution/grouping/accumulator.h"
#include "lib/sql/execution/grouping/passtable.h"

namespace ks::sql::execution {

class NativeGroups {
  public:
    // The functions of `target` that fold natively, in list order; none
    // unless `wanted`.
    NativeGroups(const DMQUERYPLAN_S* target, bool wanted);

    bool Any() const { return !functions_.empty(); }
    // Whether every set function of the plan folds here.
    bool All() const { return all_; }
    bool Holds(const SQLRESULTFUNCTION_S& function) const;

    // A new group for the group row in the record buffer of `table`: its
    // number goes into the marker column.
    DBCRETURN Start(DBCHANDLE queue, DBCHANDLE table);
    // Takes the group of the current row of `table`.
    DBCRETURN Enter(DBCHANDLE queue, DBCHANDLE table);
    // Folds `value` (not null) into `function` of the current group.
    DBCRETURN Fold(DBCHANDLE queue, const SQLRESULTFUNCTION_S& function, const DBCVALUE& value);
    // Writes every group's accumulators into its row of `table`.
    DBCRETURN WriteBack(DBCHANDLE queue, const PassTable& table) const;

  private:
    std::size_t Index(const SQLRESULTFUNCTION_S& function) const;
    // The first slot of the group whose row `table` stands on.
    bool FirstSlot(DBCHANDLE queue, DBCHANDLE table, std::size_t& first) const;
    DBCRETURN PutGroup(DBCHANDLE queue, DBCHANDLE table) const;

    std::vector<const SQLRESULTFUNCTION_S*> functions_;
    bool all_ = true;
    int marker_ = 0;
    std::vector<NativeAccumulator> slots_;  // groups × functions_
    std::size_t current_ = 0;               // first slot of the current group
};

}  // namespace ks::sql::execution
