// Numbers in host variables: every host data format code stored and read
// back at the edges of its precision, the rounding to the scale, values
// that do not fit (the host variable left as it was), and bytes that are no
// number of their form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/esql/hostvars/hostvalue.h"
#include "runtime/esql/layout/areas.h"

namespace {

using ks::esql::HostNumber;
using ks::esql::HostVar;

struct StoreCase {
    int format;
    int length;
    int precision;
    int scale;
    std::string value;
    std::string stored;  // hex of the host variable, or "" when it does not fit
    std::string read;    // the value read back as decimal text
    unsigned flags = 0;
    SQLSMALLINT sql_type = SQL_DECIMAL;
};

std::string Hex(const std::vector<unsigned char>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

TEST(HostValue, StoresEveryFormatAtItsEdgesAndReadsItBack) {
    const StoreCase cases[] = {
        // PIC S9(5)V99 COMP-3
        {4, 4, 7, 2, "12345.67", "1234567C", "12345.67"},
        {4, 4, 7, 2, "12345.678", "1234568C", "12345.68"},
        {4, 4, 7, 2, "12.344", "0001234C", "12.34"},
        {4, 4, 7, 2, "12.345", "0001235C", "12.35"},  // every form rounds at its scale
        {4, 4, 7, 2, "-12.3449", "0001234D", "-12.34"},
        {4, 4, 7, 2, "-0.004", "0000000C", "0"},
        {0, 4, 7, 2, "-0.004", "0000000F", "0"},  // rounds to zero: fits unsigned
        {4, 4, 7, 2, "-0.5", "0000050D", "-0.5"},
        {4, 4, 7, 2, "99999.99", "9999999C", "99999.99"},
        {4, 4, 7, 2, "-99999.99", "9999999D", "-99999.99"},
        {4, 4, 7, 2, "123456.7", "", ""},
        {4, 4, 7, 2, "99999.995", "", ""},  // rounds to six integer digits
        // PIC S9(16)V99 COMP-3: eighteen digits, beyond a double
        {4, 10, 18, 2, "9999999999999999.99", "0999999999999999999C", "9999999999999999.99"},
        {4, 10, 18, 2, "-1234567890123456.78", "0123456789012345678D", "-1234567890123456.78"},
        {4, 10, 18, 2, "10000000000000000", "", ""},
        // PIC 9(3) COMP-3 unsigned: sign nibble F
        {0, 2, 3, 0, "123", "123F", "123"},
        {0, 2, 3, 0, "-1", "", ""},
        // digits only
        {13, 2, 4, 0, "1234", "1234", "1234"},
        // PIC S9(4) COMP (big-endian) and COMP-5
        {5, 2, 4, 0, "-2", "FFFE", "-2"},
        {5, 2, 4, 0, "9999", "270F", "9999"},
        {5, 2, 4, 0, "10000", "", ""},
        {6, 4, 9, 0, "999999999", "FFC99A3B", "999999999"},
        {6, 4, 9, 0, "-999999999", "013665C4", "-999999999"},
        {6, 4, 9, 0, "1000000000", "", ""},
        {6, 8, 18, 0, "-999999999999999999", "01009C584C491FF2", "-999999999999999999"},
        {6, 2, 4, 2, "12.345", "D304", "12.35"},  // binary rounds the dropped digit
        // PIC 9(4) COMP-5 unsigned
        {3, 2, 4, 0, "1234", "D204", "1234"},
        {3, 2, 4, 0, "-1", "", ""},
        {1, 2, 4, 0, "1234", "04D2", "1234"},
        // display forms
        {2, 3, 3, 0, "123", "313233", "123"},
        {2, 3, 3, 0, "-123", "", ""},
        {7, 3, 3, 0, "-123", "313273", "-123"},
        {7, 5, 5, 2, "1.5", "3030313530", "1.5"},
        {7, 5, 5, 2, "1.2351", "3030313234", "1.24"},
        {7, 5, 5, 2, "999.9951", "", ""},
        {2, 5, 5, 2, "999.9949", "3939393939", "999.99"},
        {9, 4, 3, 0, "-12", "3031322D", "-12"},
        {10, 4, 3, 0, "12", "2B303132", "12"},
        // EBCDIC zoned with the sign in the last digit
        {7, 3, 3, 0, "-123", "F1F2D3", "-123", ks::esql::kFlagEbcdic},
        {2, 3, 3, 0, "45", "F0F4F5", "45", ks::esql::kFlagEbcdic},
        // floating point
        {12, 8, 0, 0, "1.5", "000000000000F83F", "1.5"},
        {11, 4, 0, 0, "-2", "000000C0", "-2"},
        // an integer column into a binary item: the range of the item's
        // width decides, not the digits of its picture
        {6, 4, 9, 0, "2147483647", "FFFFFF7F", "2147483647", 0, SQL_INTEGER},
        {6, 4, 9, 0, "-2147483648", "00000080", "-2147483648", 0, SQL_INTEGER},
        {6, 4, 9, 0, "2147483648", "", "", 0, SQL_INTEGER},
        {6, 4, 9, 0, "999.9949", "E8030000", "1000", 0, SQL_INTEGER},
        {6, 4, 9, 0, "1.2351", "01000000", "1", 0, SQL_INTEGER},
        {6, 2, 4, 0, "-32768", "0080", "-32768", 0, SQL_SMALLINT},
        {6, 2, 4, 0, "32768", "", "", 0, SQL_SMALLINT},
        {5, 2, 4, 0, "-32768", "8000", "-32768", 0, SQL_SMALLINT},
        {3, 2, 4, 0, "65535", "FFFF", "65535", 0, SQL_SMALLINT},
        {3, 2, 4, 0, "65536", "", "", 0, SQL_SMALLINT},
        {1, 1, 2, 0, "255", "FF", "255", 0, SQL_TINYINT},
        {6, 8, 18, 0, "9223372036854775807", "FFFFFFFFFFFFFF7F", "9223372036854775807", 0,
         SQL_BIGINT},
        // ... but zoned digits keep to the picture
        {7, 9, 9, 0, "2147483647", "", "", 0, SQL_INTEGER},
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " " + c.value);
        std::vector<unsigned char> bytes(static_cast<size_t>(c.length), 0xAA);
        HostVar var;
        var.sql_type = c.sql_type;
        var.format = c.format;
        var.length = c.length;
        var.precision = c.precision;
        var.scale = c.scale;
        var.address = bytes.data();
        ks::cobol::Decimal value;
        ASSERT_EQ(ks::cobol::ParseDecimal(c.value, value), ks::cobol::ConvertStatus::kOk);
        ks::cobol::ConvertStatus status = ks::esql::StoreHostNumber(var, c.flags, value);
        if (c.stored.empty()) {
            EXPECT_EQ(status, ks::cobol::ConvertStatus::kOutOfRange);
            EXPECT_EQ(bytes, std::vector<unsigned char>(bytes.size(), 0xAA));
            continue;
        }
        ASSERT_EQ(status, ks::cobol::ConvertStatus::kOk);
        EXPECT_EQ(Hex(bytes), c.stored);
        HostNumber number;
        ASSERT_EQ(ks::esql::ReadHostNumber(var, c.flags, number), ks::cobol::ConvertStatus::kOk);
        EXPECT_EQ(ks::esql::DecimalText(number), c.read);
    }
}

TEST(HostValue, ReadsASignNibbleOfBAsNegative) {
    unsigned char bytes[] = {0x12, 0x3B};
    HostVar var;
    var.sql_type = SQL_DECIMAL;
    var.format = 4;
    var.length = 2;
    var.precision = 3;
    var.address = bytes;
    HostNumber number;
    ASSERT_EQ(ks::esql::ReadHostNumber(var, 0, number), ks::cobol::ConvertStatus::kOk);
    EXPECT_EQ(ks::esql::DecimalText(number), "-123");
    EXPECT_DOUBLE_EQ(ks::esql::DoubleOf(number), -123.0);
}

struct FormCase {
    const char* what;
    int format;
    std::vector<unsigned char> bytes;
    bool valid;
    unsigned flags = 0;
};

// Digits where digits belong and a sign where the sign belongs: spaces are
// no zeros, a packed field's last nibble is its sign (A to F).
TEST(HostValue, ReadsOnlyBytesThatAreANumberOfTheirForm) {
    const unsigned ebcdic = ks::esql::kFlagEbcdic;
    const FormCase cases[] = {
        {"packed sign C", 4, {0x12, 0x3C}, true},
        {"packed sign D", 4, {0x12, 0x3D}, true},
        {"packed sign F", 4, {0x12, 0x3F}, true},
        {"packed sign A", 4, {0x12, 0x3A}, true},
        {"packed sign E", 4, {0x12, 0x3E}, true},
        {"packed sign 0", 4, {0x12, 0x30}, false},
        {"packed sign 9", 4, {0x12, 0x39}, false},
        {"packed spaces", 4, {0x20, 0x20}, false},
        {"packed low-values", 4, {0x00, 0x00}, false},
        {"unsigned packed spaces", 0, {0x20, 0x20}, false},
        {"unsigned packed sign F", 0, {0x12, 0x3F}, true},
        {"packed digit nibble", 4, {0x1A, 0x3C}, false},
        {"packed digits only", 13, {0x12, 0x34}, true},
        {"zoned", 2, {'1', '2', '3'}, true},
        {"zoned spaces", 2, {' ', ' ', ' '}, false},
        {"zoned leading space", 2, {' ', '2', '3'}, false},
        {"zoned letter", 7, {'1', 'A', '3'}, false},
        {"zoned negative", 7, {'1', '2', 's'}, true},
        {"zoned unsigned negative", 2, {'1', '2', 's'}, false},
        {"zoned low-values", 7, {0, 0, 0}, false},
        {"trailing sign", 9, {'1', '2', '-'}, true},
        {"trailing sign blank", 9, {'1', '2', ' '}, false},
        {"leading sign", 10, {'+', '1', '2'}, true},
        {"leading sign digit space", 10, {'+', ' ', '2'}, false},
        {"ebcdic zoned", 2, {0xF1, 0xF2, 0xF3}, true, ebcdic},
        {"ebcdic zoned negative", 7, {0xF1, 0xF2, 0xD3}, true, ebcdic},
        {"ebcdic zoned positive", 7, {0xF1, 0xF2, 0xC3}, true, ebcdic},
        {"ebcdic zoned spaces", 7, {0x40, 0x40, 0x40}, false, ebcdic},
        {"ebcdic zoned letter", 2, {0xF1, 0xC1, 0xF3}, false, ebcdic},
        {"ebcdic sign in the middle", 7, {0xF1, 0xD2, 0xF3}, false, ebcdic},
        {"binary", 6, {0x20, 0x20}, true},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = c.bytes;
        HostVar var;
        var.sql_type = SQL_DECIMAL;
        var.format = c.format;
        var.length = static_cast<int>(bytes.size());
        var.precision = 3;
        var.address = bytes.data();
        HostNumber number;
        EXPECT_EQ(
            ks::esql::ReadHostNumber(var, c.flags, number),
            c.valid ? ks::cobol::ConvertStatus::kOk : ks::cobol::ConvertStatus::kInvalidCharacter);
    }
}

}  // namespace
