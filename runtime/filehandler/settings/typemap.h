// The vocabulary of a field's storage: field type codes, null mapping codes
// and date format codes, and the type mapping (FHTYPEMAP) that gives a
// column without record-definition file its field type and null mapping.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "lib/cobol/fieldtypes.h"
#include "lib/cobol/typemap.h"

namespace ks::fh {

// Field type codes (lib/cobol/fieldtypes.h).
using cobol::kAlphanumeric, cobol::kBinarySigned, cobol::kCompSigned, cobol::kComp0, cobol::kComp1,
    cobol::kComp2, cobol::kComp3Signed, cobol::kComp4Signed, cobol::kComp5Signed, cobol::kComp6,
    cobol::kCompXSigned, cobol::kDisplayTrailing, cobol::kDisplayLeading,
    cobol::kDisplayTrailingSeparate, cobol::kDisplayLeadingSeparate, cobol::kPackedSigned,
    cobol::kBinary, cobol::kComp, cobol::kComp3, cobol::kComp4, cobol::kComp5, cobol::kCompX,
    cobol::kDisplay, cobol::kPacked, cobol::kOdbcDate, cobol::kOdbcTime, cobol::kOdbcTimestamp,
    cobol::kOdbcGuid, cobol::kBtrieveDate;

// Null mapping codes (lib/cobol/typemap.h).
using cobol::kNullSpaces, cobol::kNullLowValues, cobol::kNullZero, cobol::kNullIndicator;

// Handler kinds: the COBOL system whose type mapping a process environment
// takes (1 is the COBOL entry's; 0 has none).
inline constexpr int kHandlerKindNone = 0;
inline constexpr int kHandlerKindMicroFocus = 1;
inline constexpr int kHandlerKindRm = 2;
inline constexpr int kHandlerKindMbp = 3;
inline constexpr int kHandlerKindAcu = 4;
inline constexpr int kHandlerKindDefaults = 5;

inline constexpr size_t kTypeMapEntries = cobol::MappingEntryCount(false);

// The 42 entries in the order of TypeMapNames(); all zero until loaded.
struct FHTYPEMAP {
    std::array<std::int32_t, kTypeMapEntries> entries{};

    bool operator==(const FHTYPEMAP&) const = default;
};

// "SQL_BIGINT", "SQL_BIGINT_NULL", ... "SQL_VARCHAR_NULL".
const std::array<std::string_view, kTypeMapEntries>& TypeMapNames();

// Built-in defaults, then the DWORD values of the kind's registry key, then
// the [Type Mappings] section of "sqlrecio.ini" (current directory); an
// unknown kind leaves the map as it is.
void LoadTypeMap(int handler_kind, FHTYPEMAP& map);

// The field type code a [Type Mappings] phrase gives; `previous` when the
// phrase matches no rule.
std::int32_t TypePhrase(std::string_view phrase, std::int32_t previous);
// The null mapping code of a phrase ("SPACES", "ZERO", a number ...).
std::int32_t NullPhrase(std::string_view phrase, std::int32_t previous);

struct ColumnMapping {
    std::int32_t type;
    std::int32_t null_mapping;

    bool operator==(const ColumnMapping&) const = default;
};

// The entry pair for a catalog column of `sql_type` (wide types count as
// their narrow ones, ODBC 2 date codes as ODBC 3); others: (1, 1).
ColumnMapping MapColumnType(const FHTYPEMAP& map, std::int16_t sql_type);
// Byte caps of long character and long binary columns.
std::int32_t LongVarcharLength(const FHTYPEMAP& map);
std::int32_t LongVarbinaryLength(const FHTYPEMAP& map);

// The ODBC C type a column of `sql_type` is exchanged in (0: none).
std::int16_t CTypeOfSqlType(std::int16_t sql_type);

// Bytes a field of `type` takes for `digits` digits and `display_size`
// characters when its layout comes from the catalog; nothing for codes
// without a layout. COMP-6 has no sign nibble: two digits in every byte.
// Sizes are wide: a driver may report any column size.
std::optional<std::int64_t> FieldLengthOfDigits(std::int32_t type, std::int64_t digits,
                                                std::int64_t display_size);

}  // namespace ks::fh
