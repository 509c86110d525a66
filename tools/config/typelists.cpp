#include "tools/config/typelists.h"

#include <algorithm>

#include "tools/settings/typemapping.h"

namespace ks::config {

namespace {

std::vector<std::int32_t> Range(std::int32_t first, std::int32_t last) {
    std::vector<std::int32_t> codes;
    for (std::int32_t code = first; code <= last; ++code) {
        codes.push_back(code);
    }
    return codes;
}

// 1 and the structure, then 2 to 24 each with `layouts`, then `last` when
// not 0.
std::vector<AllowedType> DateLike(std::int32_t structure, const std::vector<std::int32_t>& layouts,
                                  std::int32_t last) {
    std::vector<AllowedType> list = {{1, {}}, {structure, {}}};
    for (std::int32_t code = 2; code <= 24; ++code) {
        list.push_back({code, layouts});
    }
    if (last != 0) {
        list.push_back({last, {}});
    }
    return list;
}

std::vector<AllowedType> Plain(const std::vector<std::int32_t>& codes) {
    std::vector<AllowedType> list;
    for (std::int32_t code : codes) {
        list.push_back({code, {}});
    }
    return list;
}

}  // namespace

const std::vector<AllowedType>& AllowedTypesOf(std::int16_t sql_type) {
    static const std::vector<AllowedType> numeric = Plain(Range(1, 24));
    static const std::vector<AllowedType> character = Plain({1});
    static const std::vector<AllowedType> floating = Plain({1, 6});
    static const std::vector<AllowedType> real = Plain({1, 5});
    static const std::vector<AllowedType> guid = Plain({1, 103});
    static const std::vector<AllowedType> date = DateLike(100, Range(1, 8), 200);
    static const std::vector<AllowedType> time = DateLike(101, Range(9, 10), 0);
    static const std::vector<AllowedType> timestamp = DateLike(102, Range(1, 8), 200);
    switch (sql_type) {
        case -2: case 1: case -4: case -1: case -3: case 12:
            return character;
        case 8: case 6:
            return floating;
        case 7:
            return real;
        case -11:
            return guid;
        case 9:
            return date;
        case 10:
            return time;
        case 11:
            return timestamp;
        default:
            return numeric;
    }
}

std::string_view LayoutText(std::int32_t code) {
    static constexpr std::string_view kLayouts[] = {"YYYYMMDD", "YYMMDD", "YYYYDDD", "YYDDD", "DDMMYYYY",
                                                    "DDMMYY",   "DDDYYYY", "DDDYY", "HHMMSS", "HHMM"};
    return code >= 1 && code <= 10 ? kLayouts[code - 1] : std::string_view();
}

std::string_view CobolTypeText(std::int32_t code) {
    for (const settings::CobolType& type : settings::CobolTypes()) {
        if (type.code == code) {
            return type.text;
        }
    }
    return {};
}

const std::vector<NullChoice>& NullChoices() {
    static const std::vector<NullChoice> choices = {
        {0, "<not detected>"}, {1, "SPACES"}, {2, "LOW-VALUES"}, {3, "0"}};
    return choices;
}

}  // namespace ks::config
