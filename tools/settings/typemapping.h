// The type mapping of the Micro Focus COBOL system as the file handler's
// configuration keeps it: per SQL type its COBOL type, NULL representation,
// and for some a field length or a date and time layout; the COBOL type
// table the type values must come from.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ks::settings {

struct CobolType {
    std::int32_t code;
    std::string_view text;
};

// The COBOL type table, codes 1 to 24, 100 to 103 and 200.
std::span<const CobolType> CobolTypes();
bool IsCobolType(std::int32_t code);

inline constexpr std::int32_t kDefaultLongLength = 1024;

// One SQL type of the mapping. The NULL defaults are the file handler's own codes, so
// that writing the defaults does not change how it maps NULLs.
struct MappingRow {
    std::int16_t sql_type;
    std::string_view name;       // the name of its type value
    std::string_view null_name;  // the name of its NULL value
    std::int32_t type;
    std::int32_t null_value;
    std::string_view length_name;  // empty when the row has no length
    std::string_view layout_name;  // empty when the row has no layout
    std::int32_t layout = 0;
};

// The twenty rows in list order.
std::span<const MappingRow> MappingRows();

// The 47 values of the "MicroFocus" key in the order they are read, written
// and exported.
std::span<const std::string_view> MicroFocusValueNames();

}  // namespace ks::settings
