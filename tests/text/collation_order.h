// The collation corpus in the order that Windows' string sort gives it,
// generated under Wine by collation_oracle ("order").
#pragma once

#include <cstddef>
#include <string_view>

namespace ks::text::testing {

struct OrderEntry {
    char relation;  // '<' after the entry before it, '=' equal to it
    const char* bytes;
    size_t length;

    std::string_view text() const { return {bytes, length}; }
};

inline constexpr OrderEntry kExpectedOrder[] = {
#include "tests/text/collation_order.inc"
};

}  // namespace ks::text::testing
