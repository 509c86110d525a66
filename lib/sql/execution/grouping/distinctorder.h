// Rows of DISTINCT and ORDER BY passes, and of UNION members: each row of
// the source plan written into the temporary table, whose keys give the
// order the rows are read in.
#pragma once

#include <string>
#include <string_view>

#include "lib/base/containers/imageset.h"
#include "lib/dbc/messages/types.h"
#include "lib/sql/execution/grouping/passtable.h"

namespace ks::sql::execution {

// Where a pass may keep its new rows instead of writing them to its table.
class RowKeeper {
  public:
    // Takes the row in the record buffer of `table`, or answers false and
    // from then on takes none: the rows kept all come before those written.
    // True also on an error, which the queue tells.
    virtual bool Keep(DBCHANDLE queue, DBCHANDLE table) = 0;
    // A row went to the table: no later row is kept.
    virtual void Stop() = 0;

  protected:
    ~RowKeeper() = default;
};

// The bytes of the record in the buffer of `table` that rows equal by key
// `key` of `definition` share and no others do: the record itself where
// the key compares its bytes, else made in `scratch`, its texts spelt as
// the text order has them equal. Empty where the key does not cover the
// record from its start.
std::string_view KeyImage(DBCHANDLE queue, const DSTABLE_S* definition, DBCHANDLE table, int key,
                          std::string& scratch);

// Writes the record in the buffer of `table` unless a row written before
// has the same `image`, the bytes of it that key `key` compares byte for
// byte: then DBC_NO_DATA, and nothing is written; else the queue's code.
// `seen` (may be null, as `image`) holds the images written so far; while
// it has held every one, a new row is appended without a search of the
// key, which must allow equal values and so takes it late; then `keeper`
// (may be null) may keep it instead, while every row before it is held by
// `seen` too.
DBCRETURN WriteNewRow(DBCHANDLE queue, DBCHANDLE table, int key, std::string_view image,
                      ImageSet* seen, RowKeeper* keeper = nullptr);

// Writes the current row of `source` into `table`; with `drop_duplicates`
// a row equal to one already there (by key `key`) is not written. `seen`
// (may be null) holds the key images of the rows written to `table` so
// far (WriteNewRow); `keeper` (may be null) may keep a new row instead of
// the table. The queue's code.
DBCRETURN WriteQueryRow(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* source,
                        const DMQUERYPLAN_S* target, const PassTable& table, bool drop_duplicates,
                        int key, ImageSet* seen, RowKeeper* keeper = nullptr);

// The row of a DISTINCT or ORDER BY pass: duplicates are dropped when
// `target` is DISTINCT.
DBCRETURN DistinctOrderBy(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* source,
                          const DMQUERYPLAN_S* target, const PassTable& table, ImageSet* seen);

}  // namespace ks::sql::execution
