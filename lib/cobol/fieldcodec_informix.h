// Informix DECIMAL fields: a byte of sign and base-100 exponent (excess 64,
// bit 0x80 set for a number of 0 or more), then base-100 digits, the most
// significant first; a negative number keeps the 99-complement of its
// magnitude less one.
#pragma once

#include <span>

#include "lib/cobol/decimal.h"
#include "lib/dbc/messages/types.h"

namespace ks::cobol {

// The number a field holds; false for a digit byte above 99.
bool ReadInformixDecimal(std::span<const KSBYTE_T> bytes, double& out);
// Writes integer × 10^-scale; kOutOfRange when its digits or its exponent
// do not fit the field.
ConvertStatus WriteInformixDecimal(const Decimal& integer, int scale, std::span<KSBYTE_T> bytes);

}  // namespace ks::cobol
