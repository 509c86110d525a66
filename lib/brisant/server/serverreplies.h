// The replies of the server that describe a statement and carry its rows:
// parameter descriptions (request 6), column descriptions (11) and rowsets
// (12). Every count and number the server sends is bounded by what was
// described and by the capacities below; one beyond them is a protocol
// error ("08S01"), never an allocation of the server's choosing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/brisant/records.h"
#include "lib/brisant/server/serverrequest.h"

namespace ks::brisant::server {

// Most rows one rowset may carry.
inline constexpr std::int32_t kMaxRowsetRows = 100000;
// Capacity of the names of a column description, with the terminator.
inline constexpr DBCLEN kColumnNameCapacity = 256;

// Parameter descriptions by number: element 0 is not used.
using ParameterTable = std::vector<BNPARAM_S>;

// A column description whose texts it owns.
struct DescribedColumn {
    std::string schema;
    std::string table;
    std::string name;
    std::string label;
    BNCOLUMN_S record{};
};
// Column descriptions by number: element 0 is not used; a number the server
// left out has none.
using ColumnTable = std::vector<std::unique_ptr<DescribedColumn>>;

// One row of a rowset: its code and, unless that is an error or 100, its
// values (`row.valuearray[k]` null where column k has no value).
struct RowData {
    DBCRETURN code = DBC_SUCCESS;
    BNRESULTROW_S row{};
    std::vector<PDBCVALUE> pointers;
    std::vector<DBCVALUE> values;
};

// The rows of one reply 12 with the data of their values.
class Rowset {
  public:
    explicit Rowset(DBCHANDLE queue);
    ~Rowset();
    Rowset(const Rowset&) = delete;
    Rowset& operator=(const Rowset&) = delete;

    KSHEAP heap() const { return heap_; }
    std::vector<std::unique_ptr<RowData>>& rows() { return rows_; }
    // The row handed out last, and the position of the first row.
    std::size_t current = 0;
    std::int32_t first_position = 0;
    std::int32_t handed_out = 0;

  private:
    KSHEAP heap_;
    std::vector<std::unique_ptr<RowData>> rows_;
};

// Reads reply 6 (before its queue); false after a failure.
bool ReadParameters(ServerRequest& request, ParameterTable& parameters);
// Reads reply 11 (before its queue); false after a failure.
bool ReadColumns(ServerRequest& request, ColumnTable& columns);
// Reads the rows of reply 12 (before its queue) for a result of `columns`
// columns; false after a failure.
bool ReadRows(ServerRequest& request, std::int32_t columns, Rowset& rowset);

}  // namespace ks::brisant::server
