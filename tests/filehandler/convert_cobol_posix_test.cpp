// The bytes the conversions store for a value are the bytes GnuCOBOL itself
// stores for the same PICTURE and USAGE: a COBOL program generated from the
// table below MOVEs each literal into its field and writes the field's bytes
// to a file; each field is then converted from the literal's text (and, where
// it fits, from a 64-bit integer or a double) and compared, and read back.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/filehandler/settings/typemap.h"
#include "tests/filehandler/convert_fixture.h"
#include "tests/filehandler/fh_fixture.h"
#include "tests/support/scratch_files.h"

namespace {

using namespace ks::fh;
using ks::test::Hex;

struct Reference {
    const char* picture;  // PICTURE and USAGE clauses
    const char* literal;  // the value, as COBOL literal and as SQL text
    std::int32_t type;
    std::uint16_t scale;
    const char* text;     // what the field gives back as text
    bool written = true;  // false: GnuCOBOL keeps a form we only read
};

const Reference kReferences[] = {
    {"PIC S9(5)", "12345", kDisplayTrailing, 0, "12345"},
    {"PIC S9(5)", "-12345", kDisplayTrailing, 0, "-12345"},
    {"PIC S9(5)", "-1", kDisplayTrailing, 0, "-1"},
    {"PIC S9(5)", "0", kDisplayTrailing, 0, "0"},
    {"PIC S9(3)V99", "-123.45", kDisplayTrailing, 2, "-123.45"},
    {"PIC S9(3)V99", "0.05", kDisplayTrailing, 2, "0.05"},
    {"PIC S9(5) SIGN LEADING", "-12345", kDisplayLeading, 0, "-12345"},
    {"PIC S9(5) SIGN LEADING", "42", kDisplayLeading, 0, "42"},
    {"PIC S9(5) SIGN TRAILING SEPARATE", "-123", kDisplayTrailingSeparate, 0, "-123"},
    {"PIC S9(4)V9 SIGN TRAILING SEPARATE", "123.4", kDisplayTrailingSeparate, 1, "123.4"},
    {"PIC S9(5) SIGN LEADING SEPARATE", "-123", kDisplayLeadingSeparate, 0, "-123"},
    {"PIC S9(5) SIGN LEADING SEPARATE", "0", kDisplayLeadingSeparate, 0, "0"},
    {"PIC S9(5) SIGN LEADING SEPARATE", "-0", kDisplayLeadingSeparate, 0, "0", false},
    {"PIC 9(5)", "99999", kDisplay, 0, "99999"},
    {"PIC 9(5)", "7", kDisplay, 0, "7"},
    {"PIC S9(18)", "999999999999999999", kDisplayTrailing, 0, "999999999999999999"},
    {"PIC S9(18)", "-999999999999999999", kDisplayTrailing, 0, "-999999999999999999"},
    {"PIC S9(31)", "-1234567890123456789012345678901", kDisplayTrailing, 0,
     "-1234567890123456789012345678901"},
    {"PIC S9(7)V99 COMP-3", "-1234567.89", kComp3Signed, 2, "-1234567.89"},
    {"PIC S9(7)V99 COMP-3", "0.01", kComp3Signed, 2, "0.01"},
    {"PIC S9(4) COMP-3", "1234", kComp3Signed, 0, "1234"},
    {"PIC S9(1) COMP-3", "-5", kComp3Signed, 0, "-5"},
    {"PIC S9(18) COMP-3", "-999999999999999999", kComp3Signed, 0, "-999999999999999999"},
    {"PIC S9(31) COMP-3", "1234567890123456789012345678901", kComp3Signed, 0,
     "1234567890123456789012345678901"},
    {"PIC S9(29)V99 COMP-3", "-123456789012345678901234567.89", kComp3Signed, 2,
     "-123456789012345678901234567.89"},
    {"PIC S9(5) PACKED-DECIMAL", "-54321", kPackedSigned, 0, "-54321"},
    {"PIC 9(5) COMP-3", "54321", kComp3, 0, "54321"},
    {"PIC 9(5) PACKED-DECIMAL", "0", kPacked, 0, "0"},
    {"PIC 9(4) COMP-6", "1234", kComp6, 0, "1234"},
    {"PIC 9(5) COMP-6", "12345", kComp6, 0, "12345"},
    {"PIC 9(3)V99 COMP-6", "123.45", kComp6, 2, "123.45"},
    {"PIC S9(4) COMP-5", "-2", kComp5Signed, 0, "-2"},
    {"PIC S9(9) COMP-5", "-123456789", kComp5Signed, 0, "-123456789"},
    {"PIC S9(18) COMP-5", "-999999999999999999", kComp5Signed, 0, "-999999999999999999"},
    {"PIC S9(7)V99 COMP-5", "-12345.67", kComp5Signed, 2, "-12345.67"},
    {"PIC 9(4) COMP-5", "9999", kComp5, 0, "9999"},
    {"PIC 9(18) COMP-5", "999999999999999999", kComp5, 0, "999999999999999999"},
    {"PIC S9(7) COMP", "-1", kCompSigned, 0, "-1"},
    {"PIC S9(4) BINARY", "-1234", kBinarySigned, 0, "-1234"},
    {"PIC S9(9) COMP-4", "123456789", kComp4Signed, 0, "123456789"},
    {"PIC S9(18) COMP", "-123456789012345678", kCompSigned, 0, "-123456789012345678"},
    {"PIC 9(9) COMP", "999999999", kComp, 0, "999999999"},
    {"PIC 9(4) BINARY", "9999", kBinary, 0, "9999"},
    {"PIC 9(2) COMP-4", "99", kComp4, 0, "99"},
    {"USAGE COMP-1", "1.5", kComp1, 0, "1.5"},
    {"USAGE COMP-1", "-0.25", kComp1, 0, "-0.25"},
    {"USAGE COMP-2", "-0.25", kComp2, 0, "-0.25"},
    {"USAGE COMP-2", "1234567.125", kComp2, 0, "1234567.125"},
};

// A fixed-format COBOL program that writes, for each reference, a record of
// the field's length (3 digits) and its bytes (space-padded to 64).
std::string ReferenceProgram(const std::string& output) {
    std::string source =
        "       IDENTIFICATION DIVISION.\n"
        "       PROGRAM-ID. REFBYTES.\n"
        "       ENVIRONMENT DIVISION.\n"
        "       INPUT-OUTPUT SECTION.\n"
        "       FILE-CONTROL.\n"
        "           SELECT OUT-FILE ASSIGN TO \"" +
        output +
        "\"\n"
        "               ORGANIZATION SEQUENTIAL.\n"
        "       DATA DIVISION.\n"
        "       FILE SECTION.\n"
        "       FD OUT-FILE.\n"
        "       01 OUT-REC.\n"
        "          05 OUT-LEN PIC 9(3).\n"
        "          05 OUT-BYTES PIC X(64).\n"
        "       WORKING-STORAGE SECTION.\n";
    std::string procedure = "       PROCEDURE DIVISION.\n           OPEN OUTPUT OUT-FILE\n";
    int n = 0;
    for (const Reference& reference : kReferences) {
        std::string id = std::to_string(++n);
        source += "       01 F" + id + ".\n          05 V" + id + " " + reference.picture + ".\n";
        procedure += "           MOVE " + std::string(reference.literal) + " TO V" + id +
                     "\n           MOVE F" + id + " TO OUT-BYTES\n           MOVE LENGTH OF F" +
                     id + " TO OUT-LEN\n           WRITE OUT-REC\n";
    }
    return source + procedure + "           CLOSE OUT-FILE\n           STOP RUN.\n";
}

class ConvertCobolTest : public ks::test::FileHandlerTest {
  protected:
    void SetUp() override {
        if (std::system("cobc --version > /dev/null 2>&1") != 0) {
            GTEST_SKIP() << "GnuCOBOL (cobc) is not installed";
        }
    }

