// Rows of one system table: the table opened for one access (or the handle
// the catalog keeps for reading), its columns found by name, a row lookup by
// key and typed reads and writes of the current row.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/datasrc/catalog/rows/catalogdata.h"
#include "lib/dbc/datatypes/value_types.h"

namespace ks::catalog {

// The rows one writer inserted, to take them back when the whole fails.
struct InsertedRow {
    std::string table;
    std::vector<KSBYTE_T> record;
};
using Journal = std::vector<InsertedRow>;

// Deletes the rows of `journal`, newest first, each found again by the
// first unique key of its table.
void TakeBack(DBCHANDLE queue, CATALOGDATA& catalog, const Journal& journal);

class SystemRows {
  public:
    // `names` are the columns looked up, addressed below by their index.
    SystemRows(DBCHANDLE queue, CATALOGDATA& catalog, std::string_view table,
               std::string_view access, std::span<const char* const> names);
    ~SystemRows();
    SystemRows(const SystemRows&) = delete;
    SystemRows& operator=(const SystemRows&) = delete;

    // Whether the layout defines the table.
    bool defined() const { return table_ != nullptr; }
    // Opens the table (or takes the kept handle); false when it is not
    // defined or cannot be opened.
    bool Open();
    bool Has(int name) const { return columns_[static_cast<std::size_t>(name)] != 0; }

    // Chooses the key over the catalog column (when the schema column exists
    // too), the schema column (when it exists) and `rest`, which must all
    // exist; a unique key unless `any`. False, with the code 100, when the
    // table lacks one of them.
    bool UseKey(int catalog, int schema, std::initializer_list<int> rest, bool any = false);

    void ClearRow();
    void Put(int name, std::string_view text);
    void Put(int name, std::int32_t number);
    void PutBinary(int name, const KSBYTE_T* bytes, DBCLEN length);
    void PutNull(int name);
    // Reads the row of the key values put; DBC_NO_DATA when there is none.
    DBCRETURN Fetch();
    // Reads the next row by the key (on from Fetch) or in file order (key 0).
    DBCRETURN FetchFirst();
    DBCRETURN Next();

    std::string Text(int name);
    std::int32_t Long(int name);
    std::vector<KSBYTE_T> Binary(int name);
    // The declared length of a column, 0 when absent.
    DBCLEN Length(int name) const;

    // Writes the row; refused when one of its values was refused. A row
    // written is noted in `journal`.
    DBCRETURN Insert(Journal* journal = nullptr);
    DBCRETURN Update();
    DBCRETURN Delete();

  private:
    friend void TakeBack(DBCHANDLE queue, CATALOGDATA& catalog, const Journal& journal);
    // Moves what the last operation reported into the caller's queue,
    // without the code 100; the operation's own code.
    DBCRETURN Report();
    bool Get(int name, DBCVALUE& value);

    DBCHANDLE queue_;
    CATALOGDATA& catalog_;
    std::string name_;
    bool refused_ = false;
    PDSTABLE_S table_;
    std::string mode_;
    bool reading_;
    DBCHANDLE handle_ = nullptr;
    bool own_ = false;
    std::vector<int> columns_;
    int key_ = 0;
    DBCLEN key_length_ = 0;
    DBCHANDLE local_;
};

inline bool Found(DBCRETURN rc) {
    return rc == DBC_SUCCESS || rc == DBC_SUCCESS_WITH_INFO;
}

// Clears the code 100 a lookup left, keeping every other code.
void ClearNoData(DBCHANDLE queue);

}  // namespace ks::catalog
