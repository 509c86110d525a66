// The fixed answers of SQLGetInfo.
#pragma once

#include <string_view>

#include "lib/odbc/odbcapi.h"

namespace ks::driver {

enum class InfoKind : SQLSMALLINT {
    kUnsigned16 = -17,
    kUnsigned32 = -18,
    kString = 1,
};

struct InfoRow {
    SQLUSMALLINT type;
    InfoKind kind;
    SQLUINTEGER number;       // kinds kUnsigned16 and kUnsigned32
    std::string_view string;  // kind kString
};

// The row of `type`, or null for a type the driver does not answer.
const InfoRow* FindInfoRow(SQLUSMALLINT type);

}  // namespace ks::driver
