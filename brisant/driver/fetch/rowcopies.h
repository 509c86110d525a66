// Copies of the rows of the current rowset. The data-access client hands
// out one row at a time, overwritten by the next fetch, and a forward-only
// cursor cannot go back to an earlier one; SQLSetPos makes any row of the
// rowset current from these copies.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "lib/brisant/records.h"
#include "lib/dbc/messages/types.h"
#include "lib/dbc/datatypes/value_types.h"

namespace ks::driver {

class RowsetCopies {
  public:
    void Clear() noexcept { rows_.clear(); }
    // Keeps a copy of `row`, with the bytes of its character and binary
    // values, as row `index` (from 0) of the rowset.
    void Keep(std::size_t index, const BNRESULTROW_S& row);
    // The copy of row `index`, or null when none was kept.
    const BNRESULTROW_S* Row(std::size_t index) const noexcept;

  private:
    struct Copy {
        std::vector<DBCVALUE> values;
        std::vector<PDBCVALUE> pointers;  // by column, from 1, as the client's row
        std::vector<std::vector<KSBYTE_T>> bytes;
        BNRESULTROW_S view{};
    };
    std::vector<std::unique_ptr<Copy>> rows_;
};

}  // namespace ks::driver
