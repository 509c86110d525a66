// What the import derives from a data item or a name alone: the field type
// code, the default SQL type (before the stored preferences), the
// precision, column and table names.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "generator/schema/copybook/cbl_parser.h"

namespace ks::schema {

// The SQL types that the repository's column types set per COBOL usage, 0
// where none is set: slots for the usage codes 8, 16, 1, 2, 3, 4, 5 and 6.
class TypeOverrides {
  public:
    // Sets the slot of `usage`; other usage codes are ignored.
    void Set(int32_t usage, int32_t sql_type);
    // The override of `usage`, 0 when none.
    int32_t Of(int32_t usage) const;

  private:
    std::array<int32_t, 8> slots_{};
};

// The field type code of the record-definition file (`NATIVE_TYPE`).
int32_t NativeTypeOf(const CBLNODE& item);
// The ODBC SQL type number, overrides applied.
int32_t DefaultSqlTypeOf(const CBLNODE& item, const TypeOverrides& overrides);
// The size of one occurrence for a group, else the digits.
int32_t PrecisionOf(const CBLNODE& item);

// The name with every "-" turned into "_".
std::string Underscored(std::string_view name);

// `record` without the first suffix of the comma-separated `suffixes` that
// it ends with and that is shorter than it, every "-" turned into "_".
std::string TableNameOf(std::string_view record, std::string_view suffixes);

}  // namespace ks::schema
