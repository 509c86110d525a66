/*
 * Checks the byte image that DBCGetValueBinaryDataS makes of a value. Image runs the getter on a
 * guarded buffer and hands back the bytes, the reported length and the drained states, which the
 * first two tests compare with literal lists. The null and mismatch tests call the getter
 * directly, because they also look at the return code and at bytes that must stay untouched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib/dbc/messages/messages.h"
#include "lib/dbc/values/value.h"
#include "tests/support/queue_states.h"
#include "tests/values/value_builders.h"

namespace {

using namespace ks::test;

using ByteList = std::vector<int>;

struct BytesCase {
    DBCVALUE value;
    ByteList bytes;
};

ByteList Image(const DBCVALUE* value, DBCLEN capacity, DBCLEN* length, std::string* states) {
    ScopedQueue queue;
    // One byte more than the getter is told about: the last 0xEE must survive, or the getter wrote
    // past the capacity.
    std::vector<KSBYTE_T> buffer(static_cast<std::size_t>(capacity) + 1, 0xEE);
    DBCGetValueBinaryDataS(queue, value, buffer.data(), capacity, length);
    *states = DrainStates(queue);
    EXPECT_EQ(buffer.back(), 0xEE) << "nothing beyond the capacity";
    // The reported length may exceed the capacity, so it cannot serve as the end of the copied
    // range by itself. With length 16 and capacity 5, five bytes are returned.
    std::size_t written = std::min<std::size_t>(static_cast<std::size_t>(*length),
                                                static_cast<std::size_t>(capacity));
    return ByteList(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(written));
}

// Multi-byte fields come out low byte first: the year 2024 is 0x07E8 and gives E8 07. The interval
// takes 32 bytes, two 16-bit qualifiers and seven 32-bit fields, so a capacity of 64 cuts nothing
// here. Character values go by their length, which keeps the NUL inside "ab\0c".
TEST(ValueBytes, WritesLittleEndianImages) {
    static const char kChars[] = "ab\0c";
    const BytesCase cases[] = {
        {Int(0x01020304), {4, 3, 2, 1}},
        {Int(-2), {0xFE, 0xFF, 0xFF, 0xFF}},
        {Dbl(1.0), {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {Chars(kChars, 4), {'a', 'b', 0, 'c'}},
        {Chars("xy"), {'x', 'y'}},
        {Bytes(kChars, 3), {'a', 'b', 0}},
        {Date(-2, 0x0102, 3), {0xFE, 0xFF, 2, 1, 3, 0}},
        {Time(1, 2, 0x0300), {1, 0, 2, 0, 0, 3}},
        {Stamp(2024, 3, 1, 4, 5, 6, 0x0A0B0C0D),
         {0xE8, 0x07, 3, 0, 1, 0, 4, 0, 5, 0, 6, 0, 0x0D, 0x0C, 0x0B, 0x0A}},
        {Interval(4, 1, 0, 0, -1, 2, 3, 4, 5),
         {4, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
          2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5,    0,    0,    0}},
    };
    for (const BytesCase& c : cases) {
        DBCLEN length = -1;
        std::string states;
        EXPECT_EQ(Image(&c.value, 64, &length, &states), c.bytes) << Describe(c.value);
        EXPECT_EQ(length, static_cast<DBCLEN>(c.bytes.size())) << Describe(c.value);
        EXPECT_EQ(states, "") << Describe(c.value);
    }
}

TEST(ValueBytes, CutsToTheCapacityButReportsTheFullLength) {
    DBCVALUE stamp = Stamp(2024, 3, 1, 4, 5, 6, 7);
    DBCLEN length = -1;
    std::string states;
    // The cut ignores field borders: the fifth byte is the low half of the day.
    EXPECT_EQ(Image(&stamp, 5, &length, &states), (ByteList{0xE8, 0x07, 3, 0, 1}));
    EXPECT_EQ(length, 16);
    EXPECT_EQ(states, "01004");
}

TEST(ValueBytes, NullIsASingleNulOfLengthZero) {
    const DBCVALUE null = Null();
    // A missing value and a value of null type must behave alike: one NUL is written, though the
    // length is 0, and the second byte keeps its 9.
    for (const DBCVALUE* value : {static_cast<const DBCVALUE*>(nullptr), &null}) {
        ScopedQueue queue;
        KSBYTE_T buffer[4] = {9, 9, 9, 9};
        DBCLEN length = -1;
        EXPECT_EQ(DBCGetValueBinaryDataS(queue, value, buffer, 4, &length), DBC_SUCCESS);
        EXPECT_EQ(buffer[0], 0);
        EXPECT_EQ(buffer[1], 9);
        EXPECT_EQ(length, 0);
    }
}

TEST(ValueBytes, OtherTypesAreMismatches) {
    for (DBCVALUE v : {Bool(-1), OfType(8), OfType(9), NoData()}) {
        ScopedQueue queue;
        KSBYTE_T buffer[4] = {9, 9, 9, 9};
        DBCLEN length = -1;
        EXPECT_EQ(DBCGetValueBinaryDataS(queue, &v, buffer, 4, &length), DBC_ERROR);
        EXPECT_EQ(buffer[0], 9);
        // The length is reset from -1 to 0 even on failure, while the buffer is left alone.
        EXPECT_EQ(length, 0);
        EXPECT_EQ(DrainTexts(queue), std::vector<std::string>{DBCMSG_TYPE_MISMATCH_S});
    }
}

}  // namespace
