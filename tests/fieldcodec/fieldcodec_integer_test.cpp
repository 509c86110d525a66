// The 64-bit reads of short fields agree with the codec on every case of the
// shared table they can take, and refuse what they cannot.
#include "lib/cobol/fieldcodec_integer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lib/cobol/fieldcodec.h"
#include "lib/cobol/fieldtypes.h"
#include "tests/support/cobol_field_cases.h"
#include "tests/support/hex_bytes.h"

namespace {

using namespace ks::cobol;

bool IsHostOrder(std::int32_t type) {
    return type == kComp5Signed || type == kCompXSigned || type == kComp5 || type == kCompX;
}

bool IsSignedBinary(std::int32_t type) {
    return type == kBinarySigned || type == kCompSigned || type == kComp0 || type == kComp4Signed ||
           type == kComp5Signed || type == kCompXSigned;
}

TEST(FieldCodecInteger, AgreesWithTheCodecOnTheSharedCases) {
    int compared = 0;
    for (const auto& c : ks::test::kCobolFieldCases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::string(c.hex));
        std::vector<KSBYTE_T> bytes = ks::test::FromHex(c.hex);
        std::int64_t value = 0;
        std::string magnitude(c.value.substr(c.value.front() == '-' ? 1 : 0));
        switch (FormOf(c.type, bytes.size())) {
            case FieldForm::kBinary: {
                bool read = BinaryValue(bytes, !IsHostOrder(c.type), IsSignedBinary(c.type), value);
                // 2^64 - 1 needs more than the signed 64 bits.
                EXPECT_EQ(read, c.value != "18446744073709551615");
                if (read) {
                    EXPECT_EQ(std::to_string(value), c.value);
                    ++compared;
                }
                break;
            }
            case FieldForm::kPacked: {
                std::size_t nibbles = bytes.size() * 2 - (c.type == kComp6 ? 0 : 1);
                bool read = NibblesValue(bytes, nibbles, value);
                EXPECT_EQ(read, nibbles <= kIntegerFieldDigits);
                if (read) {
                    EXPECT_EQ(std::to_string(value), magnitude);
                    ++compared;
                }
                break;
            }
            case FieldForm::kDisplay:
                if (c.type == kDisplay) {
                    bool read = DigitsValue(bytes, value);
                    EXPECT_EQ(read, bytes.size() <= kIntegerFieldDigits);
                    if (read) {
                        EXPECT_EQ(std::to_string(value), c.value);
                        ++compared;
                    }
                }
                break;
            default:
                break;
        }
    }
    EXPECT_GE(compared, 15);
}

TEST(FieldCodecInteger, RefusesWhatIsNoNumberOrTooLong) {
    std::int64_t value = 7;
    EXPECT_FALSE(DigitsValue(ks::test::FromHex("303120"), value));
    EXPECT_FALSE(DigitsValue(ks::test::FromHex("303141"), value));
    EXPECT_FALSE(DigitsValue(std::vector<KSBYTE_T>(19, '9'), value));
    EXPECT_TRUE(DigitsValue(std::vector<KSBYTE_T>(18, '9'), value));
    EXPECT_EQ(value, 999999999999999999);
    EXPECT_FALSE(NibblesValue(ks::test::FromHex("1A3C"), 3, value));
    EXPECT_TRUE(NibblesValue(ks::test::FromHex("123C"), 3, value));
    EXPECT_EQ(value, 123);
    EXPECT_FALSE(NibblesValue(ks::test::FromHex("12"), 3, value));
    EXPECT_FALSE(BinaryValue(ks::test::FromHex("000000000000000001"), true, true, value));
    EXPECT_FALSE(BinaryValue({}, true, true, value));
    EXPECT_TRUE(BinaryValue(ks::test::FromHex("80"), true, true, value));
    EXPECT_EQ(value, -128);
    EXPECT_TRUE(BinaryValue(ks::test::FromHex("80"), true, false, value));
    EXPECT_EQ(value, 128);
    EXPECT_TRUE(BinaryValue(ks::test::FromHex("FEFF"), false, true, value));
    EXPECT_EQ(value, -2);
}

}  // namespace
