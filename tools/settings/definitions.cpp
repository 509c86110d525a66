#include "tools/settings/definitions.h"

#include <vector>

#include "tools/settings/typemapping.h"

namespace ks::settings {

namespace {

constexpr Definition Number(std::string_view name, std::int32_t initial) {
    return {name, Kind::kNumber, initial, ReadRule::kAny};
}
constexpr Definition Text(std::string_view name) { return {name, Kind::kText, 0, ReadRule::kAny}; }

// Everything but the type mapping's values.
constexpr Definition kPlain[] = {
    Number("TLM_EXPORT_MF_OPTIONS", 1),
    Number("TLM_EXPORT_ODBC_OPTIONS", 1),
    Number("TLM_EXPORT_OTHER_OPTIONS", 1),
    Text("TLM_EXPORT_FILE"),
    Number("TLM_IMPORT_MF_OPTIONS", 1),
    Number("TLM_IMPORT_ODBC_OPTIONS", 1),
    Number("TLM_IMPORT_OTHER_OPTIONS", 1),
    Text("TLM_IMPORT_FILE"),
    Number("TLM_SPLIT_YEAR", 0),
    Number("SQL_ATTR_ACCESS_MODE", 0),
    Number("SQL_ATTR_AUTOCOMMIT", 1),
    Number("SQL_ATTR_CONCURRENCY", 1),
    Number("SQL_ATTR_CONNECTION_TIMEOUT", 0),
    Number("SQL_ATTR_CURSOR_SCROLLABLE", 1),
    Number("SQL_ATTR_CURSOR_SENSITIVITY", 0),
    Number("SQL_ATTR_CURSOR_TYPE", 0),
    Number("TLM_DRIVER_COMPLETION", 3),
    Number("TLM_FETCH_SCROLL", 0),
    Number("SQL_ATTR_KEYSET_SIZE", 0),
    Number("TLM_LOCK_TIMEOUT", 1),
    Number("SQL_ATTR_LOGIN_TIMEOUT", 0),
    Number("SQL_ATTR_METADATA_ID", 0),
    Number("SQL_ATTR_ODBC_CURSORS", 2),
    Number("SQL_ATTR_PACKET_SIZE", 0),
    Number("SQL_ATTR_QUERY_TIMEOUT", 0),
    Number("SQL_ATTR_TRACE", 0),
    Text("SQL_ATTR_TRACEFILE"),
    Text("SQL_ATTR_TRANSLATE_LIB"),
    Number("SQL_ATTR_TRANSLATE_OPTION", 0),
    Text("TLM_TRANSLATOR"),
    Number("SQL_ATTR_TXN_ISOLATION", 0),
    Text("TLM_DATA_DEFINITIONS"),
    Number("TLM_TEMPORARY_FILES", 0),
    Number("TLM_VERBOSE", 0),
    Number("TLM_WRITE_ERROR_LOG", 0),
    Text("TLM_ERROR_LOG_FILE"),
    Number("TLM_SIMULATE_INDEXES", 0),
    Number("TLM_ENABLE_FHREDIR", 0),
};

// The type mapping's values: each row's type (a COBOL type code), NULL value,
// length (never 0) and layout.
std::vector<Definition> MappingDefinitions() {
    std::vector<Definition> built;
    for (const MappingRow& row : MappingRows()) {
        built.push_back({row.name, Kind::kNumber, row.type, ReadRule::kCobolType});
        built.push_back(Number(row.null_name, row.null_value));
        if (!row.length_name.empty()) {
            built.push_back({row.length_name, Kind::kNumber, kDefaultLongLength, ReadRule::kNotZero});
        }
        if (!row.layout_name.empty()) {
            built.push_back(Number(row.layout_name, row.layout));
        }
    }
    return built;
}

const std::vector<Definition>& Pool() {
    static const std::vector<Definition> pool = [] {
        std::vector<Definition> built(std::begin(kPlain), std::end(kPlain));
        std::vector<Definition> mapping = MappingDefinitions();
        built.insert(built.end(), mapping.begin(), mapping.end());
        return built;
    }();
    return pool;
}

}  // namespace

std::optional<Definition> DefinitionOf(std::string_view name) {
    for (const Definition& definition : Pool()) {
        if (definition.name == name) {
            return definition;
        }
    }
    return std::nullopt;
}

bool PassesRule(ReadRule rule, std::int32_t number) {
    switch (rule) {
        case ReadRule::kCobolType:
            return IsCobolType(number);
        case ReadRule::kNotZero:
            return number != 0;
        case ReadRule::kAny:
            break;
    }
    return true;
}

}  // namespace ks::settings
