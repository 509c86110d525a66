/*
 * Checks storing a pointer in a data-pointer field and reading it back, and converting big-endian
 * bytes to an int and back, null and bad lengths included.
 */
#include "lib/mf/dataptr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(DataPointer, RoundTripsAndClearsTheWholeField) {
    MFDATAPTR field;
    // The 0xEE fill shows up bytes that a store misses: after the null store below, each byte must
    // read 0.
    for (auto& b : field.bytes) {
        b = 0xEE;
    }
    int target = 0;
    MFPtrToMfDataPtr(&target, &field);
    EXPECT_EQ(MFMfDataPtrToPtr(&field), &target);
    EXPECT_EQ(MfGetDataPointer(&field), &target);
    MFPtrToMfDataPtr(nullptr, &field);
    for (auto b : field.bytes) {
        EXPECT_EQ(b, 0);
    }
    EXPECT_EQ(MFMfDataPtrToPtr(nullptr), nullptr);
}

struct BinaryCase {
    std::vector<KSBYTE_T> bytes;
    int value;
};

TEST(BinaryValue, ReadsBigEndianAndKeepsTheLow32Bits) {
    const BinaryCase cases[] = {
        {{0xFA, 0xF5}, 0xFAF5},
        {{0x00, 0x06}, 6},
        {{0x7F}, 0x7F},
        {{0x00, 0x00, 0x01, 0x00}, 256},
        {{0x12, 0x34, 0x56, 0x78, 0x9A}, 0x3456789A},
        {{0xFF, 0xFF, 0xFF, 0xFF}, -1},
        {{0x80, 0x00, 0x00, 0x01}, -2147483647},
        {{0x01, 0x02, 0x03}, 0x010203},
        {{0x80, 0x00}, 0x8000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MfGetBinaryValue(c.bytes.data(), static_cast<int>(c.bytes.size())), c.value);
        std::vector<KSBYTE_T> written(c.bytes.size());
        MfSetBinaryValue(c.value, written.data(), static_cast<int>(written.size()));
        // Five bytes don't survive the trip: 12 34 56 78 9A reads as 0x3456789A, so the leading
        // 0x12 is gone before the write.
        if (c.bytes.size() <= 4) {
            EXPECT_EQ(written, c.bytes);
        }
    }
    KSBYTE_T two[2] = {1, 2};
    EXPECT_EQ(MfGetBinaryValue(nullptr, 2), 0);
    EXPECT_EQ(MfGetBinaryValue(two, 0), 0);
    // A negative length or a null buffer writes nothing, so two keeps 1, 2.
    MfSetBinaryValue(7, two, -1);
    MfSetBinaryValue(7, nullptr, 2);
    EXPECT_EQ(two[0], 1);
    EXPECT_EQ(two[1], 2);
}

}  // namespace
