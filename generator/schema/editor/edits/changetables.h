// The editor's two change tables, temporary tables of the work data source
// on a connection of their own: the field and key edits of an open sheet,
// one row per field or key sequence, applied to the repository on OK and
// dropped with the sheet.
#pragma once

#include <cstdint>
#include <vector>

#include "generator/library/workstore.h"
#include "generator/repository/tlmdb.h"

namespace ks::editor {

// A row of CHANGED_FIELDS.
struct ChangedField {
    std::int32_t SEQUENCE;
    KSCHAR_T COLUMN_NAME[256];
    std::int32_t SQL_TYPE;
    std::int32_t GENERATE;
};

// A row of CHANGED_KEYS.
struct ChangedKey {
    std::int32_t SEQUENCE;
    KSCHAR_T INDEX_NAME[256];
};

class ChangeTables {
  public:
    // Connects and creates both tables; ok() says whether it worked, the
    // reasons in `queue`.
    explicit ChangeTables(DBCHANDLE queue);
    // Drops both tables and disconnects.
    ~ChangeTables();
    ChangeTables(const ChangeTables&) = delete;
    ChangeTables& operator=(const ChangeTables&) = delete;

    bool ok() const { return created_; }

    // Inserts the row of the sequence, or updates it where it is held.
    bool RecordField(DBCHANDLE queue, const ChangedField& change);
    bool RecordKey(DBCHANDLE queue, const ChangedKey& change);

    std::vector<ChangedField> Fields(DBCHANDLE queue) const;
    std::vector<ChangedKey> Keys(DBCHANDLE queue) const;

  private:
    DBCHANDLE queue_;
    ks::library::WorkConnection work_;
    bool created_ = false;
};

}  // namespace ks::editor
