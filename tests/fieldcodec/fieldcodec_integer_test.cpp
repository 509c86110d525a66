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

// The answer is passed on negated as the big-endian flag, so these types are read low byte first
// and all others high byte first.
bool IsHostOrder(std::int32_t type) {
    return type == kComp5Signed || type == kCompXSigned || type == kComp5 || type == kCompX;
}

// Decides whether the top bit is read as a sign; a type not listed here, such as kComp5 or kCompX,
// is read as unsigned.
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
        // NibblesValue is given the digit nibbles without the sign, so a packed case of -123 has
        // to be compared with 123.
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
                // Two nibbles to a byte, less the sign nibble that kComp6 does not have: three
                // bytes hold five digits, or six for kComp6.
                std::size_t nibbles = bytes.size() * 2 - (c.type == kComp6 ? 0 : 1);
                bool read = NibblesValue(bytes, nibbles, value);
                // A field longer than the limit must be refused, whatever its digits are, so the
                // length alone decides the expected answer.
                EXPECT_EQ(read, nibbles <= kIntegerFieldDigits);
                if (read) {
                    EXPECT_EQ(std::to_string(value), magnitude);
                    ++compared;
                }
                break;
            }
            case FieldForm::kDisplay:
                // DigitsValue takes plain digit bytes only; other types of this form are passed
                // over and not counted.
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
    // Cases that fit no branch are skipped silently, so this floor keeps the test from passing
    // with next to nothing compared.
    EXPECT_GE(compared, 15);
}

TEST(FieldCodecInteger, RefusesWhatIsNoNumberOrTooLong) {
    std::int64_t value = 7;
    // The bytes are '0', '1' and a blank, then '0', '1' and 'A': a bad last byte refuses the whole
    // field instead of ending the number early.
    EXPECT_FALSE(DigitsValue(ks::test::FromHex("303120"), value));
    EXPECT_FALSE(DigitsValue(ks::test::FromHex("303141"), value));
    // Nineteen nines exceed the largest signed 64-bit value, about 9.22 * 10^18, while any
    // eighteen digits fit.
    EXPECT_FALSE(DigitsValue(std::vector<KSBYTE_T>(19, '9'), value));
    EXPECT_TRUE(DigitsValue(std::vector<KSBYTE_T>(18, '9'), value));
    EXPECT_EQ(value, 999999999999999999);
    EXPECT_FALSE(NibblesValue(ks::test::FromHex("1A3C"), 3, value));
    // The C lies beyond the three nibbles asked for and so does not count as a bad digit, unlike
    // the A above.
    EXPECT_TRUE(NibblesValue(ks::test::FromHex("123C"), 3, value));
    EXPECT_EQ(value, 123);
    // One byte has only two nibbles, so asking for three must fail and not read past its end.
    EXPECT_FALSE(NibblesValue(ks::test::FromHex("12"), 3, value));
    // Nine bytes are refused by length, even though the leading zeros would leave a value of 1.
    EXPECT_FALSE(BinaryValue(ks::test::FromHex("000000000000000001"), true, true, value));
    EXPECT_FALSE(BinaryValue({}, true, true, value));
    EXPECT_TRUE(BinaryValue(ks::test::FromHex("80"), true, true, value));
    EXPECT_EQ(value, -128);
    EXPECT_TRUE(BinaryValue(ks::test::FromHex("80"), true, false, value));
    EXPECT_EQ(value, 128);
    // Low byte first, FE FF is 0xFFFE, which is -2 in signed 16 bits.
    EXPECT_TRUE(BinaryValue(ks::test::FromHex("FEFF"), false, true, value));
    EXPECT_EQ(value, -2);
}

