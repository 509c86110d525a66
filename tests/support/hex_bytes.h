// Bytes written as hexadecimal text ("0C22"), for tables of field images.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/dbc/messages/types.h"

namespace ks::test {

inline std::vector<KSBYTE_T> FromHex(std::string_view hex) {
    std::vector<KSBYTE_T> bytes;
    // Writing the bound as i + 1 keeps empty text from wrapping the unsigned size; a last digit
    // without a partner is dropped, so "0C2" gives only 0x0C.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(
            static_cast<KSBYTE_T>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

inline std::string ToHex(const std::vector<KSBYTE_T>& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (KSBYTE_T byte : bytes) {
        // High digit first, as FromHex reads it: 0x2C gives "2", then "C".
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

}  // namespace ks::test
