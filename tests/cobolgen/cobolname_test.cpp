// COBOL data names made from SQL names: the rewrite of characters, the
// reserved words of the compiler, the cut to 30 characters around suffixes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "generator/cobol/names/cobolname.h"
#include "lib/base/platform/files/tempfile.h"
#include "tests/support/scratch_files.h"

namespace {

using ks::cobolgen::IsReservedWord;
using ks::cobolgen::MakeCobolName;

// One call of MakeCobolName; `expected` is the whole result, suffix included.
struct NameCase {
    std::string name;
    std::string suffix;
    std::string expected;
};

// Walks the rules of MakeCobolName and the places where they meet, such as a cut that leaves a
// hyphen at the end or turns a name into a reserved word.
TEST(CobolName, RewritesCutsAndSuffixes) {
    // Three groups of eleven characters and seven more. Without a suffix the first 30 stay; "-IND"
    // takes four of them and leaves 26 for the name.
    const std::string forty = "abcdefghij_abcdefghij_abcdefghij_abcdefg";
    // The reserved word is looked for in the name before its suffix: "_id_" with "-IND" becomes
    // ID-FIELD-IND. Both endings come out of the 30 characters: "-FIELD" (6) and "-COMPONENTS"
    // (11) leave 13 for "working storage", hence WORKING-STORA. A hyphen left at the cut is
    // dropped, so a result may be shorter than 30. A number needs "-FIELD" only where the suffix
    // brings no letter: 2024-IND stands as it is.
    const NameCase cases[] = {
        {"status", "", "STATUS-FIELD"},
        {"THROUGH", "", "THROUGH-FIELD"},
        {"order date", "", "ORDER-DATE"},
        {"_ID_", "", "ID-FIELD"},  // ID is reserved by the compiler
        {"_status_", "", "STATUS-FIELD"},
        {"_x_", "", "X"},
        {"2nd", "", "2ND"},
        {"cust_no", "", "CUST-NO"},
        {"Kunden-Nr.", "", "KUNDEN-NR"},
        {"caf\xc3\xa9", "", "CAF"},
        {"---", "", "FIELD"},
        {"2024", "", "2024-FIELD"},  // no letter: a number to the compiler
        {"12_34", "", "12-34-FIELD"},
        {"1st", "", "1ST"},
        {"2024", "-IND", "2024-IND"},
        {std::string(30, '9'), "", std::string(24, '9') + "-FIELD"},
        {"", "-IND", "IND"},
        {forty, "", "ABCDEFGHIJ-ABCDEFGHIJ-ABCDEFGH"},
        {forty, "-IND", "ABCDEFGHIJ-ABCDEFGHIJ-ABCD-IND"},
        {"abcdefghij_abcdefghij_abcd_xyz", "-IND", "ABCDEFGHIJ-ABCDEFGHIJ-ABCD-IND"},
        {"abcdefghij_abcdefghij_abc_xyz0", "-IND", "ABCDEFGHIJ-ABCDEFGHIJ-ABC-IND"},  // "-" at the cut
        {"abcdefghij_abcdefghij_abcdefg_", "", "ABCDEFGHIJ-ABCDEFGHIJ-ABCDEFG"},
        {"cust", "-FILE-NAME", "CUST-FILE-NAME"},
        {"created", "-YEAR", "CREATED-YEAR"},
        {"t", "-KEY-1.", "T-KEY-1."},
        {"abc_", "-IND", "ABC-IND"},
        {"_id_", "-IND", "ID-FIELD-IND"},
        {"date" + std::string(26, '_') + "x", "", "DATE-FIELD"},  // the cut leaves a reserved word
        {"", "-FILE", "FILE-FIELD"},
        {"date", "", "DATE-FIELD"},
        {"working storage", "", "WORKING-STORAGE-FIELD"},
        {"working storage", "-STATUS", "WORKING-STORAGE-FIELD-STATUS"},
        {"working storage", "-COMPONENTS", "WORKING-STORA-FIELD-COMPONENTS"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name + " / " + c.suffix);
        const std::string made = MakeCobolName(c.name, c.suffix);
        EXPECT_EQ(made, c.expected);
        // Checked apart from `expected`, so that a new case with too long an expected name fails
        // too. The suffix counts, with its period if it has one.
        EXPECT_LE(made.size(), 30u);
    }
}

TEST(CobolName, ReservedWordsOfTheCompilerGetASuffix) {
    // Common column names GnuCOBOL's Micro Focus dialect rejects as data
    // names, beside words of file descriptions.
    for (const char* word : {"ID", "DATE", "TIME", "TYPE", "CODE", "ORDER", "NUMBER", "COUNT",
                             "USER", "TITLE", "COLUMN", "DAY", "STATUS", "KEY", "COMP-5",
                             "WORKING-STORAGE", "VALUE", "RETURN-CODE", "TALLY"}) {
        SCOPED_TRACE(word);
        EXPECT_TRUE(IsReservedWord(word));
        // Even the longest word here, WORKING-STORAGE, has 21 characters with "-FIELD", so no cut
        // comes into play.
        EXPECT_EQ(MakeCobolName(word), std::string(word) + "-FIELD");
    }
    // The lookup takes upper case only: "date" is not found, though MakeCobolName, which turns its
    // input to upper case, gives DATE-FIELD for it.
    for (const char* word : {"CUSTOMER", "NAME", "AMOUNT", "CREATED", "CUST-NO", "", "date"}) {
        EXPECT_FALSE(IsReservedWord(word)) << word;
    }
}

#ifndef _WIN32
// Puts names that needed a rewrite before the compiler itself, as the fields of one record.
TEST(CobolName, CompilerTakesTheNamesMade) {
    if (std::system("cobc --version > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "GnuCOBOL (cobc) is not installed";
    }
    // Fixed format: the first seven columns stay blank, and divisions and level 01 begin in column
    // 8.
    std::string record = "       IDENTIFICATION DIVISION.\n       PROGRAM-ID. QGNAMES.\n"
                         "       DATA DIVISION.\n       WORKING-STORAGE SECTION.\n"
                         "       01 QG-RECORD.\n";
    for (const char* name : {"2024", "12_34", "---", "1st", "_id_", "date", "order", "9_x"}) {
        record += "          05 " + MakeCobolName(name) + " PIC X.\n";
    }
    record += "       PROCEDURE DIVISION.\n           STOP RUN.\n";
    ks::os::ScopedTempDirectory scratch("cobolname");
    const std::string source = scratch.File("names.cbl");
    ASSERT_TRUE(ks::test::WriteFileBytes(source, record));
    // Only the syntax is checked, under the Micro Focus dialect whose reserved words the names
    // must avoid. Both output streams go to a file that the failure message below shows before the
    // program.
    const std::string compile =
        "cobc -fsyntax-only -std=mf '" + source + "' > '" + source + ".out' 2>&1";
    EXPECT_EQ(std::system(compile.c_str()), 0)
        << ks::test::ReadFileBytes(source + ".out") << record;
}
#endif

}  // namespace
