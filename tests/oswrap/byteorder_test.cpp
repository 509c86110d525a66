// Big-endian stores and the host's byte order.
#include "lib/base/platform/threads/oswrap.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace {

using Bytes = std::array<unsigned char, 8>;

// The byte at the lowest address of the value 1 is 1 only on a little-endian host. Checking it
// next to lendian() shows that the function and the hardware agree.
TEST(ByteOrder, TheHostIsLittleEndian) {
    const std::uint16_t one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    EXPECT_EQ(lendian(), 1);
    EXPECT_EQ(first, 1) << "lendian must describe the host";
}

TEST(ByteOrder, WordsAndDoubleWordsAreStoredMostSignificantFirst) {
    struct Case {
        std::uint32_t value;
        bool dword;
        Bytes expected;  // the target lies at offset 2, the rest keeps 0xEE
    } cases[] = {
        {0x1234, false, {0xEE, 0xEE, 0x12, 0x34, 0xEE, 0xEE, 0xEE, 0xEE}},
        {0x00FF, false, {0xEE, 0xEE, 0x00, 0xFF, 0xEE, 0xEE, 0xEE, 0xEE}},
        {0xFF00, false, {0xEE, 0xEE, 0xFF, 0x00, 0xEE, 0xEE, 0xEE, 0xEE}},
        {0x12345678, true, {0xEE, 0xEE, 0x12, 0x34, 0x56, 0x78, 0xEE, 0xEE}},
        {0x80000001, true, {0xEE, 0xEE, 0x80, 0x00, 0x00, 0x01, 0xEE, 0xEE}},
        {0x000000FF, true, {0xEE, 0xEE, 0x00, 0x00, 0x00, 0xFF, 0xEE, 0xEE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.value);
        Bytes bytes;
        // Bytes around the target must keep this value. A word may change only offsets 2 and 3, a
        // double word only offsets 2 to 5.
        bytes.fill(0xEE);
        if (c.dword) {
            revdword(bytes.data() + 2, c.value);
        } else {
            revword(bytes.data() + 2, static_cast<std::uint16_t>(c.value));
        }
        EXPECT_EQ(bytes, c.expected);
    }
}

// The target starts at offset 1, so the store may not depend on an aligned address.
TEST(ByteOrder, AnOddAddressIsFine) {
    Bytes bytes{};
    revdword(bytes.data() + 1, 0xA1B2C3D4);
    // The extra parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(bytes, (Bytes{0, 0xA1, 0xB2, 0xC3, 0xD4, 0, 0, 0}));
}

}  // namespace
