// The statement texts of the ODBC catalog functions: one SELECT over the
// data dictionary's system tables each, with filters made from the caller's
// arguments. Every argument goes into the text as one character literal
// (its quotes doubled), so that no argument changes what the statement
// does: a pattern argument is matched with LIKE and the escape character
// "\" (SQL_SEARCH_PATTERN_ESCAPE), an identifier argument with "=".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ks::driver::catalog {

// The caller's text of one argument; nullopt for a null pointer. The text
// holds no NUL (the engine's literals end there): callers refuse such names.
using Argument = std::optional<std::string_view>;

// How the system tables name a table's catalog and schema: TABLE_QUALIFIER
// and TABLE_OWNER in the "Version3" and "Version4" layouts, TABLE_SCHEMA
// (and no catalog column) in the "Version5" layout.
enum class Layout { kQualifierOwner, kSchema };

// The connection's "Nullable" setting.
enum class NullableSetting { kNoNulls = 0, kNulls = 1, kUnknown = 2 };

struct CatalogContext {
    // SQL_ATTR_METADATA_ID: the arguments are identifiers compared with "=",
    // else patterns compared with LIKE.
    bool identifiers = false;
    Layout layout = Layout::kQualifierOwner;
    NullableSetting nullable = NullableSetting::kUnknown;
    // SQL_ATTR_CURRENT_CATALOG: what SQLTables reports as TABLE_CAT.
    std::string_view current_catalog{};
    // DATA_TYPE of dates, times and timestamps as the ODBC 3 codes 91, 92
    // and 93; else as the ODBC 2 codes 9, 10 and 11 the data dictionary holds.
    bool odbc3_types = true;
};

std::string TablesText(const CatalogContext& context, Argument catalog, Argument schema,
                       Argument table, Argument table_types);
std::string ColumnsText(const CatalogContext& context, Argument catalog, Argument schema,
                        Argument table, Argument column);
std::string SpecialColumnsText(const CatalogContext& context, int identifier_type, Argument catalog,
                               Argument schema, Argument table);
std::string ColumnPrivilegesText(const CatalogContext& context, Argument catalog, Argument schema,
                                 Argument table, Argument column);
std::string TablePrivilegesText(const CatalogContext& context, Argument catalog, Argument schema,
                                Argument table);
std::string StatisticsText(const CatalogContext& context, Argument schema, Argument table,
                           int unique);
std::string PrimaryKeysText(const CatalogContext& context, Argument schema, Argument table);
// `data_type` 0 (SQL_ALL_TYPES) lists every type.
std::string TypeInfoText(const CatalogContext& context, int data_type);

}  // namespace ks::driver::catalog
