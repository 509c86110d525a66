/*
 * Checks the base text helpers: bounded copying, number and pointer formatting, hexadecimal
 * digits, case mapping and scaling by powers of ten. The tests share no state, and each runs a
 * table of inputs through one helper or a pair of them. Output buffers are filled with a marker
 * first, so that a missing terminator or a write too far shows up. Capacities include the
 * terminating NUL throughout, and a capacity of zero means that nothing is written.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "lib/base/text/text.h"

namespace {

using namespace std::string_literals;

TEST(StrNCpyZ, CopiesPadsAndAlwaysTerminates) {
    struct Case {
        const char* source;
        int count;
        std::string expected;  // the 8-byte buffer afterwards, '#' where untouched
    };
    // The count includes the terminator: "abcdef" with 4 gives three letters and a NUL, while
    // "abc" with 6 is padded with NULs up to the sixth byte. A count of zero or less leaves the
    // buffer alone, and a null source acts as an empty one.
    const Case cases[] = {
        {"abc", 6, "abc\0\0\0##"s}, {"abcdef", 4, "abc\0####"s},   {"abc", 1, "\0#######"s},
        {"", 3, "\0\0\0#####"s},    {nullptr, 2, "\0\0######"s},   {"abc", 0, "########"},
        {"abc", -5, "########"},    {"abcdefgh", 8, "abcdefg\0"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.source ? c.source : "(null)") << " " << c.count);
        char buffer[8];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        EXPECT_EQ(ks_strncpyz_s(buffer, c.source, c.count), buffer);
        EXPECT_EQ(std::string(buffer, 8), c.expected);
    }
    EXPECT_EQ(ks_strncpyz_s(nullptr, "abc", 4), nullptr);
}

TEST(NumberText, LtoaWritesTheDecimalTextCutToTheCapacity) {
    struct Case {
        int32_t value;
        int capacity;
        const char* expected;
    };
    // INT32_MIN has no positive counterpart in 32 bits, so an implementation that simply negates
    // the value fails here. Capacity 3 leaves room for two digits of 12345, and capacity 1 for the
    // NUL alone.
    const Case cases[] = {
        {0, 16, "0"},
        {42, 16, "42"},
        {-7, 16, "-7"},
        {INT32_MAX, 16, "2147483647"},
        {INT32_MIN, 16, "-2147483648"},
        {12345, 3, "12"},
        {12345, 1, ""},
    };
    for (const Case& c : cases) {
        char buffer[16] = "###############";
        EXPECT_EQ(ks_ltoa_s(c.value, buffer, c.capacity), buffer);
        EXPECT_STREQ(buffer, c.expected);
    }
}

// Every byte of a 64-bit pointer is written: two handles that differ only in
// their upper half get different names.
TEST(NumberText, PtrtoaWritesEveryByteOfThePointer) {
    auto pointer = [](std::uintptr_t value) { return reinterpret_cast<const void*>(value); };
    static_assert(sizeof(std::uintptr_t) == 8, "the 64-bit builds");
    struct Case {
        std::uintptr_t value;
        int capacity;
        const char* expected;
    };
    // Sixteen digits and the NUL need 17 bytes. A smaller capacity keeps the leading digits, so 5
    // gives "FEDC".
    const Case cases[] = {
        {0x0123456789ABCDEFu, 17, "0123456789ABCDEF"},
        {0x0000000100000010u, 32, "0000000100000010"},
        {0x0000000200000010u, 32, "0000000200000010"},
        {0, 17, "0000000000000000"},
        {0xFEDCBA9876543210u, 5, "FEDC"},
    };
    for (const Case& c : cases) {
        char buffer[32] = "###";
        EXPECT_EQ(ks_ptrtoa_s(pointer(c.value), buffer, c.capacity), buffer);
        EXPECT_STREQ(buffer, c.expected);
    }
    char untouched[4] = "##";
    // With no capacity not even a terminator may be written.
    ks_ptrtoa_s(untouched, untouched, 0);
    EXPECT_STREQ(untouched, "##");
}

TEST(NumberText, CtoxKnowsExactlyTheHexadecimalDigits) {
    const std::string lower = "0123456789abcdef";
    const std::string upper = "0123456789ABCDEF";
    for (int byte = 0; byte < 256; ++byte) {
        char c = static_cast<char>(byte);
        // The search covers the string's 16 characters and not its terminator, so byte 0 is
        // expected to give -1 like other non-digits.
        std::size_t at = lower.find(c);
        if (at == std::string::npos) {
            at = upper.find(c);
        }
        int expected = at == std::string::npos ? -1 : static_cast<int>(at);
        EXPECT_EQ(ks_ctox_s(c), expected) << byte;
    }
}

// The case functions follow cp1252, beyond ASCII, whatever the C locale says.
TEST(CaseMapping, FollowsTheAnsiCodePage) {
    struct Pair {
        unsigned char upper;
        unsigned char lower;
    };
    // The distance between the cases is not constant: 0x20 for the letters from 0xC0 to 0xDE, 0x10
    // for 0x8A, and 0x60 for 0x9F and 0xFF. Flipping a single bit is therefore not enough.
    const Pair pairs[] = {
        {'A', 'a'},   {'Z', 'z'},   {0xC0, 0xE0}, {0xC9, 0xE9}, {0xDE, 0xFE},
        {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(testing::Message() << std::hex << int{p.upper});
        EXPECT_EQ(ks_toupper_s(static_cast<char>(p.lower)), static_cast<char>(p.upper));
        EXPECT_EQ(ks_tolower_s(static_cast<char>(p.upper)), static_cast<char>(p.lower));
    }
    // No other case: the sharp s, the micro sign, the signs at 0xD7 and 0xF7.
    for (unsigned char c :
         std::initializer_list<unsigned char>{0xDFu, 0xB5u, 0xD7u, 0xF7u, 0x00u, 0x40u, 0x5Bu}) {
        EXPECT_EQ(ks_toupper_s(static_cast<char>(c)), static_cast<char>(c));
        EXPECT_EQ(ks_tolower_s(static_cast<char>(c)), static_cast<char>(c));
    }
}

TEST(CaseMapping, BufferFormsMapExactlyTheGivenLength) {
    struct Case {
        bool upper;
        std::string text;
        int32_t length;
        std::string expected;
    };
    // The e after the sharp s is written as \x65 because a plain e would be read as another digit
    // of the hexadecimal escape.
    const Case cases[] = {
        // The sharp s has no upper case.
        {true, "stra\xDF\x65 \xE0\xFF\x9A", 10, "STRA\xDF\x45 \xC0\x9F\x8A"},
        {false, "\xC0\xC9\xCE \x8A\x8C\x8E\x9FX", 9, "\xE0\xE9\xEE \x9A\x9C\x9E\xFFx"},
        {true, "abc", 2, "ABc"},
        {true, "a\0b"s, 3, "A\0B"s},  // a NUL does not stop the mapping
        {true, "abc", 0, "abc"},
        {false, "ABC", -1, "ABC"},
    };
    for (const Case& c : cases) {
        std::string buffer = c.text;
        if (c.upper) {
            ks_toupperbuf_s(buffer.data(), c.length);
        } else {
            ks_tolowerbuf_s(buffer.data(), c.length);
        }
        EXPECT_EQ(buffer, c.expected);
    }
    // A null buffer must be accepted even with a positive length.
    ks_toupperbuf_s(nullptr, 5);
}

TEST(Pow10, ScalesByPowersOfTen) {
    struct Case {
        double x;
        int y;
        double expected;
    };
    const Case cases[] = {
        {2.5, 3, 2500.0}, {1.0, -2, 0.01},
        {3.0, 0, 3.0},    {1.0, 18, 1e18},
        {7.0, 19, 7e19},  {-1.5, 2, -150.0},
        {1.0, -400, 0.0}, {123456789.0, 10, 1234567890000000000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y);
        EXPECT_DOUBLE_EQ(ks_pow10(c.x, c.y), c.expected);
    }
    // The table's entries are the exact powers.
    double power = 1.0;
    // Powers of ten up to this size are exactly representable in a double, so the running product
    // does not round and can be compared with EXPECT_EQ.
    for (int y = 0; y <= 18; ++y, power *= 10.0) {
        EXPECT_EQ(ks_pow10(1.0, y), power) << y;
    }
    EXPECT_TRUE(std::isinf(ks_pow10(1.0, 400)));
}

}  // namespace
