// Field conversion: every native format read from its bytes and written
// from values, with the edges of each (zero, negative zero, the largest
// number of digits, invalid signs) and what does not fit.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "lib/datasrc/fields/fieldconvert.h"
#include "lib/datasrc/tables/dscodes.h"
#include "tests/datasrc/field_cases.h"

namespace {

using ks::test::Bytes;
using ks::test::FieldColumn;
using ks::test::ShowValue;
using ks::test::Texts;

// One field read. The members are filled by position, so their order has to match the rows below,
// and the two defaulted ones come last so that a row may stop after its expected value.
struct ReadCase {
    int native;
    DBCLEN precision;
    int scale;
    // The field's raw bytes in hex, lowest address first: "04 D2" is 1234 in a big-endian format,
    // and "FE FF" is -2 in a host-order one.
    const char* hex;
    // The expected value as text, with its class in front. An integer shows as L:, a double as D:,
    // an exact decimal as X:, text as C: and bytes as B:, so a row fails when the number is right
    // but comes back in another class.
    const char* value;
    // Decides what undecodable digits become: "31 32 41" in native 14 reads as NULL when this is 1
    // and as L:0 when it is 0.
    int nullable = 1;
    // Matters where one native format serves several SQL types: the byte FF in native 65 is L:255
    // as TINYINT and B:FF as BINARY.
    int sqltype = DBC_SQL_DECIMAL;
};

// Puts a case into the argument order of ReadField, which takes the bytes before the precision.
// The expected value is not looked at here, so a caller may leave it blank.
std::string Read(const ReadCase& c) {
    return ks::test::ReadField(c.native, c.hex, c.precision, c.scale, c.nullable, 0, c.sqltype);
}

// Many rows come in pairs that differ in one thing. Native 12 reads 7F FF FF FF as L:2147483647,
// but FF FF FF FF as D:4294967295, because that is beyond a signed 32-bit integer. Doubles are
// shown with up to 17 significant digits, which is why -123 at scale 1 is expected as
// -12.300000000000001.
TEST(FieldsRead, NumbersInEveryFormat) {
    // Some bytes worked out. Native 15 keeps the sign in the last digit: 31 32 79 is 1, 2 and a 9
    // whose high half is 7, so -129. Native 30 holds pairs of digits in base 100: C1 0C 22 has 12
    // and 34 for 12.34, while the negative number has its first byte inverted (3E) and the pairs
    // complemented, 10000 - 1234 = 8766, giving 57 42 for 87 and 66.
    const ReadCase cases[] = {
        // Packed decimal: C and F positive, D and B negative, others NULL.
        {11, 5, 0, "12 34 5C", "L:12345"},
        {11, 5, 0, "12 34 5D", "L:-12345"},
        {11, 5, 0, "12 34 5B", "L:-12345"},
        {10, 5, 0, "12 34 5F", "L:12345"},
        {11, 5, 0, "12 34 5A", "NULL"},
        {11, 5, 0, "12 34 5E", "NULL"},
        {11, 5, 2, "12 34 5C", "D:123.45"},
        {11, 1, 0, "0D", "L:0"},
        {11, 9, 0, "99 99 99 99 9D", "L:-999999999"},
        {11, 10, 0, "09 99 99 99 99 9C", "D:9999999999"},
        {11, 18, 4, "09 99 99 99 99 99 99 99 99 9D", "X:-99999999999999.9999"},
        // Big-endian binary.
        {12, 9, 0, "FF FF FF FF", "D:4294967295"},
        {12, 9, 0, "7F FF FF FF", "L:2147483647"},
        {12, 4, 2, "04 D2", "D:12.34"},
        {13, 4, 0, "FF FF", "L:-1"},
        {13, 9, 0, "80 00 00 00", "L:-2147483648"},
        {13, 18, 0, "FF FF FF FF FF FF FF FF", "X:-1"},
        {13, 18, 0, "00 00 00 00 00 00 00 01", "X:1"},
        {13, 4, 1, "FF 85", "D:-12.300000000000001"},
        // Host-order binary (COMP-5).
        {20, 4, 0, "FE FF", "D:-2"},
        {20, 3, 0, "FE FF", "L:-2"},
        {20, 4, 0, "02 00", "L:2"},
        {19, 9, 0, "FF FF FF FF", "D:4294967295"},
        {20, 18, 0, "00 00 00 00 00 00 00 80", "X:-9223372036854775808"},
        // Unsigned 64 bits beyond the signed ones: no exact decimal holds it.
        {19, 20, 0, "FF FF FF FF FF FF FF FF", "D:1.8446744073709552e+19"},
        // DISPLAY digits with their signs.
        {14, 3, 0, "31 32 33", "L:123"},
        {14, 3, 0, "31 32 41", "NULL"},
        {14, 3, 0, "31 32 41", "L:0", 0},
        {14, 3, 0, "31 20 33", "NULL"},
        {15, 3, 0, "31 32 79", "L:-129"},
        {15, 3, 0, "31 32 70", "L:-120"},
        {15, 1, 0, "70", "L:0"},
        {16, 3, 0, "71 32 33", "L:-123"},
        {15, 9, 0, "39 39 39 39 39 39 39 39 79", "L:-999999999"},
        {15, 10, 2, "39 39 39 39 39 39 39 39 39 79", "D:-99999999.989999995"},
        {17, 3, 0, "31 32 33 2D", "L:-123"},
        {17, 3, 0, "31 32 33 2B", "L:123"},
        {18, 3, 0, "2D 31 32 33", "L:-123"},
        {18, 3, 1, "2B 31 32 33", "D:12.300000000000001"},
        {18, 3, 0, "2D 31 41 33", "NULL"},
        {26, 3, 0, "31 32 43", "L:-123"},
        {27, 3, 0, "41 32 33", "L:-123"},
        {28, 3, 0, "30 30 25", "L:-5"},
        {28, 3, 0, "30 30 75", "L:-5"},
        {28, 3, 0, "30 30 35", "L:5"},
        {29, 3, 0, "25 30 31", "L:-501"},
        {80, 3, 0, "31 32 73", "L:-123"},
        // COMP-6, mbp COMP, Informix DECIMAL, floating point.
        {23, 4, 0, "12 34", "L:1234"},
        {23, 3, 1, "01 23", "D:12.300000000000001"},
        {24, 3, 0, "01 02 03 2D", "L:-123"},
        {24, 3, 0, "01 02 03 2B", "L:123"},
        {30, 4, 2, "C1 0C 22", "D:12.34"},
        {30, 4, 2, "3E 57 42", "D:-12.34"},
        {21, 7, 0, "00 00 C0 3F", "D:1.5"},
        {22, 15, 0, "00 00 00 00 00 00 F8 BF", "D:-1.5"},
        // Named integer and floating fields.
        {59, 5, 0, "FE FF", "L:-2"},
        {60, 10, 0, "00 00 00 80", "L:-2147483648"},
        {58, 15, 0, "00 00 00 00 00 00 F8 3F", "D:1.5"},
        {54, 15, 0, "00 00 00 00 00 00 00 80", "NULL"},
        {54, 15, 0, "00 00 00 00 00 00 00 80", "D:-0", 0},
        {84, 8, 0, "00 00 00 00 00 00 00 00", "NULL"},
        {31, 3, 0, "31 32 33 34", "NULL"},
    };
    for (const ReadCase& c : cases) {
        // The failure text repeats the whole field description, since many rows share a native
        // type and differ only in bytes, precision or scale. EXPECT lets the remaining rows run
        // after a mismatch.
        EXPECT_EQ(Read(c), c.value)
            << "native " << c.native << " [" << c.hex << "] p" << c.precision << " s" << c.scale;
    }
}

// Trailing blanks and zero bytes are dropped from text, so 61 62 20 00 20 is 'ab', while binary
// keeps its zeros. Text with nothing left is NULL in a nullable column and an empty string in
// native 1 when the column is not nullable; native 62 gives NULL even then.
TEST(FieldsRead, TextBytesAndNamedTypes) {
    // Rows that name no SQL type run with the DECIMAL default, and native 55 still gives text:
    // there the native type settles the class. The CHAR row expecting 'ab' without its blank
    // depends on DSTreatCharAsVarchar being true.
    const ReadCase cases[] = {
        {1, 5, 0, "61 62 20 00 20", "C:'ab'", 1, DBC_SQL_CHAR},
        {1, 3, 0, "20 20 00", "NULL", 1, DBC_SQL_CHAR},
        {1, 3, 0, "20 20 00", "C:''", 0, DBC_SQL_VARCHAR},
        {4, 2, 0, "00 FF", "B:00 FF"},
        {55, 4, 0, "55 53 44 20", "C:'USD'"},
        {55, 4, 0, "20 20 20 20", "NULL"},
        {62, 3, 0, "61 20 20 62", "C:'a'"},
        {62, 3, 0, "20 20 20 62", "NULL", 0},
        {65, 3, 0, "FF", "L:255", 1, DBC_SQL_TINYINT},
        {65, 3, 0, "FF", "B:FF", 1, DBC_SQL_BINARY},
        {2, 3, 0, "31 32 33", "NULL"},
        {66, 3, 0, "31 32 33", "NULL"},
        {99, 3, 0, "31 32 33", "NULL"},
        {51, 4, 0, "01 02 03 04", "type 99"},  // nothing is produced
    };
    for (const ReadCase& c : cases) {
        EXPECT_EQ(Read(c), c.value) << "native " << c.native << " [" << c.hex << "]";
    }
}

TEST(FieldsRead, CharColumnsKeepTheirBlanksWhenNotTreatedAsVarchar) {
    // This switch is global to the process, so both reads are made before it is set back, and the
    // comparisons come after. Left false, it would change what other tests here get from CHAR
    // columns, such as the 'ab' expected in TextBytesAndNamedTypes.
    DSTreatCharAsVarchar = DBC_BOOL_FALSE;
    std::string with_blanks = Read({1, 4, 0, "61 62 20 20", "", 1, DBC_SQL_CHAR});
    // A VARCHAR column loses its trailing blanks even with the switch off; only CHAR follows it.
    std::string varchar = Read({1, 4, 0, "61 62 20 20", "", 1, DBC_SQL_VARCHAR});
    DSTreatCharAsVarchar = DBC_BOOL_TRUE;
    EXPECT_EQ(with_blanks, "C:'ab  '");
    EXPECT_EQ(varchar, "C:'ab'");
}

// Asks GetEmptyData directly for the value that stands in when a field has no usable content. A
// nullable column gives NULL; otherwise the class decides, with zero for numbers, no characters
// for text and all-zero parts for dates, times and intervals.
TEST(FieldsRead, TheEmptyValueOfEachClass) {
    const struct {
        int native;
        int nullable;
        int sqltype;
        const char* value;
    } cases[] = {{1, 1, 1, "NULL"},
                 {1, 0, 1, "C:''"},
                 {4, 0, -2, "B:"},
                 {11, 0, 3, "L:0"},
                 {60, 0, 4, "L:0"},
                 {40, 0, 91, "0000-00-00"},
                 {64, 0, 92, "00:00:00"},
                 {57, 0, 93, "0000-00-00 00:00:00.0"},
                 {14, 0, 110, "I:0/0/0/0/0/0/0"},
                 {77, 0, 1, "NO DATA"}};
    for (const auto& c : cases) {
        FieldColumn field(c.native, 4, 4, 0, c.nullable, 0, c.sqltype);
        // With the data pointer cleared, the result has to come from the column's description
        // alone; looking at the field's bytes would mean following a null pointer.
        field.data.data = nullptr;
        DBCVALUE value{};
        GetEmptyData(field.data, &value);
        EXPECT_EQ(ShowValue(value), c.value) << c.native;
    }
}

// One field write. Unlike a read case it gives the length in bytes apart from the digits, because
// the two differ by format: five packed digits take 3 bytes, and three digits with a separate sign
// take 4.
struct WriteCase {
    int native;
    DBCLEN length;
    DBCLEN precision;
    int scale;
    DBCVALUE value;
    // The field's bytes after the write. Refused rows expect EE in every byte, the pattern the
    // field still has when nothing was stored.
    const char* hex;
    // The beginning of the expected message. Left empty, it means that the write must succeed
    // without any message.
    const char* message = "";
};

// The default settings use '*' as their first member so that its use can be told from ordinary
// padding: "ab" in four bytes is padded with blanks (20), but an empty text gives 2A 2A 2A 2A.
ks::test::Written Write(const WriteCase& c, const FIELDSETTINGS& settings = {'*', 0, 1900, 0}) {
    return ks::test::WriteField(c.native, c.length, c.precision, c.scale, 0, c.value, settings);
}

// Each case's bytes, and its message when it is refused.
void CheckWrites(const std::vector<WriteCase>& cases) {
    for (const WriteCase& c : cases) {
        ks::test::Written written = Write(c);
        EXPECT_EQ(written.hex, c.hex) << "native " << c.native << " value " << ShowValue(c.value);
        // Only as much of the message is compared as the case gives, so "22018" checks the state
        // alone and a longer text checks more of it.
        EXPECT_EQ(written.message.substr(0, std::string(c.message).size()), c.message)
            << ShowValue(c.value);
        // Needed because a prefix of length zero matches whatever was reported: without this, a
        // case that expects success would pass even when the write was refused.
        EXPECT_EQ(written.message.empty(), std::string(c.message).empty()) << written.message;
    }
}

TEST(FieldsWrite, NumbersInEveryFormat) {
    using ks::test::DoubleValue;
    using ks::test::LongValue;
    using ks::test::TextValue;
    const std::string range = "22003 1 Value out of range ";
    // A value is first scaled, then checked against the digits and the bytes. 7 at scale 2 becomes
    // 700, stored as 00 70 0C in packed form and 00 00 02 BC in binary. In two signed bytes, 10000
    // is refused at precision 4 for its digits, and 32768 at precision 5 for the bytes. Precision
    // 0 leaves only the bytes as a limit. Fractions differ by target: 7.126 rounds to 7.13 in a
    // packed field, while -7.9 becomes -7 in native 60.
    const std::vector<WriteCase> cases = {
        {11, 3, 5, 2, LongValue(7), "00 70 0C"},
        {11, 3, 5, 2, DoubleValue(7.126), "00 71 3C"},
        {11, 3, 5, 2, DoubleValue(-7.125), "00 71 2D"},
        {11, 3, 5, 0, LongValue(-99999), "99 99 9D"},
        {11, 3, 5, 0, LongValue(100000), "EE EE EE", "22003 1 Value out of range "},
        {11, 3, 5, 2, DoubleValue(1000.0), "EE EE EE", "22003 1 Value out of range "},
        {11, 1, 1, 0, LongValue(0), "0C"},
        {10, 3, 5, 0, LongValue(12345), "12 34 5F"},
        {10, 3, 5, 0, LongValue(-1), "EE EE EE", "22003 1 Value out of range "},
        {11, 10, 18, 0, TextValue("-999999999999999999"), "09 99 99 99 99 99 99 99 99 9D"},
        {11, 10, 18, 4, TextValue("12345678901234.5678"), "01 23 45 67 89 01 23 45 67 8C"},
        {11, 3, 5, 2, TextValue("12.345"), "01 23 5C"},
        {13, 2, 4, 0, LongValue(-1), "FF FF"},
        {13, 8, 18, 0, LongValue(-1), "FF FF FF FF FF FF FF FF"},
        {13, 2, 5, 0, LongValue(32767), "7F FF"},
        {13, 2, 4, 0, LongValue(10000), "EE EE", "22003 1 Value out of range "},
        {13, 2, 5, 0, LongValue(32768), "EE EE", "22003 1 Value out of range "},
        {13, 2, 5, 0, LongValue(-32769), "EE EE", "22003 1 Value out of range "},
        {13, 2, 5, 0, LongValue(-32768), "80 00"},
        {12, 2, 5, 0, LongValue(65535), "FF FF"},
        {12, 2, 5, 0, LongValue(65536), "EE EE", "22003 1 Value out of range "},
        {12, 2, 4, 0, LongValue(-1), "EE EE", "22003 1 Value out of range "},
        {12, 4, 9, 2, DoubleValue(12.34), "00 00 04 D2"},
        {20, 2, 4, 0, LongValue(-2), "FE FF"},
        // Integers into binary fields at the edges of their digits and bytes:
        // the precision bounds the digits, the bytes the rest, a scale moves
        // the digits, and a refused value leaves the field as it was.
        {13, 2, 4, 0, LongValue(0), "00 00"},
        {13, 2, 4, 0, LongValue(9999), "27 0F"},
        {13, 2, 4, 0, LongValue(-9999), "D8 F1"},
        {13, 2, 4, 0, LongValue(-10000), "EE EE", "22003 1 Value out of range "},
        {13, 4, 9, 2, LongValue(7), "00 00 02 BC"},
        {13, 4, 9, 2, LongValue(10000000), "EE EE EE EE", "22003 1 Value out of range "},
        {20, 4, 9, 0, LongValue(999999999), "FF C9 9A 3B"},
        {20, 4, 9, 0, LongValue(1000000000), "EE EE EE EE", "22003 1 Value out of range "},
        {20, 4, 10, 0, LongValue(INT_MIN), "00 00 00 80"},
        {20, 4, 0, 0, LongValue(INT_MAX), "FF FF FF 7F"},
        {20, 2, 0, 0, LongValue(-32768), "00 80"},
        {20, 2, 0, 0, LongValue(32768), "EE EE", "22003 1 Value out of range "},
        {20, 1, 0, 0, LongValue(-128), "80"},
        {20, 1, 0, 0, LongValue(128), "EE", "22003 1 Value out of range "},
        {20, 8, 18, 0, LongValue(INT_MIN), "00 00 00 80 FF FF FF FF"},
        {20, 8, 20, 0, LongValue(INT_MAX), "FF FF FF 7F 00 00 00 00"},
        {19, 4, 10, 0, LongValue(0), "00 00 00 00"},
        {19, 4, 10, 0, LongValue(-1), "EE EE EE EE", "22003 1 Value out of range "},
        {12, 1, 2, 0, LongValue(99), "63"},
        {12, 1, 3, 0, LongValue(256), "EE", "22003 1 Value out of range "},
        {19, 4, 10, 0, LongValue(2147483647), "FF FF FF 7F"},
        {20, 8, 19, 0, TextValue("-9223372036854775808"), "00 00 00 00 00 00 00 80"},
        {20, 8, 19, 0, TextValue("9223372036854775808"), "EE EE EE EE EE EE EE EE",
         "22003 1 Value out of range "},
        {14, 5, 5, 0, LongValue(100000), "EE EE EE EE EE", "22003 1 Value out of range "},
        {14, 3, 3, 0, LongValue(-3), "EE EE EE", "22003 1 Value out of range "},
        {14, 5, 5, 2, LongValue(7), "30 30 37 30 30"},
        {15, 3, 3, 0, LongValue(-123), "31 32 73"},
        {15, 3, 3, 0, LongValue(0), "30 30 30"},
        {16, 3, 3, 0, LongValue(-123), "71 32 33"},
        {17, 4, 3, 0, LongValue(-123), "31 32 33 2D"},
        {17, 4, 3, 0, LongValue(5), "30 30 35 2B"},
        {18, 4, 3, 0, LongValue(-123), "2D 31 32 33"},
        {26, 3, 3, 0, LongValue(-123), "31 32 43"},
        {27, 3, 3, 0, LongValue(-123), "41 32 33"},
        {28, 3, 3, 0, LongValue(-5), "30 30 25"},
        {29, 3, 3, 0, LongValue(-5), "20 30 35"},
        {23, 2, 4, 0, LongValue(1234), "12 34"},
        {23, 2, 4, 1, DoubleValue(12.5), "01 25"},
        {23, 2, 4, 0, LongValue(-1), "EE EE", "22003 1 Value out of range "},
        {23, 2, 4, 0, LongValue(10000), "EE EE", "22003 1 Value out of range "},
        {24, 4, 3, 0, LongValue(-123), "01 02 03 2D"},
        {24, 4, 3, 1, DoubleValue(1.5), "00 01 05 2B"},
        {24, 4, 3, 0, LongValue(1000), "EE EE EE EE", "22003 1 Value out of range "},
        {25, 21, 20, 0, LongValue(1),
         "EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE",
         "HY000 1 Data type mismatch"},
        {30, 3, 4, 2, DoubleValue(-12.34), "3E 57 42"},
        {30, 3, 4, 2, DoubleValue(12.34), "C1 0C 22"},
        {21, 4, 7, 0, DoubleValue(1.5), "00 00 C0 3F"},
        {21, 4, 7, 0, DoubleValue(1e39), "EE EE EE EE", "22003 1 Value out of range "},
        {22, 8, 15, 0, LongValue(-1), "00 00 00 00 00 00 F0 BF"},
        {59, 2, 5, 0, LongValue(-2), "FE FF"},
        {59, 2, 5, 0, LongValue(40000), "EE EE", "22003 1 Value out of range "},
        {60, 4, 10, 0, DoubleValue(-7.9), "F9 FF FF FF"},
        {11, 3, 5, 0, TextValue("12x"), "EE EE EE", "22018"},
        {1, 4, 4, 0, LongValue(-123), "2D 31 32 33"},
        {1, 3, 3, 0, LongValue(-123), "EE EE EE", "22003 1 Value out of range "},
        {1, 4, 4, 0, DoubleValue(0.5), "30 2E 35 20"},
    };
    CheckWrites(cases);
}

// The same -5 ends in 25 or 75 depending on the flag. Only writing depends on it here: the read
// cases for native 28 take both endings as -5 with no flag given.
TEST(FieldsWrite, NegativeCaRealiaSignsFollowAsciiSign7) {
    WriteCase c{28, 3, 3, 0, ks::test::LongValue(-5), ""};
    EXPECT_EQ(Write(c, {' ', 0, 1900, DS_FLAG_ASCII_SIGN7}).hex, "30 30 75");
    EXPECT_EQ(Write(c, {' ', 0, 1900, 0}).hex, "30 30 25");
}

TEST(FieldsWrite, TextAndBytes) {
    using ks::test::TextValue;
    // Text too long for the field is refused only if something other than blanks would be lost:
    // "abcd   " fits four bytes, "abcde" does not. A value-initialised DBCVALUE writes the
    // format's own empty content: packed zero with its sign (00 0C), digits 30, blanks for native
    // 41 and zero bytes for native 57. Native 77 refuses that as well.
    const std::vector<WriteCase> cases = {
        {1, 4, 4, 0, TextValue("ab"), "61 62 20 20"},
        {1, 4, 4, 0, TextValue(""), "2A 2A 2A 2A"},
        {1, 4, 4, 0, TextValue("  "), "20 20 2A 2A"},
        {1, 4, 4, 0, TextValue("abcd   "), "61 62 63 64"},
        {1, 4, 4, 0, TextValue("abcde"), "EE EE EE EE", "22001 1 String data, right truncation "},
        {55, 4, 4, 0, TextValue("EUR"), "45 55 52 20"},
        {4, 3, 3, 0, TextValue("ab"), "61 62 00"},
        {40, 6, 0, 0, TextValue("x"), "EE EE EE EE EE EE", "22018"},
        {77, 2, 2, 0, TextValue("x"), "EE EE", "HY000 1 Data type mismatch"},
        {1, 4, 4, 0, DBCVALUE{}, "2A 2A 2A 2A"},
        {11, 2, 3, 0, DBCVALUE{}, "00 0C"},
        {14, 2, 2, 0, DBCVALUE{}, "30 30"},
        {41, 6, 0, 0, DBCVALUE{}, "20 20 20 20 20 20"},
        {57, 8, 0, 0, DBCVALUE{}, "00 00 00 00 00 00 00 00"},
        {77, 2, 2, 0, DBCVALUE{}, "EE EE", "HY000 1 Data type mismatch"},
    };
    CheckWrites(cases);
}

// A binary value is taken as the finished bytes of the field, with no conversion, so its length
// has to equal the field's: 3 bytes for this packed field of 5 digits.
TEST(FieldsWrite, BinaryImagesMustFillAFormattedField) {
    FieldColumn field(11, 3, 5, 0);
    DBCVALUE value{};
    value.type = DBC_VALUE_BINARY;
    KSBYTE_T image[] = {0x12, 0x34, 0x5C};
    // The value only points at the local array, which therefore has to outlive both PutValue
    // calls.
    value.data.binary.data = image;
    value.data.binary.length = 3;
    ks::test::ScopedQueue queue;
    PutValue(queue, {' ', 0, 1900, 0}, field.data, value);
    EXPECT_EQ(field.Hex(), "12 34 5C");
    // The same image, now one byte short of the field. It is refused, and the field still shows
    // the bytes of the first write.
    value.data.binary.length = 2;
    PutValue(queue, {' ', 0, 1900, 0}, field.data, value);
    EXPECT_EQ(field.Hex(), "12 34 5C");
    // The queue served both writes, so exactly one message also shows that the first write
    // reported nothing.
    EXPECT_EQ(ks::test::Messages(queue), Texts{"22001 1 String data, right truncation "});
}


// Every picture of up to 18 digits, at its edges: the value written comes
// back exactly, and one beyond the picture is refused with the field
// untouched.
TEST(FieldsExact, EveryPictureAtItsEdgesReadsBackExactly) {
    using ks::test::DecimalValue;
    // A field description with the values it must hold and those it must refuse. The name is used
    // only to label failures.
    struct Picture {
        const char* name;
        int native;
        DBCLEN length;
        DBCLEN precision;
        int scale;
        std::vector<DBCVALUE> held;
        // Empty for the signed 64-bit field, whose held values are already both ends of
        // std::int64_t. The first number past them, 9223372036854775808, is tried as text in the
        // write cases above.
        std::vector<DBCVALUE> beyond;
    };
    constexpr std::int64_t k18 = 999999999999999999;
    constexpr std::int64_t k17 = 99999999999999999;
    // One more than k18 and the first number of 19 digits. It is still below the 64-bit maximum of
    // about 9.22e18, so it and its negative can be written as plain integers.
    constexpr std::int64_t kE18 = 1000000000000000000;
    // DecimalValue takes the digits and the number of decimals, so k18 with 2 is
    // 9999999999999999.99. Several refusals rest on the precision alone: ten packed bytes have
    // room for 19 digits and a sign, and eight binary bytes can hold kE18, yet 18 digits are the
    // limit. For V9(18) the value 1 is already too large, as it needs 1 followed by 18 zeros at
    // that scale.
    const Picture pictures[] = {
        {"9(18)", 14, 18, 18, 0, {DecimalValue(k18, 0), DecimalValue(0, 0), DecimalValue(1, 0)},
         {DecimalValue(kE18, 0), DecimalValue(-1, 0)}},
        {"S9(18)", 15, 18, 18, 0,
         {DecimalValue(k18, 0), DecimalValue(-k18, 0), DecimalValue(-1, 0)},
         {DecimalValue(kE18, 0), DecimalValue(-kE18, 0)}},
        {"S9(18) SIGN LEADING SEPARATE", 18, 19, 18, 0,
         {DecimalValue(k18, 0), DecimalValue(-k18, 0)}, {DecimalValue(-kE18, 0)}},
        {"S9(16)V99", 15, 18, 18, 2,
         {DecimalValue(k18, 2), DecimalValue(-k18, 2), DecimalValue(-1, 2)},
         {DecimalValue(kE18, 2), DecimalValue(-kE18, 2)}},
        {"V9(18)", 14, 18, 18, 18, {DecimalValue(k18, 18), DecimalValue(1, 18)},
         {DecimalValue(1, 0)}},
        {"COMP-3 S9(17)", 11, 9, 17, 0, {DecimalValue(k17, 0), DecimalValue(-k17, 0)},
         {DecimalValue(k17 + 1, 0), DecimalValue(-k17 - 1, 0)}},
        {"COMP-3 S9(18)", 11, 10, 18, 0, {DecimalValue(k18, 0), DecimalValue(-k18, 0)},
         {DecimalValue(kE18, 0), DecimalValue(-kE18, 0)}},
        {"COMP-3 S9(16)V99", 11, 10, 18, 2, {DecimalValue(k18, 2), DecimalValue(-1, 2)},
         {DecimalValue(kE18, 2)}},
        {"COMP S9(18)", 13, 8, 18, 0, {DecimalValue(k18, 0), DecimalValue(-k18, 0)},
         {DecimalValue(kE18, 0), DecimalValue(-kE18, 0)}},
        {"COMP-5 S9(18)", 20, 8, 18, 0, {DecimalValue(k18, 0), DecimalValue(-k18, 0)},
         {DecimalValue(kE18, 0)}},
        {"binary of 64 bits", 20, 8, 19, 0,
         {DecimalValue(INT64_MAX, 0), DecimalValue(INT64_MIN, 0)}, {}},
        {"unsigned binary of 64 bits", 19, 8, 20, 0, {DecimalValue(INT64_MAX, 0)},
         {DecimalValue(-1, 0)}},
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        for (const DBCVALUE& value : p.held) {
            ks::test::Written written = ks::test::WriteField(p.native, p.length, p.precision,
                                                             p.scale, 0, value);
            EXPECT_EQ(written.message, "") << ShowValue(value);
            // Reads back the very bytes just written and compares both sides as shown text, class
            // included, so a double in place of the exact decimal would fail. The column is
            // nullable so that undecodable bytes show as NULL and cannot pass for the zero case.
            EXPECT_EQ(ks::test::ReadField(p.native, written.hex, p.precision, p.scale, 1, 0,
                                          DBC_SQL_DECIMAL),
                      ShowValue(value));
        }
        for (const DBCVALUE& value : p.beyond) {
            ks::test::Written written = ks::test::WriteField(p.native, p.length, p.precision,
                                                             p.scale, 0, value);
            EXPECT_EQ(written.message.substr(0, 5), "22003") << ShowValue(value);
            // The hex text may contain nothing but the letter E and blanks, which means every byte
            // is still EE. Put this way, the check works for every field length in the table.
            EXPECT_EQ(written.hex.find_first_not_of("E "), std::string::npos)
                << ShowValue(value) << " wrote " << written.hex;
        }
    }
}

}  // namespace
