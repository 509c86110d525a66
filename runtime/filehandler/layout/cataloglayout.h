// The record layout of a table opened without a record-definition file:
// each catalog column becomes a field behind the one before it, its field
// type and null mapping codes from the type mapping of the environment.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/filehandler/settings/typemap.h"
#include "runtime/filehandler/tables/recorddef.h"

namespace ks::fh {

struct FHENV;

// The mapping of the environment's handler kind for an SQL type (WCHAR as
// CHAR, WVARCHAR as VARCHAR, WLONGVARCHAR as LONGVARCHAR, the ODBC 2 date
// and time codes as their ODBC 3 ones; any other type code 1, null mapping 1).
ColumnMapping MapCatalogType(const FHENV& env, std::int16_t sql_type);
// Display size of LONGVARCHAR and LONGVARBINARY columns: the caps of the
// environment's type mapping.
std::int32_t LongColumnLength(const FHENV& env, std::int16_t sql_type);

// Sets type code, null mapping, offset, length and scale of every field and
// returns the record length; nothing when a field type code has no length.
std::optional<std::uint16_t> ComputeCatalogLayout(const FHENV& env, std::vector<FHFIELD>& fields);

}  // namespace ks::fh
