// The 25 repository tables: their columns, primary keys and unique column
// sets, in the order in which they are created.
#pragma once

#include <cstdint>

struct tagTLMDB_COLUMN_DESCRIPTOR_S {
    const char* name;       // null ends the list
    std::int16_t sqltype;   // 12 VARCHAR, 4 INTEGER, -1 LONGVARCHAR
    std::int32_t length;    // 0 for INTEGER
    std::int32_t nullable;  // 0: NOT NULL
};
using TLMDB_COLUMN_DESCRIPTOR_S = tagTLMDB_COLUMN_DESCRIPTOR_S;

struct tagTLMDB_TABLE_DESCRIPTOR_S {
    const char* name;  // null ends the list
    const TLMDB_COLUMN_DESCRIPTOR_S* columns;
    const char* const* primarykey;  // null-terminated names, or null
    const char* const* unique;      // null-terminated names, or null
};
using TLMDB_TABLE_DESCRIPTOR_S = tagTLMDB_TABLE_DESCRIPTOR_S;

namespace ks::repository {

constexpr std::int16_t kSqlVarchar = 12;
constexpr std::int16_t kSqlInteger = 4;
constexpr std::int16_t kSqlLongVarchar = -1;

// The tables in creation order, ended by an entry without a name.
extern const TLMDB_TABLE_DESCRIPTOR_S kTables[];

}  // namespace ks::repository
