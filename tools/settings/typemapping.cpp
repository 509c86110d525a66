// The Micro Focus type-mapping rows of the file handler's configuration, from lib/cobol/typemap.h.
#include "tools/settings/typemapping.h"

#include <vector>

#include "runtime/settingrows/settingrows.h"

namespace ks::settings {

namespace {

std::vector<MappingRow> BuildRows() {
    using cobol::EntryName, cobol::MappingEntryKind;
    std::vector<MappingRow> rows;
    for (const cobol::SqlTypeMapping& mapping : cobol::kSqlTypeMappings) {
        rows.push_back({mapping.sql_types[0], EntryName(mapping, MappingEntryKind::kType),
                        EntryName(mapping, MappingEntryKind::kNull), mapping.tools_type,
                        mapping.null_mapping, EntryName(mapping, MappingEntryKind::kLength),
                        EntryName(mapping, MappingEntryKind::kFormat), mapping.format});
    }
    return rows;
}

}  // namespace

bool IsCobolType(std::int32_t code) {
    return cobol::IsFieldType(code);
}

std::span<const MappingRow> MappingRows() {
    static const std::vector<MappingRow> rows = BuildRows();
    return rows;
}

// Per row: its type, then its length before its NULL for the long types, its
// layout after its NULL for the date and time types.
std::span<const std::string_view> MicroFocusValueNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> built;
        for (const cobol::MappingEntry& entry : cobol::MappingEntries()) {
            built.push_back(entry.name);
        }
        built.push_back(settingrows::kSimulateIndexesName);
        built.push_back(settingrows::kEnableRedirectorName);
        return built;
    }();
    return names;
}

}  // namespace ks::settings
