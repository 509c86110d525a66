// The accumulators of a grouping pass kept in memory: COUNT and the double
// sums of AVG and SUM fold into native numbers per group, instead of being
// read from and written to the group row for every row, and are written to
// the group rows once when the pass ends. While the pass runs, the counter
// column of the first such function holds the group's number here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "lib/dbc/messages/types.h"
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
    // Lets a row find its group by the bytes of key `key` of `definition`
    // (the group key) without a search of the group table.
    void KeyBy(const DSTABLE_S* definition, int key);
    bool Keyed() const { return key_ > 0; }
    // Whether a column of the group rows shows the value of its group's
    // last row (neither grouped nor a set function), learned once a pass.
    void ShowLastRows(bool shown) { last_rows_ = shown; }
    bool ShowsLastRows() const { return last_rows_; }
    // Takes the group whose key the record buffer of `table` holds, when a
    // row of it was seen before.
    bool EnterKnown(DBCHANDLE queue, DBCHANDLE table);
    // Takes the group of the current row of `table` (and knows it by its
    // key from now on).
    DBCRETURN Enter(DBCHANDLE queue, DBCHANDLE table);
    // Folds `value` (not null) into `function` of the current group.
    DBCRETURN Fold(DBCHANDLE queue, const SQLRESULTFUNCTION_S& function, const DBCVALUE& value);
    // Writes every group's accumulators into its row of `table`.
    DBCRETURN WriteBack(DBCHANDLE queue, const PassTable& table) const;

  private:
    std::size_t Index(const SQLRESULTFUNCTION_S& function) const;
    // The first slot of the group whose row `table` stands on.
    bool FirstSlot(DBCHANDLE queue, DBCHANDLE table, std::size_t& first) const;
    // The bytes of the group key in the record buffer of `table`.
    const std::string& KeyBytes(DBCHANDLE queue, DBCHANDLE table);
    DBCRETURN PutGroup(DBCHANDLE queue, DBCHANDLE table) const;

    std::vector<const SQLRESULTFUNCTION_S*> functions_;
    bool all_ = true;
    bool last_rows_ = true;
    int marker_ = 0;
    std::vector<NativeAccumulator> slots_;  // groups × functions_
    std::size_t current_ = 0;               // first slot of the current group
    int key_ = 0;
    std::string bytes_;                                   // room for the group key
    std::unordered_map<std::string, std::size_t> known_;  // key bytes: first slot
};

}  // namespace ks::sql::execution
