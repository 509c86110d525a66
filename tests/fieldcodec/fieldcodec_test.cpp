// The COBOL field codecs: every case of the shared table read and written
// back, the bytes that are no number of their field, and the integers a
// field cannot hold.
#include "lib/cobol/fieldcodec.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "lib/cobol/fieldtypes.h"
#include "tests/support/cobol_field_cases.h"
#include "tests/support/hex_bytes.h"

namespace {

using namespace ks::cobol;
using Bytes = std::vector<KSBYTE_T>;

using ks::test::FromHex;
using ks::test::ToHex;

std::string Text(const Decimal& integer) {
    char text[kDecimalTextCapacity];
    return std::string(text, static_cast<size_t>(FormatScaled(integer, 0, text)));
}

Decimal Parse(std::string_view text) {
    Decimal value;
    EXPECT_EQ(ParseDecimal(text, value), ConvertStatus::kOk) << text;
    return value;
}

TEST(FieldCodec, ReadsAndWritesEveryCase) {
    for (const auto& c : ks::test::kCobolFieldCases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::string(c.hex));
        Bytes bytes = FromHex(c.hex);
        Decimal integer;
        ASSERT_EQ(ReadNumericField(c.type, bytes, integer), ConvertStatus::kOk);
        EXPECT_EQ(Text(integer), c.value);
        Bytes written(bytes.size(), 0xEE);
        ASSERT_EQ(WriteNumericField(c.type, Parse(c.value), written), ConvertStatus::kOk);
        EXPECT_EQ(ToHex(written), c.hex);
    }
}

TEST(FieldCodec, BytesThatAreNoNumberFail) {
    struct Case {
        std::int32_t type;
        std::string_view hex;
        ConvertStatus status;
    };
    const Case cases[] = {
        {kDisplay, "3041", ConvertStatus::kInvalidCharacter},
        {kDisplayTrailingSeparate, "30312A", ConvertStatus::kInvalidCharacter},
        {kPackedSigned, "1A3C", ConvertStatus::kInvalidCharacter},
        {kComp5Signed, "000000000000000001", ConvertStatus::kOutOfRange},
        {kAlphanumeric, "3030", ConvertStatus::kInvalidCharacter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::string(c.hex));
        Decimal integer;
        EXPECT_EQ(ReadNumericField(c.type, FromHex(c.hex), integer), c.status);
    }
}

TEST(FieldCodec, IntegersTheFieldCannotHoldFail) {
    struct Case {
        std::int32_t type;
        size_t length;
        std::string_view value;
    };
    const Case cases[] = {
        {kBinary, 2, "-1"},
        {kBinary, 2, "65536"},
        {kBinarySigned, 1, "128"},
        {kBinarySigned, 1, "-129"},
        {kDisplay, 3, "-1"},
        {kDisplay, 3, "1000"},
        {kDisplayLeadingSeparate, 3, "100"},
        {kPacked, 2, "-1"},
        {kComp3Signed, 2, "1000"},
        {kComp6, 1, "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::string(c.value));
        Bytes bytes(c.length, 0xEE);
        EXPECT_EQ(WriteNumericField(c.type, Parse(c.value), bytes), ConvertStatus::kOutOfRange);
        EXPECT_EQ(bytes, Bytes(c.length, 0xEE));
    }
}

}  // namespace
