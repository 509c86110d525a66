// Readable registry values in test failure messages.
#pragma once

#include "lib/base/registry/registry.h"

#include <cstdio>
#include <ostream>

namespace ks::reg {

inline void PrintTo(const Value& value, std::ostream* out) {
    *out << "{\"" << value.name << "\", type " << value.type << ",";
    for (uint8_t byte : value.data) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02x", byte);
        *out << hex;
    }
    *out << "}";
}

}  // namespace ks::reg
