// How a host variable is described to KSSQLBINDPARAMETER: the block's bind
// fields, taken from the program's own data description entries.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "lib/base/text/charcase.h"

namespace ks::test::translate {

struct HostDescription {
    int sql_type = 0;
    int precision = 0;
    int length = 0;
    int scale = 0;
    int format = 0;
};

// The data items of a program by upper-case name: described, or refused
// as host variables with the reason. An item the parser could not read is
// in neither, and a host variable naming it is refused as undescribed.
struct HostItems {
    std::map<std::string, HostDescription> described;
    std::map<std::string, std::string> refused;  // the reason, by name
};

inline std::string UpperCase(std::string word) {
    ks::text::ToUpper(word.data(), word.size());
    return word;
}

// Reads the data division of `source` (EXEC SQL blocks already blanked).
HostItems ReadHostItems(const std::string& source, std::string_view file_name);

}  // namespace ks::test::translate
