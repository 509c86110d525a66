// The field type and null mapping of each SQL type: the built-in rows, overridden from the registry.
#include "generator/cobol/mapping/typedefaults.h"

#include <optional>
#include <string_view>

#include "lib/base/registry/registry.h"
#include "runtime/settingrows/settingrows.h"

namespace ks::cobolgen {

namespace {

// Builds the table that decides which COBOL field type and null mapping an SQL type gets, and
// answers lookups in it. LoadTypeDefaults starts from the built-in rows and replaces single values
// with machine-wide registry values that pass their range check. FieldTypeOf and NullMappingOf
// then read the loaded table through RowOf. The rows stand in the order of
// cobol::kSqlTypeMappings, and RowOf relies on that to find a row by position.
constexpr std::int32_t kNullMappingMax = cobol::kNullIndicator;

// Field type codes as the configuration programs have them; null mappings as
// the file handler's built-in ones.
std::array<TypeDefaultRow, kTypeDefaultRows> DefaultRows() {
    std::array<TypeDefaultRow, kTypeDefaultRows> rows;
    for (std::size_t i = 0; i < kTypeDefaultRows; ++i) {
        const cobol::SqlTypeMapping& mapping = cobol::kSqlTypeMappings[i];
        // Index i must stay the same on both sides, because RowOf takes a mapping's position as
        // the row's position.
        rows[i] = {&mapping, mapping.tools_type, mapping.null_mapping};
    }
    return rows;
}

using settingrows::kHandlerKey, settingrows::kMicroFocusKey;

std::optional<std::uint32_t> MachineDword(std::string_view key, std::string_view name) {
    auto result = ks::reg::ActiveStore()->QueryValue(ks::reg::Hive::kLocalMachine, key, name);
    if (!result.ok()) {
        return std::nullopt;
    }
    return result.value.AsDword();
}

// The name of the format entry of `sql_type`'s row ("SQL_DATE_FORMAT" ...).
std::string_view FormatEntryName(std::int16_t sql_type) {
    // Needs an SQL type that has a mapping, because the pointer is dereferenced at once; RowOf is
    // the lookup for types that may have none.
    return cobol::EntryName(*cobol::SqlTypeMappingOf(sql_type), cobol::MappingEntryKind::kFormat);
}

const TypeDefaultRow* RowOf(const TypeDefaults& defaults, std::int16_t sql_type) {
    const cobol::SqlTypeMapping* mapping = cobol::SqlTypeMappingOf(sql_type);
    if (mapping == nullptr) {
        return nullptr;
    }
    // The mapping lies inside kSqlTypeMappings, so its distance from the first element is its
    // index: the third entry gives 2, hence rows[2].
    return &defaults.rows[static_cast<std::size_t>(mapping - cobol::kSqlTypeMappings.data())];
}

}  // namespace

TypeDefaults LoadTypeDefaults() {
    TypeDefaults defaults{DefaultRows()};
    if (auto split = MachineDword(kHandlerKey, settingrows::kSplitYearName); split && *split != 0) {
        defaults.split_year = static_cast<std::int32_t>(*split);
    }
    if (auto date = MachineDword(kMicroFocusKey, FormatEntryName(cobol::kSqlDate));
        date && *date <= cobol::kDateFormatLast) {
        defaults.date_format = static_cast<std::int32_t>(*date);
    }
    // Only 0 and these two codes count for a time, while date and timestamp take the whole range
    // from 0 to kDateFormatLast. The values are unsigned, so no lower bound needs a test.
    if (auto time = MachineDword(kMicroFocusKey, FormatEntryName(cobol::kSqlTime));
        time && (*time == 0 || *time == cobol::kFormatHhmmss || *time == cobol::kFormatHhmm)) {
        defaults.time_format = static_cast<std::int32_t>(*time);
    }
    if (auto stamp = MachineDword(kMicroFocusKey, FormatEntryName(cobol::kSqlTimestamp));
        stamp && *stamp <= cobol::kDateFormatLast) {
        defaults.timestamp_format = static_cast<std::int32_t>(*stamp);
    }
    for (TypeDefaultRow& row : defaults.rows) {
        const std::string_view type_name =
            cobol::EntryName(*row.sql_type, cobol::MappingEntryKind::kType);
        // Type and null mapping are checked separately, so a rejected type code does not keep a
        // valid null mapping of the same row from being used.
        if (auto code = MachineDword(kMicroFocusKey, type_name);
            code && cobol::IsFieldType(*code)) {
            row.field_type = static_cast<std::int32_t>(*code);
        }
        const std::string_view null_name =
            cobol::EntryName(*row.sql_type, cobol::MappingEntryKind::kNull);
        if (auto null_mapping = MachineDword(kMicroFocusKey, null_name);
            null_mapping && *null_mapping <= kNullMappingMax) {
            row.null_mapping = static_cast<std::int32_t>(*null_mapping);
        }
    }
    return defaults;
}

std::int32_t FieldTypeOf(const TypeDefaults& defaults, std::int16_t sql_type) {
    const TypeDefaultRow* row = RowOf(defaults, sql_type);
    return row != nullptr ? row->field_type : cobol::kAlphanumeric;
}

std::int32_t NullMappingOf(const TypeDefaults& defaults, std::int16_t sql_type) {
    const TypeDefaultRow* row = RowOf(defaults, sql_type);
    return row != nullptr ? row->null_mapping : cobol::kNullSpaces;
}

}  // namespace ks::cobolgen
