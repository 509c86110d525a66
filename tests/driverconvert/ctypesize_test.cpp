// The sizes bound arrays of each C type step by, and character and binary
// parameter values pointing at their bytes.
#include <gtest/gtest.h>

#include <string>

#include "brisant/driver/convert/ctypesize.h"
#include "brisant/driver/convert/parameter/paramconvert.h"

namespace {

using ks::driver::convert::AttachParameterBytes;
using ks::driver::convert::FixedCTypeSize;

// Bound arrays are stepped by these sizes, so they are spelled out as numbers. A numeric is 3
// single bytes plus a 16-byte magnitude, 19 in all; a timestamp is six 2-byte fields and a 4-byte
// fraction, 16. Zero means no fixed size, which also covers a number past the last interval type.
TEST(CTypeSize, EachFixedTypeHasItsStructuresSize) {
    struct Case {
        SQLSMALLINT c_type;
        std::size_t size;
    };
    const Case cases[] = {
        {SQL_C_BIT, 1},
        {SQL_C_STINYINT, 1},
        {SQL_C_UTINYINT, 1},
        {SQL_C_TINYINT, 1},
        {SQL_C_SSHORT, 2},
        {SQL_C_USHORT, 2},
        {SQL_C_SHORT, 2},
        {SQL_C_SLONG, 4},
        {SQL_C_ULONG, 4},
        {SQL_C_LONG, 4},
        {SQL_C_SBIGINT, 8},
        {SQL_C_UBIGINT, 8},
        {SQL_C_FLOAT, 4},
        {SQL_C_DOUBLE, 8},
        {SQL_C_NUMERIC, 19},
        {SQL_C_DATE, 6},
        {SQL_C_TYPE_DATE, 6},
        {SQL_C_TIME, 6},
        {SQL_C_TYPE_TIME, 6},
        {SQL_C_TIMESTAMP, 16},
        {SQL_C_TYPE_TIMESTAMP, 16},
        {SQL_C_INTERVAL_YEAR, sizeof(SQL_INTERVAL_STRUCT)},
        {SQL_C_INTERVAL_MINUTE_TO_SECOND, sizeof(SQL_INTERVAL_STRUCT)},
        // The buffer's own length counts for these.
        {SQL_C_CHAR, 0},
        {SQL_C_WCHAR, 0},
        {SQL_C_BINARY, 0},
        {SQL_C_DEFAULT, 0},
        {SQL_C_INTERVAL_MINUTE_TO_SECOND + 1, 0},
    };
    for (const Case& c : cases) {
        // The type number is printed on failure, since the rows carry no names.
        EXPECT_EQ(FixedCTypeSize(c.c_type), c.size) << c.c_type;
    }
}

// The value borrows the string's memory, so the call has to be repeated whenever the string may
// have moved.
TEST(AttachParameterBytes, CharacterAndBinaryValuesFollowTheirBytes) {
    std::string bytes = "abc";
    DBCVALUE value{};
    value.type = DBC_VALUE_CHAR;
    AttachParameterBytes(value, bytes);
    EXPECT_EQ(value.data.string.data, bytes.data());
    EXPECT_EQ(value.data.string.length, 3);
    bytes.append(100, 'x');  // grown: elsewhere now
    AttachParameterBytes(value, bytes);
    EXPECT_EQ(value.data.string.data, bytes.data());
    // 3 characters plus the 100 appended; maxlength follows the same count.
    EXPECT_EQ(value.data.string.length, 103);
    EXPECT_EQ(value.maxlength, 103);
    value.type = DBC_VALUE_BINARY;
    AttachParameterBytes(value, bytes);
    // The two pointers have different element types, so both are compared as plain addresses.
    EXPECT_EQ(static_cast<void*>(value.data.binary.data), static_cast<void*>(bytes.data()));
    DBCVALUE number{};
    number.type = DBC_VALUE_INTEGER;
    number.data.i = 7;
    // A type that keeps its data inside the record is left as it was: the 7 stays and no buffer is
    // attached.
    AttachParameterBytes(number, bytes);
    EXPECT_EQ(number.data.i, 7);
    EXPECT_EQ(number.buffer, nullptr);
}

}  // namespace
