// The pool of settings by name: kind, initial value and read rule, from the rows and type mapping.
#include "tools/settings/definitions.h"

#include <vector>

#include "runtime/settingrows/settingrows.h"
#include "tools/settings/typemapping.h"

namespace ks::settings {

namespace {

constexpr Definition Number(std::string_view name, std::int32_t initial) {
    return {name, Kind::kNumber, initial, ReadRule::kAny};
}
constexpr Definition Text(std::string_view name) { return {name, Kind::kText, 0, ReadRule::kAny}; }

// The programs' own export and import choices and the values of the
// type-mapping page that are no type mapping.
constexpr Definition kToolValues[] = {
    Number("TLM_EXPORT_MF_OPTIONS", 1),
    Number("TLM_EXPORT_ODBC_OPTIONS", 1),
    Number("TLM_EXPORT_OTHER_OPTIONS", 1),
    Text("TLM_EXPORT_FILE"),
    Number("TLM_IMPORT_MF_OPTIONS", 1),
    Number("TLM_IMPORT_ODBC_OPTIONS", 1),
    Number("TLM_IMPORT_OTHER_OPTIONS", 1),
    Text("TLM_IMPORT_FILE"),
    Number(settingrows::kSplitYearName, 0),
    Number(settingrows::kSimulateIndexesName, 0),
    Number(settingrows::kEnableRedirectorName, 0),
};

// The run times' settings the tools keep, starting from the tools' defaults.
std::vector<Definition> RowDefinitions() {
    std::vector<Definition> built;
    for (const settingrows::SettingRow* row : settingrows::kRows) {
        if (row->ToolsKeep()) {
            built.push_back(row->IsText() ? Text(row->name) : Number(row->name, row->tool_default));
        }
    }
    return built;
}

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
        std::vector<Definition> built(std::begin(kToolValues), std::end(kToolValues));
        for (const std::vector<Definition>& more : {RowDefinitions(), MappingDefinitions()}) {
            built.insert(built.end(), more.begin(), more.end());
        }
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
