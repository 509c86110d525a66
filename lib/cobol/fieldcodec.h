// The storage of numbers in COBOL fields: binary in either byte order,
// packed decimal, display digits with their signs, COMP-0 and the floating
// point codes. A field's number is read as the integer of its digits; the
// scale stays implied.
#pragma once

#include <cstdint>
#include <span>

#include "lib/cobol/decimal.h"
#include "lib/dbc/messages/types.h"

namespace ks::cobol {

enum class FieldForm { kText, kBinary, kDisplay, kPacked, kFloat, kOther };

// How a field of `type` and `length` bytes keeps its value.
FieldForm FormOf(std::int32_t type, std::size_t length);

// The integer a binary, display or packed field holds.
ConvertStatus ReadNumericField(std::int32_t type, std::span<const KSBYTE_T> bytes,
                               Decimal& integer);
// Stores an integer (exponent 0) into a binary, display or packed field.
ConvertStatus WriteNumericField(std::int32_t type, const Decimal& integer,
                                std::span<KSBYTE_T> bytes);

// Stores an integer into a field of the binary form, as WriteNumericField
// does with its decimal.
ConvertStatus WriteBinaryField(std::int32_t type, std::int64_t value, std::span<KSBYTE_T> bytes);

// The COMP-1 or COMP-2 value of a field of 4 or 8 bytes.
double ReadFloatField(std::int32_t type, std::span<const KSBYTE_T> bytes);
ConvertStatus WriteFloatField(std::int32_t type, double value, std::span<KSBYTE_T> bytes);
// Whether a single-precision field (COMP-1, REAL) holds `value`: not one
// beyond the largest float, nor one so near 0 that it would be stored as 0.
bool FitsSingle(double value);

// The zero of the field type code (null mapping code 3), and its test.
void WriteZero(std::int32_t type, std::span<KSBYTE_T> bytes);
bool IsZero(std::int32_t type, std::span<const KSBYTE_T> bytes);

}  // namespace ks::cobol
