// Informix DECIMAL fields: numbers of either sign and odd and even scales
// written and read back, and what does not fit refused.
#include "lib/cobol/fieldcodec_informix.h"

#include <gtest/gtest.h>

#include "tests/support/hex_bytes.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace ks::cobol;

// Worked by hand, 12.34 is C1 0C 22: C1 places the point after one base-100 pair, then come 12 and
// 34. A negative has the first byte inverted (3E) and its pairs taken from a hundred: 99 - 12 =
// 0x57, 100 - 34 = 0x42.
TEST(FieldCodecInformix, WritesAndReadsBack) {
    const struct {
        std::string_view integer;  // the number times 10^scale
        int scale;
        std::size_t length;
        std::string_view hex;
        double value;
    } cases[] = {
        {"1234", 2, 3, "C10C22", 12.34},
        {"-1234", 2, 3, "3E5742", -12.34},
        {"-1234", 2, 4, "3E574200", -12.34},
        {"0", 2, 3, "BF0000", 0},
        {"5", 1, 2, "C032", 0.5},
        {"-5", 1, 2, "3F32", -0.5},
        {"100", 0, 3, "C20100", 100},
        {"-100", 0, 2, "3D63", -100},
        {"123456", 0, 4, "C30C2238", 123456},
        {"99", 3, 3, "C0095A", 0.099},
    };
    // The 0xEE fill makes a byte the writer leaves untouched show up in the hex, and back starts
    // at 1 so that the zero case cannot pass unread.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.integer) + " scale " + std::to_string(c.scale));
        Decimal integer;
        ASSERT_EQ(ParseDecimal(c.integer, integer), ConvertStatus::kOk);
        std::vector<KSBYTE_T> bytes(c.length, 0xEE);
        ASSERT_EQ(WriteInformixDecimal(integer, c.scale, bytes), ConvertStatus::kOk);
        EXPECT_EQ(ks::test::ToHex(bytes), c.hex);
        double back = 1;
        ASSERT_TRUE(ReadInformixDecimal(bytes, back));
        EXPECT_DOUBLE_EQ(back, c.value);
    }
}

TEST(FieldCodecInformix, RefusesWhatDoesNotFit) {
    Decimal integer;
    ASSERT_EQ(ParseDecimal("123456", integer), ConvertStatus::kOk);
    // 123456 takes three pairs and the leading byte, four in all, so three bytes are one too few.
    std::vector<KSBYTE_T> small(3, 0xEE);
    EXPECT_EQ(WriteInformixDecimal(integer, 0, small), ConvertStatus::kOutOfRange);
    std::vector<KSBYTE_T> none;
    EXPECT_EQ(WriteInformixDecimal(integer, 0, none), ConvertStatus::kOutOfRange);
    double value = 0;
    // 0x64 is 100, one more than a base-100 pair can hold.
    EXPECT_FALSE(ReadInformixDecimal(std::vector<KSBYTE_T>{0xC1, 0x64}, value));
    EXPECT_FALSE(ReadInformixDecimal({}, value));
}

}  // namespace