    // The bytes GnuCOBOL stores for each reference, in table order.
    std::vector<std::string> GnuCobolBytes() {
        // A name relative to the program's directory: a long temporary path
        // would not fit the fixed-format line.
        Write("refbytes.cbl", ReferenceProgram("refbytes.dat"));
        std::string compile = "cobc -x -std=mf -o '" + File("refbytes") + "' '" +
                              File("refbytes.cbl") + "' > '" + File("cobc.out") + "' 2>&1";
        EXPECT_EQ(std::system(compile.c_str()), 0) << ks::test::ReadFileBytes(File("cobc.out"));
        EXPECT_EQ(std::system(("cd '" + File("") + "' && ./refbytes").c_str()), 0);
        std::string data = ks::test::ReadFileBytes(File("refbytes.dat"));
        constexpr size_t kRecord = 67;
        std::vector<std::string> images;
        for (size_t at = 0; at + kRecord <= data.size(); at += kRecord) {
            images.push_back(data.substr(at + 3, std::stoul(data.substr(at, 3))));
        }
        return images;
    }
};

std::vector<KSBYTE_T> Bytes(const std::string& text) {
    return std::vector<KSBYTE_T>(text.begin(), text.end());
}

TEST_F(ConvertCobolTest, FieldsHoldWhatGnuCobolStores) {
    std::vector<std::string> images = GnuCobolBytes();
    ASSERT_EQ(images.size(), std::size(kReferences));
    ks::test::ConvertTable table;
    for (size_t i = 0; i < images.size(); ++i) {
        const Reference& reference = kReferences[i];
        SCOPED_TRACE(std::string(reference.picture) + " " + reference.literal);
        auto length = static_cast<std::uint16_t>(images[i].size());
        FHFIELD field =
            ks::test::MakeField(reference.type, length, reference.scale, SQL_C_CHAR, SQL_DECIMAL);

        // Record to SQL: the text of GnuCOBOL's bytes.
        std::vector<KSBYTE_T> cobol = Bytes(images[i]);
        FHVALUE slot;
        ASSERT_TRUE(FieldToValue(table.file, field, slot, cobol, false).ok());
        EXPECT_EQ(ks::test::SlotText(slot), reference.text);
        if (!reference.written) {
            continue;
        }
        // ... and that value gives the bytes again.
        std::vector<KSBYTE_T> record(length, 0xEE);
        field.value = slot;
        ASSERT_TRUE(ColumnToField(table.file, field, record).ok());
        EXPECT_EQ(Hex(record), Hex(images[i]));

        // SQL to record: the literal's text gives GnuCOBOL's bytes.
        std::fill(record.begin(), record.end(), KSBYTE_T{0xEE});
        ks::test::FetchText(table.file, field, reference.literal);
        ASSERT_TRUE(ColumnToField(table.file, field, record).ok());
        EXPECT_EQ(Hex(record), Hex(images[i]));

        // The same from a 64-bit integer or a double where the value is one.
        std::string_view literal = reference.literal;
        std::int64_t integer = 0;
        auto read = std::from_chars(literal.data(), literal.data() + literal.size(), integer);
        if (reference.type == kComp1 || reference.type == kComp2) {
            field.c_type = SQL_C_DOUBLE;
            ks::test::FetchScalar(field, std::stod(reference.literal));
        } else if (read.ec == std::errc{} && read.ptr == literal.data() + literal.size()) {
            field.c_type = SQL_C_SBIGINT;
            ks::test::FetchScalar(field, integer);
        } else {
            continue;
        }
        std::fill(record.begin(), record.end(), KSBYTE_T{0xEE});
        ASSERT_TRUE(ColumnToField(table.file, field, record).ok());
        EXPECT_EQ(Hex(record), Hex(images[i]));
        FHVALUE typed;
        ASSERT_TRUE(FieldToValue(table.file, field, typed, cobol, false).ok());
        EXPECT_EQ(typed.scalar, field.value.scalar);
    }
}

}  // namespace
