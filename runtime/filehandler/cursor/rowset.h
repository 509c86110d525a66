// The rows of a query read in key order, fetched a rowset at a time: the
// result columns bound row by row into one buffer (each row holds every
// column's indicator and value), so that one SQLFetch brings many rows and
// each READ NEXT takes the next of them into the fields' value slots, where
// the conversion into the record reads it. The driver has the rows of the
// query's execution already, so nothing another program commits is seen
// later than when each row was fetched on its own.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "lib/odbc/odbcapi.h"
#include "runtime/filehandler/tables/recorddef.h"

namespace ks::fh {

class FHROWSET {
  public:
    // Lays out a row of the columns of `fields[selected[...]]`, in that
    // order; at most `budget` bytes for all rows. Bound rows stay where they
    // are until the next call.
    void Configure(const std::vector<FHFIELD>& fields, std::span<const std::uint16_t> selected,
                   std::size_t budget);
    // Binds `statement`'s result columns (those of Configure) into the
    // rows; false when the driver refuses a rowset (nothing bound then).
    bool Bind(SQLHSTMT statement, const std::vector<FHFIELD>& fields,
              std::span<const std::uint16_t> selected);
    // Forgets the rows fetched: the statement was closed or executed again.
    void Drop() { fetched_ = next_ = 0; }
    // The next row of `statement` into the fields' value slots, fetching
    // the next rowset when the rows are used up: SQLFetch's result (a row
    // the driver failed on gives SQL_ERROR, its diagnostics on the
    // statement; so does a fetch that counts no rows or more than the rowset).
    SQLRETURN Next(SQLHSTMT statement, std::vector<FHFIELD>& fields,
                   std::span<const std::uint16_t> selected);

  private:
    struct Column {
        std::size_t indicator = 0;  // offsets in a row
        std::size_t data = 0;
        SQLLEN length = 0;  // of the value's room
    };
    std::vector<Column> columns_;
    std::vector<std::byte> rows_;
    std::vector<SQLUSMALLINT> status_;
    std::size_t row_size_ = 0;
    std::size_t capacity_ = 0;  // rows
    SQLULEN fetched_ = 0;
    std::size_t next_ = 0;
};

}  // namespace ks::fh
