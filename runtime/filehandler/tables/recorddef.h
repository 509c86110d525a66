// Record-definition files (".rdf"): profile files whose section [Fields]
// places the table's columns in the COBOL record, one attribute string per
// field, and whose section [File] may give the record length (MaxRecLen).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/filehandler/connection/namefolding.h"
#include "runtime/filehandler/conversion/valueslot.h"

namespace ks::fh {

// SQL type numbers of the ODBC standard.
inline constexpr std::int16_t kSqlVarchar = 12;
inline constexpr std::int16_t kSqlBinary = -2;
inline constexpr std::int16_t kSqlReal = 7;
inline constexpr std::int16_t kSqlDouble = 8;
inline constexpr std::int16_t kSqlDecimal = 3;
inline constexpr std::int16_t kSqlInteger = 4;
inline constexpr std::int16_t kSqlDate = 91;
inline constexpr std::int16_t kSqlTime = 92;
inline constexpr std::int16_t kSqlTimestamp = 93;
inline constexpr std::int16_t kSqlGuid = -11;
// Nullability not reported by a catalog.
inline constexpr std::int16_t kNullableUnknown = 2;

// One field of the record and the column it maps.
struct FHFIELD {
    std::string column;
    std::string expression;
    std::uint16_t offset = 0;
    std::uint16_t length = 0;
    // False when the Offset or Length given is no number from 0 to 65535.
    bool placed = true;
    std::int32_t type = 0;  // field type code
    std::uint16_t scale = 0;
    std::int32_t null_mapping = 0;
    std::int32_t format = 0;
    std::int32_t split_year = 0;
    bool auto_unique = false;
    // From the field type code, until the catalog gives the column's own.
    std::int16_t sql_type = kSqlVarchar;
    std::string type_name;
    std::int32_t column_size = 0;
    std::int16_t decimal_digits = 0;
    std::int16_t nullable = kNullableUnknown;
    std::int32_t text_conversion = 0;
    // The ODBC C type the column is exchanged in (0: neither fetched nor
    // sent) and the slot its result column is bound to.
    std::int16_t c_type = 0;
    FHVALUE value;

    bool operator==(const FHFIELD&) const = default;
};

// The SQL type a field type code stands for.
std::int16_t SqlTypeOfField(std::int32_t type, std::uint16_t scale);

// One field from the attribute string of a [Fields] entry, its SQL type and
// column size set from the type code and length.
FHFIELD ParseFieldDefinition(std::string_view attributes, std::int32_t text_conversion);

// The fields of the file's [Fields] section, in the order of its entries,
// each from its own entry; nothing when the file cannot be read.
std::optional<std::vector<FHFIELD>> ReadRecordFields(const std::string& path,
                                                     std::int32_t text_conversion);

// The [File] MaxRecLen value, or, when it is missing or 0, the largest offset
// plus length of the fields; nothing when MaxRecLen is no number from 0 to
// 65535.
std::optional<std::uint16_t> ReadRecordLength(const std::string& path,
                                              const std::vector<FHFIELD>& fields);

// Where the file named by an RDF value lies: the name itself when a file of
// that name can be read (prefixed with the current directory unless it is
// absolute), else in the directory TLM_DATA_DEFINITIONS.
std::string LocateRecordDefinitionFile(std::string_view name, std::string_view data_definitions);

// A column as the catalog describes it.
struct CatalogColumn {
    std::string name;
    std::int16_t sql_type = 0;
    std::string type_name;
    std::optional<std::int32_t> column_size;
    std::optional<std::int16_t> decimal_digits;
    std::int16_t nullable = kNullableUnknown;
};

// The field of a table read without a record-definition file: the column
// as the catalog describes it.
FHFIELD CatalogField(const CatalogColumn& column, std::int32_t text_conversion);

// Gives each field the catalog's description of its column: for each column,
// the first field of that Column name after the previous match, else the first
// from the start; failing that, the same for a field whose Column is the
// column's name under `folding` (the field then takes the catalog's name).
// Columns without field and fields without column stay out.
void MergeCatalogColumns(std::vector<FHFIELD>& fields, const std::vector<CatalogColumn>& columns,
                         NameFolding folding = NameFolding::kExact);

}  // namespace ks::fh