// The word-at-a-time reads against the byte-at-a-time ones: every length up
// to 18 digits, all zeros, all nines, ascending digits, and each byte in
// turn replaced by a byte just outside the digits, a blank, a NUL and a
// byte with a sign zone.
TEST(FieldCodecInteger, WordwiseReadsAgreeWithBytewiseOnes) {
    // '/' and ':' are the neighbours of '0' and '9'. 0x70, 0x79 and 0xB0 have a digit's low nibble
    // under a wrong high one, which a check of the low nibble alone would let through.
    const std::vector<KSBYTE_T> kBadBytes = {'/', ':', ' ', 0x00, 0x70, 0x79, 0xB0, 0xFF};
    const std::vector<KSBYTE_T> kBadNibbles = {0xA, 0xB, 0xC, 0xD, 0xF};
    int compared = 0;
    // Both readers must accept or refuse alike; the values are compared only after a successful
    // read, since a refusal promises nothing about them here.
    auto digits_agree = [&](const std::vector<KSBYTE_T>& bytes) {
        std::int64_t fast = -1, slow = -1;
        bool read = DigitsValue(bytes, fast);
        EXPECT_EQ(read, DigitsValueBytewise(bytes, slow)) << ks::test::ToHex(bytes);
        if (read) {
            EXPECT_EQ(fast, slow) << ks::test::ToHex(bytes);
        }
        ++compared;
    };
    auto nibbles_agree = [&](const std::vector<KSBYTE_T>& bytes, std::size_t nibbles) {
        std::int64_t fast = -1, slow = -1;
        bool read = NibblesValue(bytes, nibbles, fast);
        EXPECT_EQ(read, NibblesValueBytewise(bytes, nibbles, slow))
            << ks::test::ToHex(bytes) << " " << nibbles;
        if (read) {
            EXPECT_EQ(fast, slow) << ks::test::ToHex(bytes) << " " << nibbles;
        }
        ++compared;
    };
    // Runs from the empty field to one digit past the limit, so that both ends of the accepted
    // lengths are crossed.
    for (std::size_t length = 0; length <= kIntegerFieldDigits + 1; ++length) {
        for (KSBYTE_T fill : {KSBYTE_T{'0'}, KSBYTE_T{'9'}, KSBYTE_T{'5'}}) {
            std::vector<KSBYTE_T> digits(length, fill);
            digits_agree(digits);
            for (std::size_t at = 0; at < length; ++at) {
                for (KSBYTE_T bad : kBadBytes) {
                    std::vector<KSBYTE_T> spoilt = digits;
                    spoilt[at] = bad;
                    digits_agree(spoilt);
                }
            }
        }
        std::vector<KSBYTE_T> ascending;
        for (std::size_t i = 0; i < length; ++i) {
            // Gives 1, 2, up to 9, then 0 and 1 again. Unequal neighbours expose digits combined
            // in the wrong order, which a field of one repeated digit cannot.
            ascending.push_back(static_cast<KSBYTE_T>('0' + (i + 1) % 10));
        }
        digits_agree(ascending);
        // Packed: the field's nibbles with a sign nibble after them or not.
        std::size_t size = (length + 2) / 2;
        // The size is the fewest bytes that hold the digits and a sign nibble: three digits take
        // two bytes, four take three with one nibble to spare.
        for (KSBYTE_T fill : {KSBYTE_T{0x00}, KSBYTE_T{0x99}, KSBYTE_T{0x12}}) {
            std::vector<KSBYTE_T> packed(size, fill);
            packed.back() = static_cast<KSBYTE_T>((fill & 0xF0) | 0x0D);
            // The first count stops before the sign nibble; the second takes in the whole field,
            // so the D itself is among the nibbles judged.
            for (std::size_t nibbles : {length, size * 2}) {
                nibbles_agree(packed, nibbles);
                for (std::size_t at = 0; at < nibbles; ++at) {
                    for (KSBYTE_T bad : kBadNibbles) {
                        std::vector<KSBYTE_T> spoilt = packed;
                        KSBYTE_T& byte = spoilt[at / 2];
                        // Even positions are the high half of a byte, odd ones the low half:
                        // position 3 is the low nibble of byte 1. The other half keeps its digit.
                        byte = at % 2 == 0 ? static_cast<KSBYTE_T>((byte & 0x0F) | bad << 4)
                                           : static_cast<KSBYTE_T>((byte & 0xF0) | bad);
                        nibbles_agree(spoilt, nibbles);
                    }
                }
            }
        }
    }
    // With a limit of 18 the digit fields give 4640 comparisons and the packed ones 6270, so the
    // digit loops alone would not reach this floor.
    EXPECT_GT(compared, 5000);
    // The largest of each width.
    std::int64_t value = 0;
    ASSERT_TRUE(NibblesValue(ks::test::FromHex("99999999999999999D"), 17, value));
    EXPECT_EQ(value, 99999999999999999);
    // Sixteen nibbles fill exactly eight bytes, with no odd nibble or sign left over.
    ASSERT_TRUE(NibblesValue(ks::test::FromHex("9999999999999999"), 16, value));
    EXPECT_EQ(value, 9999999999999999);
    // A single 1 in the last place shows that the final nibble counts as units; bytes taken in
    // reverse order would give a far larger number.
    ASSERT_TRUE(NibblesValue(ks::test::FromHex("0000000000000001"), 16, value));
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(DigitsValue(std::vector<KSBYTE_T>(16, '9'), value));
    EXPECT_EQ(value, 9999999999999999);
}

