// What the editor shows of a field: its COBOL usage as a picture with its
// usage clause, and its SQL type with precision and scale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "generator/repository/tlmdb.h"

namespace ks::editor {

// "Group" (`group_text`) for a group, else the picture and usage of the
// field's type code; empty for a code without a usage text.
std::string CobolUsageText(const TLMDB_FIELD_S& field, std::string_view group_text);

// "DECIMAL(9, 2)", "CHAR(8)", "INTEGER"; `unknown_text` for a type the
// editor does not name.
std::string SqlTypeText(std::int32_t sql_type, std::int32_t precision, std::int32_t scale,
                        std::string_view unknown_text);

}  // namespace ks::editor
