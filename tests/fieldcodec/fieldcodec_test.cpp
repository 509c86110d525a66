// The COBOL field codecs: every case of the shared table read and written
// back, the bytes that are no number of their field, the integers a field
// cannot hold, and the values a COMP-1 field cannot hold.
#include "lib/cobol/fieldcodec.h"

#include <gtest/gtest.h>

#include <limits>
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

// FormatScaled returns the length it wrote, and the string is cut to that length, so nothing here
// depends on a terminating null. Scale 0 gives the integer's text without decimals, the form in
// which the case table holds its values.
std::string Text(const Decimal& integer) {
    char text[kDecimalTextCapacity];
    return std::string(text, static_cast<size_t>(FormatScaled(integer, 0, text)));
}

// Uses EXPECT, since gtest's ASSERT macros return without a value and so cannot stand in a
// function that returns one. A text that does not parse is reported by its own words, and the
// calling test goes on.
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
        // The filler makes a byte the codec forgets to write show up in the comparison. The buffer
        // has the length of the bytes read, as the codec takes the field's length from it.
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
    // Each row breaks one rule: a letter among digits, a "*" where the separate sign belongs, and
    // a nibble A in a digit's place. The COMP-5 row is nine bytes long and out of range although
    // its value is only 1, and the alphanumeric row holds digits but is no numeric type.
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
    // Most values lie one step past a limit: two unsigned bytes end at 65535, one signed byte runs
    // from -128 to 127, and three DISPLAY digits end at 999. A separate sign takes one of the
    // three bytes, so 100 is too large. Packed digits take a nibble each: two COMP-3 bytes hold
    // three digits and a sign, one COMP-6 byte two digits and no sign.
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
        // A refused write must not leave a half-written field behind, so every filler byte has to
        // be there still.
        EXPECT_EQ(bytes, Bytes(c.length, 0xEE));
    }
}

// A COMP-1 field holds what a float holds: a value beyond the largest float,
// or one so near 0 that it would be stored as 0, fails and leaves the field
// as it was; COMP-2 holds each of them.
TEST(FieldCodec, ValuesASingleFloatCannotHoldFail) {
    struct Case {
        double value;
        bool fits;
    };
    const double least = std::numeric_limits<float>::denorm_min();
    // The rows close in on both limits. 3.4e38 is just below the largest float and 3.5e38 above
    // it; 1e-40 is stored as a subnormal, while a quarter of the smallest subnormal would round to
    // 0. A true zero fits, as nothing is lost.
    const Case cases[] = {
        {0.0, true},    {-0.0, true},   {1.5, true},     {-3.4e38, true},
        {1e-40, true},  {least, true},  {-least, true},  {3.5e38, false},
        {-1e39, false}, {1e-50, false}, {-1e-46, false}, {least / 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FitsSingle(c.value), c.fits);
        Bytes single(4, 0xEE);
        EXPECT_EQ(WriteFloatField(kComp1, c.value, single),
                  c.fits ? ConvertStatus::kOk : ConvertStatus::kOutOfRange);
        if (c.fits) {
            // The expected value goes through float as well, because a value such as 1e-40 fits
            // but is rounded when stored.
            EXPECT_EQ(ReadFloatField(kComp1, single),
                      static_cast<double>(static_cast<float>(c.value)));
        } else {
            EXPECT_EQ(single, Bytes(4, 0xEE));
        }
        Bytes twice(8, 0xEE);
        EXPECT_EQ(WriteFloatField(kComp2, c.value, twice), ConvertStatus::kOk);
        EXPECT_EQ(ReadFloatField(kComp2, twice), c.value);
    }
}

}  // namespace
