// The numeric formats by name: each decoder and encoder on the edges of its
// format, one row per case (bytes, value, code); a row with a code is a
// refusal, which must leave the field's bytes (0xEE) as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "lib/datasrc/fields/fieldformats.h"
#include "lib/datasrc/tables/dscodes.h"
#include "tests/datasrc/field_cases.h"

namespace {

using ks::test::Bytes;
using ks::test::DecimalValue;
using ks::test::DoubleValue;
using ks::test::FieldColumn;
using ks::test::LongValue;
using ks::test::ShowValue;
using ks::test::TextValue;

// A named decoder and encoder with one value and its bytes. CheckNamedFormat runs a row in up to
// two directions, reading the bytes into a value and writing the value into a field full of 0xEE,
// and either function may be null to leave that direction out. The main test is a table of such
// rows grouped by format. The last test covers the helpers that turn longs and doubles into
// digits.
struct NamedFormatCase {
    const char* name;      // the row's label in a failure
    FieldReader get;       // reads `hex` as `shown`, when given and the row has no code
    FieldEncoder put;      // writes `value` as `hex`, or refuses it with `code`
    int native;
    DBCLEN precision;
    int scale;
    DBCVALUE value;
    const char* shown;
    const char* hex;
    // The five-character state expected from the encoder; empty means that the value must be
    // written without a message.
    const char* code = "";
    // Matters to the decoders: DISPLAY digits that are no number read as NULL when this is 1 and
    // as 0 when it is 0.
    int nullable = 1;
};

// The first message's state, or "".
std::string FirstStateOf(const ks::test::ScopedQueue& queue) {
    ks::test::Texts messages = ks::test::Messages(queue);
    // A message text begins with its state, as in "22003 1 ...", so five characters are enough.
    // Fetching it also empties the queue.
    return messages.empty() ? "" : messages[0].substr(0, 5);
}

void CheckNamedFormat(const NamedFormatCase& c) {
    SCOPED_TRACE(std::string(c.name) + " native " + std::to_string(c.native) + " [" + c.hex + "]");
    // Even for a refusal the bytes matter: their count is the width of the field, so the EE bytes
    // in the row must be as many as the field is long.
    std::vector<KSBYTE_T> bytes = Bytes(c.hex);
    const bool refused = c.code[0] != '\0';
    // The bytes of a refusal are filler, not a number in the format, so there is nothing to read.
    if (c.get != nullptr && !refused) {
        FieldColumn field(c.native, static_cast<DBCLEN>(bytes.size()), c.precision, c.scale,
                          c.nullable);
        field.bytes = bytes;
        // Taken again because the assignment can move the bytes to other storage.
        field.data.data = field.bytes.data();
        DBCVALUE value{};
        value.type = 99;
        // Decoders get no queue, so bad bytes can only show in the value, as NULL or zero.
        c.get(ks::test::kDefaultSettings, field.data, &value);
        EXPECT_EQ(ShowValue(value), c.shown);
    }
    if (c.put != nullptr) {
        // A fresh field, so that the writing half cannot succeed on bytes left from the reading
        // half.
        FieldColumn field(c.native, static_cast<DBCLEN>(bytes.size()), c.precision, c.scale,
                          c.nullable);
        std::fill(field.bytes.begin(), field.bytes.end(), KSBYTE_T{0xEE});
        ks::test::ScopedQueue queue;
        c.put(queue, ks::test::kDefaultSettings, field.data, c.value);
        // One comparison serves both outcomes: the encoded bytes on success, the untouched filler
        // on a refusal. An encoder must therefore check the value before it stores the first byte.
        EXPECT_EQ(field.Hex(), c.hex) << ShowValue(c.value);
        EXPECT_EQ(FirstStateOf(queue), c.code) << ShowValue(c.value);
    }
}

// Scale is applied before rounding: with scale 2, 7 is stored as 700 (00 70 0C), and 7.126 becomes
// 712.6, then 713 (00 71 3C). Packed signs are C and D for native 11 and F for the unsigned 10,
// which refuses -1. In DISPLAY a negative sign changes one digit byte: native 15 adds 0x40 to the
// last, so 9 becomes 79; 26 turns 33 into 43; 28 turns 35 into 25. Natives 17 and 18 use a
// separate + or - byte instead.
TEST(FieldFormats, EachFormatByItsNameAtItsEdges) {
    // Stands in the value column of rows that only read; their encoder is null, so it is not
    // written.
    const DBCVALUE none{};
    // Binary fields have two limits: 10000 fits two bytes but not 4 digits, and 40000 fits 5
    // digits but not a signed two-byte field; both are refused. Native 24 keeps one digit a byte
    // and the sign last: 1.5 at scale 1 is 00 01 05 2B. Native 25 keeps the count of integer
    // digits in its last byte, so 1 2 3 4 5 with 03 is 123.45. Informix DECIMAL uses base-100
    // digits: 12.34 is C1, 12, 34. The negative complements them: 3E, then 99 - 12 = 87 (57) and
    // 100 - 34 = 66 (42).
    const NamedFormatCase cases[] = {
        // Packed decimal: sign nibbles, scale on read and write, rounding.
        {"packed", GetComp3, PutComp3, 11, 5, 0, LongValue(12345), "L:12345", "12 34 5C"},
        {"packed", GetComp3, PutComp3, 11, 5, 0, LongValue(-12345), "L:-12345", "12 34 5D"},
        {"packed", GetComp3, nullptr, 11, 5, 0, none, "NULL", "12 34 5A"},
        {"packed", GetComp3, PutComp3, 11, 5, 2, DoubleValue(123.45), "D:123.45", "12 34 5C"},
        {"packed", nullptr, PutComp3, 11, 5, 2, LongValue(7), "", "00 70 0C"},
        {"packed", nullptr, PutComp3, 11, 5, 2, DoubleValue(7.126), "", "00 71 3C"},
        {"packed", GetComp3, PutComp3, 11, 1, 0, LongValue(0), "L:0", "0C"},
        {"packed", GetComp3, PutComp3, 10, 5, 0, LongValue(99999), "L:99999", "99 99 9F"},
        {"packed", nullptr, PutComp3, 10, 5, 0, LongValue(-1), "", "EE EE EE", "22003"},
        {"packed", nullptr, PutComp3, 11, 5, 0, LongValue(100000), "", "EE EE EE", "22003"},
        {"packed", GetComp3, PutComp3, 11, 18, 0, DecimalValue(-999999999999999999, 0),
         "X:-999999999999999999", "09 99 99 99 99 99 99 99 99 9D"},
        // DISPLAY digits and their signs.
        {"display", GetDisplayUnsigned, nullptr, 14, 3, 0, none, "NULL", "31 32 41"},
        {"display", GetDisplayUnsigned, nullptr, 14, 3, 0, none, "L:0", "31 32 41", "", 0},
        {"display", GetDisplayUnsigned, PutDisplay, 14, 18, 0,
         DecimalValue(999999999999999999, 0), "X:999999999999999999",
         "39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39"},
        {"display", nullptr, PutDisplay, 14, 5, 0, LongValue(100000), "", "EE EE EE EE EE",
         "22003"},
        {"display", nullptr, PutDisplay, 14, 3, 0, LongValue(-3), "", "EE EE EE", "22003"},
        {"display", GetDisplayTrailing, PutDisplayTrailing, 15, 3, 0, LongValue(-129), "L:-129",
         "31 32 79"},
        {"display", GetDisplayLeading, PutDisplayLeading, 16, 3, 0, LongValue(-123), "L:-123",
         "71 32 33"},
        {"display", GetDisplayTrailingSeparate, PutDisplayTrailingSeparate, 17, 3, 0,
         LongValue(-123), "L:-123", "31 32 33 2D"},
        {"display", GetDisplayLeadingSeparate, PutDisplayLeadingSeparate, 18, 3, 0,
         LongValue(123), "L:123", "2B 31 32 33"},
        {"mbp display", GetDisplayTrailing, PutMbpDisplayTrailing, 26, 3, 0, LongValue(-123),
         "L:-123", "31 32 43"},
        {"mbp display", GetDisplayLeading, PutMbpDisplayLeading, 27, 3, 0, LongValue(-123),
         "L:-123", "41 32 33"},
        {"ca display", GetCaDisplayTrailing, PutCaDisplayTrailing, 28, 3, 0, LongValue(-5), "L:-5",
         "30 30 25"},
        {"ca display", GetCaDisplayTrailing, nullptr, 28, 3, 0, none, "L:5", "30 30 35"},
        {"ca display", GetCaDisplayLeading, PutCaDisplayLeading, 29, 3, 0, LongValue(-5), "L:-5",
         "20 30 35"},
        {"btrieve", GetBtrieveNumeric, PutDisplayTrailing, 80, 3, 0, LongValue(-123), "L:-123",
         "31 32 73"},
        {"btrieve", GetBtrieveCurrency, nullptr, 84, 15, 0, none, "NULL", "00 00 00 00"},
        // Binary numbers: sign extension, host order, and no silent cut of
        // what does not fit the field or its digits.
        {"binary", GetComp4Signed, PutComp4Signed, 13, 4, 0, LongValue(-1), "L:-1", "FF FF"},
        {"binary", GetComp4Signed, PutComp4Signed, 13, 18, 0, LongValue(-1), "X:-1",
         "FF FF FF FF FF FF FF FF"},
        {"binary", GetComp4Unsigned, PutComp4Unsigned, 12, 5, 0, LongValue(65535), "L:65535",
         "FF FF"},
        {"binary", nullptr, PutComp4Unsigned, 12, 5, 0, LongValue(65536), "", "EE EE", "22003"},
        {"binary", nullptr, PutComp4Unsigned, 12, 5, 0, LongValue(-1), "", "EE EE", "22003"},
        {"binary", nullptr, PutComp4Signed, 13, 4, 0, LongValue(10000), "", "EE EE", "22003"},
        {"binary", nullptr, PutComp4Signed, 13, 9, 0, DoubleValue(3e9), "", "EE EE EE EE",
         "22003"},
        {"binary", GetComp5Signed, PutComp5Signed, 20, 4, 0, LongValue(-2), "D:-2", "FE FF"},
        {"binary", GetComp5Signed, nullptr, 20, 3, 0, none, "L:-2", "FE FF"},
        {"binary", nullptr, PutComp5Signed, 20, 5, 0, LongValue(40000), "", "EE EE", "22003"},
        {"binary", GetComp5Unsigned, PutComp5Unsigned, 19, 3, 0, LongValue(255), "L:255", "FF"},
        {"binary", nullptr, PutComp5Unsigned, 19, 3, 0, LongValue(256), "", "EE", "22003"},
        // COMP-6 is unsigned: negatives are refused, doubles written.
        {"comp-6", GetComp6, PutComp6, 23, 4, 1, DoubleValue(12.5), "D:12.5", "01 25"},
        {"comp-6", nullptr, PutComp6, 23, 4, 0, LongValue(-1), "", "EE EE", "22003"},
        {"comp-6", nullptr, PutComp6, 23, 4, 0, DoubleValue(-2.0), "", "EE EE", "22003"},
        // mbp COMP writes doubles; mbp COMP-2 has no encoding and says so.
        {"mbp comp", GetMbpComp, PutMbpComp, 24, 3, 1, DoubleValue(1.5), "D:1.5", "00 01 05 2B"},
        {"mbp comp", GetMbpComp, PutMbpComp, 24, 3, 0, LongValue(-123), "L:-123", "01 02 03 2D"},
        {"mbp comp", nullptr, PutMbpComp, 24, 3, 0, LongValue(1000), "", "EE EE EE EE", "22003"},
        {"mbp comp-2", nullptr, PutMbpComp2, 25, 20, 0, LongValue(1), "",
         "EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE", "HY000"},
        {"mbp comp-2", nullptr, PutMbpComp2, 25, 20, 0, DoubleValue(1.5), "",
         "EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE", "HY000"},
        {"mbp comp-2", GetMbpComp2, nullptr, 25, 20, 0, none, "D:-0.5",
         "45 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"mbp comp-2", GetMbpComp2, nullptr, 25, 20, 0, none, "D:123.45",
         "01 02 03 04 05 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 03"},
        // Informix DECIMAL.
        {"informix", GetInformixDecimal, PutInformixDecimal, 30, 4, 2, DoubleValue(12.34),
         "D:12.34", "C1 0C 22"},
        {"informix", GetInformixDecimal, PutInformixDecimal, 30, 4, 2, DoubleValue(-12.34),
         "D:-12.34", "3E 57 42"},
        // A text that is no number leaves the field as it was.
        {"text", nullptr, PutValue, 11, 5, 0, TextValue("12x"), "", "EE EE EE", "22018"},
        {"text", nullptr, PutValue, 14, 3, 0, TextValue(""), "", "EE EE EE", "22018"},
        // An encoder serves its own format and numbers only.
        {"mismatch", nullptr, PutComp3, 14, 3, 0, LongValue(1), "", "EE EE EE", "HY000"},
        {"mismatch", nullptr, PutDisplay, 14, 3, 0, TextValue("1"), "", "EE EE EE", "HY000"},
    };
    // The last rows separate two kinds of refusal. PutValue accepts text and reports 22018 when it
    // is no number, whereas a named encoder reports HY000 when the column has another native type
    // or the value is text, even a text like "1" that could be converted.
    for (const NamedFormatCase& c : cases) {
        CheckNamedFormat(c);
    }
}

// Both helpers return the digits of the magnitude and drop the sign, which the caller has to keep
// apart.
TEST(FieldFormats, DigitsOfLongsAndIntegralDoubles) {
    EXPECT_EQ(LongToDigits(0), "0");
    EXPECT_EQ(LongToDigits(-7), "7");
    EXPECT_EQ(LongToDigits(std::numeric_limits<std::int32_t>::min()), "2147483648");
    // The smallest 64-bit number has no positive counterpart in its own type, so the magnitude
    // cannot come from a plain negation.
    EXPECT_EQ(LongToDigits(std::numeric_limits<std::int64_t>::min()), "9223372036854775808");
    // Halves round away from zero: 12.5 gives 13 and -7.5 gives 8. An empty text means failure:
    // 100000 has six digits and exceeds precision 5. Precision 0 sets no limit, so 1e20 gives all
    // 21 digits, but NaN and infinity still have none.
    const struct {
        double value;
        int precision;
        const char* digits;
    } cases[] = {
        {0.0, 1, "0"},           {-0.0, 1, "0"},       {12.5, 5, "13"},
        {-7.5, 5, "8"},          {99999.0, 5, "99999"}, {100000.0, 5, ""},
        {1e20, 0, "100000000000000000000"},             {std::nan(""), 5, ""},
        {std::numeric_limits<double>::infinity(), 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DoubleToDigits(c.value, c.precision), c.digits) << c.value << " p" << c.precision;
    }
}

}  // namespace
