// A host variable of a statement as the program described it in the block:
// its address, SQL type, lengths, scale and host data format code, with the
// indicator variable that belongs to it and the buffers its ODBC parameter
// binding reads.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lib/odbc/odbcapi.h"

namespace ks::esql {

// Host data format codes: how the program stores a number.
enum HostFormat : int {
    kPackedUnsigned = 0,
    kBinaryUnsignedBig = 1,
    kZonedUnsigned = 2,
    kBinaryUnsignedMachine = 3,
    kPackedSigned = 4,
    kBinarySignedBig = 5,
    kBinarySignedMachine = 6,
    kZonedSigned = 7,
    kNoConversion = 8,
    kTrailingSeparate = 9,
    kLeadingSeparate = 10,
    kFloat4 = 11,
    kFloat8 = 12,
    kPackedDigits = 13,
};

struct Indicator {
    unsigned char* address = nullptr;
    int length = 0;
    int sql_type = 0;
    int format = 0;
};

struct HostVar {
    int number = 0;
    SQLSMALLINT c_type = 0;
    SQLSMALLINT sql_type = 0;
    int precision = 0;  // digits, or the declared length of a text
    int scale = 0;
    int length = 0;  // bytes of the host variable
    int format = 0;
    unsigned char* address = nullptr;
    std::optional<Indicator> indicator;
    // What the driver reads for the parameter: the text (character types and
    // exact decimals) or the converted number, and the length word.
    std::string text;
    alignas(8) unsigned char value[8] = {};
    SQLLEN length_or_indicator = 0;
};

// Host variables by number. Their addresses stay put while the map lives,
// so that bound parameters may point into them.
using HostVars = std::map<int, HostVar>;

// The C type of a host variable of `sql_type` (0: none).
SQLSMALLINT CTypeOf(int sql_type);
bool IsCharacterType(int sql_type);
bool IsExactDecimalType(int sql_type);
bool IsIntegerType(int sql_type);
bool IsFloatingType(int sql_type);

// Why the run time cannot carry out a host variable's description: an SQL
// type that is no ODBC type, an unknown host data format, or a length,
// precision or scale that does not match its format (a number's).
struct BindingFault {
    const char* state;
    std::string text;
};
std::optional<BindingFault> FaultOfBinding(const HostVar& var);

// Longest character host variable (its buffer stays below 64 KB).
inline constexpr int kMaxCharacterLength = 65534;

}  // namespace ks::esql
