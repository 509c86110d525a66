// Native lengths, column lengths, file-type names, file formats and the
// COBOL_TYPE byte of the catalog.
#include <gtest/gtest.h>

#include <string>

#include "lib/datasrc/tables/dscodes.h"
#include "lib/dbc/datatypes/value_types.h"

namespace {

// Rows of native code, precision and scale with the byte count they must give. The tests here pass
// such tables through the length, name, file-format and COBOL_TYPE functions and print the key of
// a row that fails. Encoding and decoding are checked against common byte values, such as 0x84 for
// a packed number that holds a YYYYMMDD date, so a change to one direction has to be matched in
// the other.
struct NativeLengthCase {
    int native;
    DBCLEN precision;
    int scale;
    DBCLEN length;
};

// Natives 10 and 11 pack two digits a byte plus a sign nibble: 6 digits are 7 nibbles, so 4 bytes.
// Natives 12 and 13 grow with the largest number, up to 8 bytes: 9999999 fits 3 unsigned bytes
// (12) but needs 4 signed ones (13). The rows with a negative precision expect 0, not a wrapped
// size.
TEST(DataSourceCodes, NativeLengthsFollowTheStorageOfEachFormat) {
    const NativeLengthCase cases[] = {
        {1, 12, 0, 12}, {10, 5, 0, 3},  {11, 6, 0, 4},  {11, 18, 0, 10}, {13, 5, 0, 3},
        {12, 7, 0, 3},  {13, 7, 0, 4},  {12, 19, 0, 8}, {13, 19, 0, 8},  {19, 9, 0, 4},
        {20, 18, 0, 8}, {20, 0, 0, 0},  {14, 9, 0, 9},  {17, 5, 0, 6},   {18, 5, 0, 6},
        {21, 0, 0, 4},  {22, 0, 0, 8},  {23, 5, 0, 3},  {23, 6, 0, 3},   {24, 5, 0, 6},
        {25, 0, 0, 21}, {30, 7, 2, 5},  {30, 7, 9, 5},  {30, 7, -1, 5},  {40, 0, 0, 6},
        {41, 0, 0, 6},  {42, 0, 0, 16}, {57, 0, 0, 8},  {59, 0, 0, 2},   {60, 0, 0, 4},
        {64, 0, 0, 3},  {65, 0, 0, 1},  {31, 4, 0, 5},  {84, 9, 0, 0},   {99, 9, 0, 0},
        {14, -1, 0, 0}, {11, -3, 0, 0}, {13, -1, 0, 0},
    };
    for (const NativeLengthCase& c : cases) {
        EXPECT_EQ(DSGetNativeLength(c.native, c.precision, c.scale), c.length)
            << "native " << c.native << " precision " << c.precision << " scale " << c.scale;
    }
}

// NUMERIC with 7 digits is packed into 4 bytes, while DECIMAL with 7 digits takes one byte a
// digit. Type -5 and the day interval get no length from here, which shows as 0.
TEST(DataSourceCodes, ColumnLengthsBySqlType) {
    const struct {
        int sqltype;
        DBCLEN precision;
        DBCLEN length;
    } cases[] = {{DBC_SQL_NUMERIC, 7, 4},
                 {DBC_SQL_DECIMAL, 7, 7},
                 {-5, 19, 0},
                 {DBC_SQL_BIT, 1, 1},
                 {DBC_SQL_TINYINT, 3, 1},
                 {DBC_SQL_CHAR, 30, 30},
                 {DBC_SQL_INTEGER, 10, 4},
                 {DBC_SQL_SMALLINT, 5, 2},
                 {DBC_SQL_REAL, 7, 4},
                 {DBC_SQL_DOUBLE, 15, 8},
                 {DBC_SQL_TYPE_DATE, 10, 6},
                 {DBC_SQL_TIME, 8, 6},
                 {DBC_SQL_TYPE_TIMESTAMP, 19, 16},
                 {DBC_SQL_INTERVAL_DAY, 2, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(DSGetColumnLengthS(1, c.sqltype, c.precision, 0), c.length) << c.sqltype;
    }
}

TEST(DataSourceCodes, FileTypeNamesCompareExactly) {
    EXPECT_EQ(DSFileTypeFromStringS("Micro Focus", DBC_NTS), 1);
    EXPECT_EQ(DSFileTypeFromStringS("Temp", DBC_NTS), 11);
    EXPECT_EQ(DSFileTypeFromStringS("temp", DBC_NTS), 0);
    EXPECT_EQ(DSFileTypeFromStringS("Undefined", DBC_NTS), 0);
    // The length argument cuts the text to its first 6 characters, so what follows D-ISAM takes no
    // part in the comparison.
    EXPECT_EQ(DSFileTypeFromStringS("D-ISAM and more", 6), 8);
    // Type 13 has a default file format in the next test but no name, so converting it to text and
    // back gives 0.
    EXPECT_EQ(std::string(DSStringFromFileTypeS(13)), "Undefined");
    EXPECT_EQ(std::string(DSStringFromFileTypeS(7)), "C-ISAM");
    EXPECT_EQ(std::string(DSStringFromFileTypeS(-1)), "Undefined");
}

TEST(DataSourceCodes, DefaultFileFormats) {
    // Pairs of file type and format. Format 0 is a real answer, for type 1, so -1 has to mark the
    // types without a format.
    const int formats[][2] = {{1, 0},  {2, 41}, {3, 40},  {4, 61},  {5, 60},   {6, 5},   {7, 70},
                              {8, 50}, {9, 90}, {10, 80}, {13, 71}, {11, 100}, {12, -1}, {0, -1}};
    for (const auto& f : formats) {
        EXPECT_EQ(GetFileFormat(f[0]), f[1]) << f[0];
    }
}

TEST(DataSourceCodes, CobolTypeEncodesNativeTypeAndDateSubtype) {
    int flags = 0;
    EXPECT_EQ(GetCobolType(11, 0, &flags), 4);
    EXPECT_EQ(flags, 0);
    // Low nibble 4 is the packed storage, high nibble 8 the date subtype 1. Native 11 shares that
    // low nibble, so flag 0x10 is what tells 30 from it.
    EXPECT_EQ(GetCobolType(30, 1, &flags), 0x84);
    EXPECT_EQ(flags, 0x10);
    // Cleared so that the 0x10 left by native 30 is not passed on to the next calls.
    flags = 0;
    EXPECT_EQ(GetCobolType(14, 9, &flags), 0x72);
    EXPECT_EQ(GetCobolType(1, 0, &flags), 255);
    EXPECT_EQ(GetCobolType(77, 0, &flags), 255);
    // Stored in a signed byte, 255 becomes -1, the value the decoding rows use for "no code".
    EXPECT_EQ(static_cast<signed char>(GetCobolType(40, 0, &flags)), -1);
}

TEST(DataSourceCodes, CobolTypeDecodesBackToNativeTypeAndSubtype) {
    // With code -1 the SQL type and data format decide: DECIMAL becomes 15, 26 or 28 in formats 1,
    // 2 and 3. CHAR stays native 1 even with 0x84, yet the subtype still comes from the byte.
    const struct {
        int sqltype;
        // Layout 2 has codes of its own: 17 there is native 14 with subtype 6.
        int version;
        int dataformat;
        int cobol;
        int flags;
        int native;
        int subtype;
    } cases[] = {
        {DBC_SQL_DECIMAL, 3, 1, 0x84, 0x10, 30, 1},  // Informix decimal with a YYYYMMDD date
        {DBC_SQL_DECIMAL, 3, 1, 0x84, 0, 11, 1},
        {DBC_SQL_CHAR, 3, 1, 0x84, 0, 1, 1},
        {DBC_SQL_BIT, 3, 1, -1, 0, 12, 0},
        {DBC_SQL_VARBINARY, 3, 1, -1, 0, 4, 0},
        {DBC_SQL_NUMERIC, 3, 1, -1, 0, 11, 0},
        {DBC_SQL_DECIMAL, 3, 2, -1, 0, 26, 0},
        {DBC_SQL_DECIMAL, 3, 3, -1, 0, 28, 0},
        {DBC_SQL_DECIMAL, 3, 1, -1, 0, 15, 0},
        {DBC_SQL_SMALLINT, 3, 1, -1, 0, 20, 0},
        {DBC_SQL_REAL, 3, 1, -1, 0, 21, 0},
        {DBC_SQL_TYPE_TIMESTAMP, 3, 1, -1, 0, 42, 0},
        {DBC_SQL_DECIMAL, 2, 1, 17, 0, 14, 6},  // layout 2: DDMMYY display
        {DBC_SQL_DECIMAL, 2, 1, 19, 0, 10, 1},
        {DBC_SQL_DECIMAL, 3, 2, 7, 0, 26, 0},
        {DBC_SQL_DECIMAL, 3, 3, 8, 0, 29, 0},
        {DBC_SQL_DECIMAL, 3, 1, 0x72, 0, 14, 9},
        {DBC_SQL_DECIMAL, 3, 1, 0xF5, 0, 13, 8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetNativeType(c.sqltype, c.version, c.dataformat, c.cobol, c.flags), c.native)
            << c.cobol << " in " << c.version << "/" << c.dataformat;
        // Code -1 has all bits set and must be caught before the nibbles are split: 0xF5 gives
        // subtype 8, but -1 gives 0.
        EXPECT_EQ(GetSubType(c.version, c.cobol), c.subtype) << c.cobol;
    }
    // The signed byte of the catalog gives the same answers.
    EXPECT_EQ(GetNativeType(DBC_SQL_DECIMAL, 3, 1, static_cast<signed char>(0x84), 0x10), 30);
    // As a signed char 0x84 is -124, so only the low eight bits may count.
    EXPECT_EQ(GetSubType(3, static_cast<signed char>(0x84)), 1);
}

}  // namespace