// One load of a 2, 4 or 8-byte binary gives what the byte loop gives, in
// either byte order, signed and not, at the edges of each width.
template <std::size_t kLength, bool kBigEndian, bool kSigned>
void ExpectFixedBinaryAgrees(const std::vector<KSBYTE_T>& bytes) {
    // The fixed read gets a bare pointer and no length, so a case of another width must be turned
    // away first. This also lets the caller hand every case to every width.
    if (bytes.size() != kLength) {
        return;
    }
    std::int64_t slow = 0;
    ASSERT_TRUE(BinaryValue(bytes, kBigEndian, kSigned, slow));
    // The inner parentheses keep the macro from splitting its arguments at the template's commas.
    EXPECT_EQ((FixedBinaryValue<kLength, kBigEndian, kSigned>(bytes.data())), slow)
        << ks::test::ToHex(bytes) << " big-endian " << kBigEndian << " signed " << kSigned;
}

TEST(FieldCodecInteger, FixedBinaryReadsAgreeWithTheByteLoop) {
    // FF7F and FFFFFF7F are the largest signed values when read low byte first. 12345678 and
    // 0102030405060708 have a different byte in each place, so a wrong byte order changes the
    // result.
    const char* kCases[] = {"0000",
                            "0001",
                            "0100",
                            "7FFF",
                            "8000",
                            "FFFF",
                            "FF7F",
                            "00000000",
                            "00000001",
                            "7FFFFFFF",
                            "80000000",
                            "FFFFFFFF",
                            "FFFFFF7F",
                            "12345678",
                            "0000000000000000",
                            "7FFFFFFFFFFFFFFF",
                            "8000000000000000",
                            "FFFFFFFFFFFFFFFF",
                            "0102030405060708"};
    for (const char* hex : kCases) {
        std::vector<KSBYTE_T> bytes = ks::test::FromHex(hex);
        ExpectFixedBinaryAgrees<2, true, true>(bytes);
        ExpectFixedBinaryAgrees<2, true, false>(bytes);
        ExpectFixedBinaryAgrees<2, false, true>(bytes);
        ExpectFixedBinaryAgrees<2, false, false>(bytes);
        ExpectFixedBinaryAgrees<4, true, true>(bytes);
        ExpectFixedBinaryAgrees<4, true, false>(bytes);
        ExpectFixedBinaryAgrees<4, false, true>(bytes);
        ExpectFixedBinaryAgrees<4, false, false>(bytes);
        // Eight bytes are tried as signed only: FFFFFFFFFFFFFFFF read as unsigned does not fit the
        // signed 64-bit result, and the byte loop refuses it.
        ExpectFixedBinaryAgrees<8, true, true>(bytes);
        ExpectFixedBinaryAgrees<8, false, true>(bytes);
    }
    // Fixed expectations as well, since agreement alone would not notice both readers being wrong
    // in the same way.
    EXPECT_EQ((FixedBinaryValue<4, true, true>(ks::test::FromHex("80000000").data())),
              -2147483648LL);
    // The bytes that gave -2 as signed give 0xFFFE, or 65534, without a sign.
    EXPECT_EQ((FixedBinaryValue<2, false, false>(ks::test::FromHex("FEFF").data())), 65534);
}

}  // namespace
