// Which SQL type the import gives to the fields of each COBOL usage, as
// the repository keeps it per usage code.
#pragma once

#include <cstdint>
#include <span>

#include "generator/repository/tlmdb.h"

namespace ks::schema::settings {

// SQL types a mapping may name: the import's own choice, DECIMAL, NUMERIC.
inline constexpr std::int32_t kAutomaticSqlType = 0;
inline constexpr std::int32_t kDecimalSqlType = 3;
inline constexpr std::int32_t kNumericSqlType = 2;

struct TypeMapping {
    std::int32_t usage;     // COBOL usage code
    std::int32_t sql_type;  // one of the SQL types above, or what the repository holds

    bool operator==(const TypeMapping&) const = default;
};

// Reads each mapping's SQL type in order: a usage without a row gets the
// automatic type; the first error stops the reading, the rows after it
// keep theirs. Whether every row was read.
bool LoadTypeMappings(DBCHANDLE queue, PDBSCONNECTION_S repository,
                      std::span<TypeMapping> mappings);

// Stores each mapping in order, stopping at the first error: whether all
// were stored.
bool SaveTypeMappings(DBCHANDLE queue, PDBSCONNECTION_S repository,
                      std::span<const TypeMapping> mappings);

// Every mapping back to the automatic type (stored only when saved).
void ResetTypeMappings(std::span<TypeMapping> mappings);

}  // namespace ks::schema::settings
