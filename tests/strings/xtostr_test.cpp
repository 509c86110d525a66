/*
 * Checks ks_xtostr_s, which turns an unsigned number stored as bytes into decimal text and returns
 * 1, or returns 0 when it refuses. A table covers widths, byte orders, padding and capacities with
 * known results. Random 64-bit numbers are then compared with std::to_string in both byte orders.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "lib/base/text/text.h"

namespace {

// The capacity counts the terminating NUL, and min_precision is the least number of digits, filled
// up with leading zeros.
struct XtostrCase {
    std::vector<unsigned char> bytes;  // as stored, first byte first
    int little_endian;
    int capacity;
    int min_precision;
    const char* expected;  // null: refused
};

const std::vector<XtostrCase>& Cases() {
    // The bytes 39 30 in little-endian order are 0x3039, or 12345, which needs a capacity of 6
    // with its NUL. Sixteen bytes are accepted and seventeen refused; 2^128 - 1 has 39 digits and
    // so just fits in 40. A negative precision acts like 0.
    static const std::vector<XtostrCase> cases = {
        {{0xFF, 0xFF}, 1, 40, 0, "65535"},
        {std::vector<unsigned char>(16, 0xFF), 0, 40, 0,
         "340282366920938463463374607431768211455"},  // 2^128 - 1
        {{0x05}, 1, 40, 8, "00000005"},
        {{0x01, 0x00}, 0, 40, 0, "256"},  // big-endian: the last byte is the least significant
        {{0x01, 0x00}, 1, 40, 0, "1"},
        {{0x01, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 40, 0, "18446744073709551616"},  // 2^64
        {{0x00, 0x00, 0x00}, 1, 40, 0, "0"},
        {{}, 1, 40, 0, "0"},  // no bytes: the number 0
        {{0x0A}, 1, 40, -3, "10"},
        {{0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         0,
         40,
         0,
         "170141183460469231731687303715884105728"},  // 2^127
        {{0x39, 0x30}, 1, 6, 0, "12345"},             // exactly fits with its NUL
        {{0x39, 0x30}, 1, 6, 5, "12345"},
        // refusals
        {std::vector<unsigned char>(17, 0x01), 1, 40, 0, nullptr},
        {{0x39, 0x30}, 1, 5, 0, nullptr},  // the text would be cut
        {{0x05}, 1, 8, 8, nullptr},        // the padded text would be cut
        {{0x05}, 1, 4, 8, nullptr},        // the capacity is below the precision
        {{0x05}, 1, 0, 0, nullptr},
        {{0x05}, 1, -1, 0, nullptr},
    };
    return cases;
}

TEST(Xtostr, WritesTheDecimalTextOrRefusesWithoutWriting) {
    for (const XtostrCase& c : Cases()) {
        SCOPED_TRACE(testing::Message() << c.bytes.size() << " bytes, capacity " << c.capacity
                                        << ", precision " << c.min_precision);
        char text[48];
        // The filling reveals a write during a refusal, as the first byte must still be '#'.
        std::fill(std::begin(text), std::end(text), '#');
        // An empty vector may return a null data pointer, and null is refused, so the case without
        // bytes needs an address of its own.
        static const unsigned char kNone = 0;  // a valid address for zero bytes
        int result =
            ks_xtostr_s(c.bytes.empty() ? &kNone : c.bytes.data(), static_cast<int>(c.bytes.size()),
                        c.little_endian, text, c.capacity, c.min_precision);
        if (c.expected == nullptr) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(text[0], '#');
        } else {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(std::string(text), c.expected);
        }
    }
}

TEST(Xtostr, RefusesNullArgumentsAndBadLengths) {
    const unsigned char bytes[1] = {7};
    // The '#' must survive all three calls, so it is checked once at the end.
    char text[8] = "#";
    EXPECT_EQ(ks_xtostr_s(nullptr, 1, 1, text, 8, 0), 0);
    EXPECT_EQ(ks_xtostr_s(bytes, 1, 1, nullptr, 8, 0), 0);
    EXPECT_EQ(ks_xtostr_s(bytes, -1, 1, text, 8, 0), 0);
    EXPECT_STREQ(text, "#");
}

// Against the compiler's own 64-bit arithmetic, both byte orders.
TEST(Xtostr, AgreesWithNativeNumbersUpTo64Bits) {
    // The fixed seed gives the same numbers on each run, so a failure can be repeated.
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 500; ++i) {
        // The shift varies the size of the numbers, from the full 64 bits down to a single bit at
        // i = 63. Unshifted, nearly all would have 19 or 20 digits.
        uint64_t value = random() >> (i % 64);
        unsigned char little[8];
        unsigned char big[8];
        for (int b = 0; b < 8; ++b) {
            little[b] = static_cast<unsigned char>(value >> (8 * b));
            // The same byte goes to the mirrored place: for 0x0102, little[0] and big[7] both hold
            // 2.
            big[7 - b] = little[b];
        }
        // The largest 64-bit number has 20 digits, so 24 bytes leave room for the NUL.
        char from_little[24];
        char from_big[24];
        // A refusal must end the test here, since the text buffers would still be uninitialised
        // when read below.
        ASSERT_EQ(ks_xtostr_s(little, 8, 1, from_little, sizeof(from_little), 0), 1);
        ASSERT_EQ(ks_xtostr_s(big, 8, 0, from_big, sizeof(from_big), 0), 1);
        EXPECT_EQ(std::string(from_little), std::to_string(value));
        EXPECT_EQ(std::string(from_big), std::to_string(value));
    }
}

}  // namespace
