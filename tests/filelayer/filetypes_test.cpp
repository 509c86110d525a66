/*
 * Checks that file type names and the codes 1 to 11 map to each other, and that the two public
 * tables list them in code order and end in a null name.
 */
#include "lib/files/filetypes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FileTypes, NamesAndCodesMatchBothWays) {
    const char* names[] = {
        "Micro Focus", "CA-Realia 16 Bit", "CA-Realia 32 Bit", "mbp 1K", "mbp 4K",
        "Btrieve",     "C-ISAM",           "D-ISAM",           "VSAM",   "BKS",
        "Temp"};
    // Codes start at 1 and array places at 0, so code 9 stands at place 8, "VSAM".
    for (int code = 1; code <= 11; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(FHFileTypeOfName(names[code - 1]), code);
        EXPECT_STREQ(FHNameOfFileType(code), names[code - 1]);
        EXPECT_EQ(FHFileTypeCodes[code - 1].code, code);
        EXPECT_EQ(FHFileTypeNames[code - 1].code, code);
    }
    EXPECT_EQ(FHFileTypeCodes[11].name, nullptr);
    // This table has one entry more than the other before its null end.
    EXPECT_STREQ(FHFileTypeNames[11].name, "Undefined");
    EXPECT_EQ(FHFileTypeNames[12].name, nullptr);
}

TEST(FileTypes, UnknownNamesAndCodes) {
    EXPECT_EQ(FHFileTypeOfName("temp"), 0) << "names compare by DBCStrCmpS";
    EXPECT_EQ(FHFileTypeOfName("Undefined"), 0);
    EXPECT_EQ(FHFileTypeOfName(""), 0);
    EXPECT_STREQ(FHNameOfFileType(13), "Undefined");
    EXPECT_STREQ(FHNameOfFileType(0), "Undefined");
    EXPECT_STREQ(FHNameOfFileType(-1), "Undefined");
}

}  // namespace
