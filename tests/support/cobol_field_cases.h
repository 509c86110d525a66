// Numbers as COBOL fields keep them: per field type code, the bytes of a
// field and the integer they hold (the scale stays implied). Every layer that
// reads or writes COBOL fields is tested against this one table.
#pragma once

#include <cstdint>
#include <string_view>

namespace ks::test {

struct CobolFieldCase {
    std::int32_t type;       // field type code
    std::string_view hex;    // the field's bytes in hexadecimal
    std::string_view value;  // the integer they hold
};

inline constexpr CobolFieldCase kCobolFieldCases[] = {
    // Binary, big-endian: BINARY, COMP, COMP-4 and the short COMP-0.
    {2, "FFFE", "-2"},
    {3, "FFFFFF6A", "-150"},
    {4, "FED4", "-300"},
    {8, "7FFFFFFF", "2147483647"},
    {17, "FFFF", "65535"},
    {18, "01", "1"},
    {20, "FFFFFFFFFFFFFFFF", "18446744073709551615"},
    // Binary, native (little-endian): COMP-5 and COMP-X.
    {9, "00000080", "-2147483648"},
    {9, "0000000000000080", "-9223372036854775808"},
    {9, "FFFFFFFFFFFFFF7F", "9223372036854775807"},
    {11, "FBFF", "-5"},
    {21, "FFFFFF", "16777215"},
    {22, "0201", "258"},
    // Display digits with each sign form; the long COMP-0 holds digits too.
    {4, "303030333070", "-300"},
    {12, "3030303172", "-12"},
    {12, "393939393939393939393939393939393979", "-999999999999999999"},
    {13, "7030303132", "-12"},
    {14, "30303031322D", "-12"},
    {15, "2B3030303132", "12"},
    {23, "3230323430323239", "20240229"},
    {23, "31323334353637383930313233343536373839303132333435363738393031",
     "1234567890123456789012345678901"},
    // Packed decimal: signed, unsigned (sign nibble F) and COMP-6 (none).
    {7, "0123450D", "-123450"},
    {7, "9999999999999999999999999999999D", "-9999999999999999999999999999999"},
    {10, "123456", "123456"},
    {16, "00007D", "-7"},
    {19, "12345F", "12345"},
    {24, "099F", "99"},
};

}  // namespace ks::test
