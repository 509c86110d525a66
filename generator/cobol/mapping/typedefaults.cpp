#include "generator/cobol/mapping/typedefaults.h"

#include <optional>
#include <string>
#include <string_view>

#include "lib/base/registry/registry.h"

namespace ks::cobolgen {

namespace {

constexpr std::int32_t kNullSpaces = 1;
constexpr std::int32_t kNullLowValues = 2;
constexpr std::int32_t kNullZero = 3;
constexpr std::int32_t kNullMappingMax = 4;

// Field type codes as the file handler has them; null mappings as its
// built-in ones: zero for numbers, spaces for text, low values for binary,
// date, time and GUID fields.
constexpr std::array<TypeDefaultRow, kTypeDefaultRows> kDefaultRows = {{
    {"SQL_BIGINT", {-5, -5}, 9, kNullZero},
    {"SQL_BINARY", {-2, -2}, 1, kNullLowValues},
    {"SQL_BIT", {-7, -7}, 21, kNullZero},
    {"SQL_CHAR", {1, 1}, 1, kNullSpaces},
    {"SQL_DATE", {9, 91}, 100, kNullLowValues},
    {"SQL_DECIMAL", {3, 3}, 12, kNullZero},
    {"SQL_DOUBLE", {8, 8}, 6, kNullZero},
    {"SQL_FLOAT", {6, 6}, 6, kNullZero},
    {"SQL_GUID", {-11, -11}, 103, kNullLowValues},
    {"SQL_INTEGER", {4, 4}, 9, kNullZero},
    {"SQL_LONGVARBINARY", {-4, -4}, 1, kNullLowValues},
    {"SQL_LONGVARCHAR", {-1, -1}, 1, kNullSpaces},
    {"SQL_NUMERIC", {2, 2}, 12, kNullZero},
    {"SQL_REAL", {7, 7}, 5, kNullZero},
    {"SQL_SMALLINT", {5, 5}, 9, kNullZero},
    {"SQL_TIME", {10, 92}, 101, kNullLowValues},
    {"SQL_TIMESTAMP", {11, 93}, 102, kNullLowValues},
    {"SQL_TINYINT", {-6, -6}, 9, kNullZero},
    {"SQL_VARBINARY", {-3, -3}, 1, kNullLowValues},
    {"SQL_VARCHAR", {12, 12}, 1, kNullSpaces},
}};

constexpr std::string_view kFileHandlerKey = "SOFTWARE\\KESTRUM\\Tallowmere\\FileHandler";
constexpr std::string_view kMicroFocusKey =
    "SOFTWARE\\KESTRUM\\Tallowmere\\FileHandler\\MicroFocus";
constexpr std::int32_t kTimeFormatHhmm = 9;
constexpr std::int32_t kTimeFormatMax = 10;
constexpr std::int32_t kDateFormatMax = 8;

std::optional<std::uint32_t> MachineDword(std::string_view key, std::string_view name) {
    auto result = ks::reg::ActiveStore()->QueryValue(ks::reg::Hive::kLocalMachine, key, name);
    if (!result.ok()) {
        return std::nullopt;
    }
    return result.value.AsDword();
}

const TypeDefaultRow* RowOf(const TypeDefaults& defaults, std::int16_t sql_type) {
    for (const TypeDefaultRow& row : defaults.rows) {
        if (row.sql_types[0] == sql_type || row.sql_types[1] == sql_type) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

bool IsFieldTypeCode(std::int64_t code) {
    return (code >= 1 && code <= 24) || (code >= 100 && code <= 103) || code == 200;
}

TypeDefaults LoadTypeDefaults() {
    TypeDefaults defaults{kDefaultRows};
    if (auto split = MachineDword(kFileHandlerKey, "TLM_SPLIT_YEAR"); split && *split != 0) {
        defaults.split_year = static_cast<std::int32_t>(*split);
    }
    if (auto date = MachineDword(kMicroFocusKey, "SQL_DATE_FORMAT"); date && *date <= kDateFormatMax) {
        defaults.date_format = static_cast<std::int32_t>(*date);
    }
    if (auto time = MachineDword(kMicroFocusKey, "SQL_TIME_FORMAT");
        time && (*time == 0 || *time == kTimeFormatHhmm || *time == kTimeFormatMax)) {
        defaults.time_format = static_cast<std::int32_t>(*time);
    }
    if (auto stamp = MachineDword(kMicroFocusKey, "SQL_TIMESTAMP_FORMAT");
        stamp && *stamp <= kDateFormatMax) {
        defaults.timestamp_format = static_cast<std::int32_t>(*stamp);
    }
    for (TypeDefaultRow& row : defaults.rows) {
        if (auto code = MachineDword(kMicroFocusKey, row.value_name); code && IsFieldTypeCode(*code)) {
            row.field_type = static_cast<std::int32_t>(*code);
        }
        const std::string null_name = std::string(row.value_name) + "_NULL";
        if (auto null_mapping = MachineDword(kMicroFocusKey, null_name);
            null_mapping && *null_mapping <= kNullMappingMax) {
            row.null_mapping = static_cast<std::int32_t>(*null_mapping);
        }
    }
    return defaults;
}

std::int32_t FieldTypeOf(const TypeDefaults& defaults, std::int16_t sql_type) {
    const TypeDefaultRow* row = RowOf(defaults, sql_type);
    return row != nullptr ? row->field_type : 1;
}

std::int32_t NullMappingOf(const TypeDefaults& defaults, std::int16_t sql_type) {
    const TypeDefaultRow* row = RowOf(defaults, sql_type);
    return row != nullptr ? row->null_mapping : kNullSpaces;
}

}  // namespace ks::cobolgen
