// SQL_NUMERIC_STRUCT: a sign byte (1 for 0 or more, 0 for negative) and 16
// bytes of magnitude, least significant first, scaled by 10^scale.
#pragma once

#include <cstdint>
#include <string>

#include "lib/odbc/odbcapi.h"

namespace ks::driver::convert {

// `value` x 10^scale rounded half away from zero into the structure (the
// precision and scale given are stored in it); false when the magnitude
// exceeds 16 bytes or the value is not finite.
bool NumericFromDouble(double value, SQLCHAR precision, SQLSCHAR scale,
                       SQL_NUMERIC_STRUCT& numeric);

// An integer with scale 0, exactly.
void NumericFromInteger(std::int64_t value, SQLCHAR precision, SQL_NUMERIC_STRUCT& numeric);

// unscaled × 10^-from_scale, brought to `scale` (rounded half away from zero
// where digits go), exactly; false when the magnitude exceeds 16 bytes.
bool NumericFromExact(std::int64_t unscaled, int from_scale, SQLCHAR precision, SQLSCHAR scale,
                      SQL_NUMERIC_STRUCT& numeric);

// The structure's value as exact decimal text, its magnitude divided by
// 10^scale ("-123.45" for 12345 negative with scale 2).
std::string NumericText(const SQL_NUMERIC_STRUCT& numeric, int scale);

}  // namespace ks::driver::convert
