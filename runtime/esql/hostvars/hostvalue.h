// Numbers in host variables: read by the host data format code into an
// exact decimal, and stored back the same way. A value that does not fit
// leaves the host variable as it was and says so.
#pragma once

#include <string>

#include "lib/cobol/decimal.h"
#include "runtime/esql/hostvars/hostvar.h"

namespace ks::esql {

// The host variable's number: `integer` holds its digits as an integer, the
// value is integer × 10^-scale (`scale` 0 for floating point).
struct HostNumber {
    cobol::Decimal integer;
    int scale = 0;
};

// A host variable's bytes that are no number of its form (a packed field
// without a sign nibble, a zoned field with a space or a letter) read as
// kInvalidCharacter.
cobol::ConvertStatus ReadHostNumber(const HostVar& var, unsigned flags, HostNumber& out);

// The value (digits × 10^exponent) into the host variable. Packed, zoned
// and binary forms round it to their scale, half away from zero; floating
// point keeps precision significant digits. kOutOfRange when the rounded
// value has more integer digits than precision less scale, or a negative
// value meets an unsigned form.
cobol::ConvertStatus StoreHostNumber(HostVar& var, unsigned flags, const cobol::Decimal& value);

// The value as plain decimal text ("-12.30" keeps no trailing zeros).
std::string DecimalText(const HostNumber& number);
// The value as a double.
double DoubleOf(const HostNumber& number);

}  // namespace ks::esql
