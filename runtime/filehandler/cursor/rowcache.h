// The row cache of a table's open query (FHROWCACHE): the record areas of
// the rows already returned, in the order they were fetched, so that a
// program steps back and forth over them without a new query. The rows lie
// in a virtual memory of the kind TLM_TEMPORARY_FILES names (0 memory, 1 a
// temporary file), made at the first row and kept, emptied, until the
// cache goes; a store that cannot be made or used gives "HY001".
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "lib/dbc/messages/dbcvmem.h"
#include "lib/dbc/messages/types.h"

namespace ks::fh {

class FHROWCACHE {
  public:
    // Results of the moves: a row into the record area, none, or "HY001".
    enum class Move { kRow, kNone, kFailed };

    // `kind` is the TLM_TEMPORARY_FILES setting, `row_size` the record length.
    void Configure(int kind, std::size_t row_size);
    // Writes the record area after the last row; the current row stays.
    // False with "HY001" in `queue`.
    bool Append(DBCHANDLE queue, const KSBYTE_T* record);
    // The next (previous) row into `record`.
    Move Forward(DBCHANDLE queue, KSBYTE_T* record);
    Move Backward(DBCHANDLE queue, KSBYTE_T* record);
    // The current row again.
    Move Again(DBCHANDLE queue, KSBYTE_T* record);
    // Forgets every row.
    void Empty();

  private:
    struct Destroy {
        void operator()(KSVMEM store) const { DBCDestroyVMemS(store); }
    };
    Move Read(DBCHANDLE queue, KSBYTE_T* record);

    std::unique_ptr<ks::vmem::tagVMEMORY, Destroy> store_;
    int kind_ = 0;
    std::size_t size_ = 0;     // of one row
    std::size_t rows_ = 0;     // rows held
    std::size_t current_ = 0;  // row number
};

}  // namespace ks::fh
