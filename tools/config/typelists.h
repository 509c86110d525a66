// What the "Type Mappings" page offers per SQL type: the COBOL types it
// allows in list order, each with the date or time layouts it takes; and the
// texts of the layouts and the NULL choices.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace ks::config {

struct AllowedType {
    std::int32_t code;
    std::vector<std::int32_t> layouts;  // empty: the type takes none
};

// The allowed types of the mapping row of `sql_type`.
const std::vector<AllowedType>& AllowedTypesOf(std::int16_t sql_type);

// "YYYYMMDD" ... "HHMM" for layouts 1 to 10; empty for another code.
std::string_view LayoutText(std::int32_t code);
// The COBOL type table's text of `code`; empty for another code.
std::string_view CobolTypeText(std::int32_t code);

struct NullChoice {
    std::int32_t code;
    std::string_view text;
};
// "<not detected>", "SPACES", "LOW-VALUES", "0" in this order.
const std::vector<NullChoice>& NullChoices();

}  // namespace ks::config
