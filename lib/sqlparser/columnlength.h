// The bytes a column of an SQL type takes in a record: the storage rule that
// the file description of a CREATE TABLE tree and the data-source layer's
// table definitions share.
#pragma once

#include <cstdint>

namespace ks::sql {

// BIT and TINYINT 1; character, binary and DECIMAL types their precision;
// NUMERIC (precision + 2) / 2; INTEGER 4; SMALLINT 2; FLOAT and DOUBLE 8;
// REAL 4; DATE and TIME 6; TIMESTAMP 16; any other type 0.
std::int64_t ColumnStorageLength(int sqltype, std::int64_t precision);

}  // namespace ks::sql
