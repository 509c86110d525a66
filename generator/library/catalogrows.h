// The rows of a catalog function (SQLGetTypeInfo, SQLColumns,
// SQLStatistics) read through the database client, every column as text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "generator/client/dbsclient.h"

namespace ks::library {

class CatalogRows {
  public:
    // Binds the first `columns` result columns of `statement`, whose
    // catalog function has run; false when binding failed.
    CatalogRows(DBCHANDLE queue, PDBSSTATEMENT_S statement, int columns);

    // The next row; false at the end (the no-data code cleared) or on an
    // error (left in the queue, `failed()` then true).
    bool Next();
    bool failed() const { return failed_; }

    // Column `number` (from 1) of the current row: its text (empty when
    // NULL), whether it is NULL, its value as an integer (0 when NULL).
    std::string Text(int number) const;
    bool IsNull(int number) const;
    std::int32_t Integer(int number) const;

  private:
    static constexpr std::int32_t kWidth = 256;
    DBCHANDLE queue_;
    PDBSSTATEMENT_S statement_;
    std::vector<std::vector<KSCHAR_T>> buffers_;
    std::vector<DBSBINDING_S> bindings_;
    DBSBINDINGS_S array_{};
    bool failed_ = false;
};

// Runs `call` on a statement of its own and reads `columns` result columns
// of each row with `row` (which gives false to stop); false when the
// catalog call or a row failed.
template <typename Call, typename Row>
bool EachCatalogRow(DBCHANDLE queue, PDBSCONNECTION_S source, int columns, Call&& call, Row&& row) {
    PDBSSTATEMENT_S statement = DBSAllocStatementS(queue, source);
    if (statement == nullptr) {
        return false;
    }
    bool ok = call(statement) >= 0;
    if (ok) {
        CatalogRows rows(queue, statement, columns);
        while (rows.Next()) {
            if (!row(rows)) {
                break;
            }
        }
        ok = !rows.failed();
    }
    DBSFreeStatementS(queue, statement);
    return ok;
}

}  // namespace ks::library
