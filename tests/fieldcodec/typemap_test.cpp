// The built-in type mapping and the field type facts beside it: the SQL type
// codes against ODBC's, each row's defaults for the file handler, RM and the
// configuration programs, the names of the mapping's entries in their order,
// the names of the field types, and the bytes of a binary field by digits.
#include "lib/cobol/typemap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "lib/cobol/fieldtypes.h"
#include "lib/odbc/odbcapi.h"

namespace {

using namespace ks::cobol;

// The named codes are ODBC's own.
static_assert(kSqlChar == SQL_CHAR && kSqlNumeric == SQL_NUMERIC && kSqlDecimal == SQL_DECIMAL);
static_assert(kSqlInteger == SQL_INTEGER && kSqlSmallint == SQL_SMALLINT && kSqlFloat == SQL_FLOAT);
static_assert(kSqlReal == SQL_REAL && kSqlDouble == SQL_DOUBLE && kSqlDate == SQL_DATE);
static_assert(kSqlTime == SQL_TIME && kSqlTimestamp == SQL_TIMESTAMP && kSqlVarchar == SQL_VARCHAR);
// Dates and times have two codes each in ODBC, such as 9 and 91 for a date; both must lead to the
// same row of the mapping.
static_assert(kSqlTypeDate == SQL_TYPE_DATE && kSqlTypeTime == SQL_TYPE_TIME &&
              kSqlTypeTimestamp == SQL_TYPE_TIMESTAMP);
static_assert(kSqlLongvarchar == SQL_LONGVARCHAR && kSqlBinary == SQL_BINARY &&
              kSqlVarbinary == SQL_VARBINARY && kSqlLongvarbinary == SQL_LONGVARBINARY);
static_assert(kSqlBigint == SQL_BIGINT && kSqlTinyint == SQL_TINYINT && kSqlBit == SQL_BIT);
static_assert(kSqlWchar == SQL_WCHAR && kSqlWvarchar == SQL_WVARCHAR &&
              kSqlWlongvarchar == SQL_WLONGVARCHAR && kSqlGuid == SQL_GUID);

// Usable where a constant is needed.
static_assert(BinaryBytes(18, true) == 8 && BinaryBytes(9, false) == 4);
// The 20 rows give a name and a _NULL entry each, which makes 40; the two long columns add a
// _LENGTH each, which makes 42. The flag adds the _FORMAT entries of DATE, TIME and TIMESTAMP,
// which makes 45.
static_assert(MappingEntryCount(false) == 42 && MappingEntryCount(true) == 45);

// What the three readers had as their own tables before the one table.
struct PinnedRow {
    const char* name;
    // A type with a single code has it in both places, as BIGINT has -5 twice.
    std::int16_t first, second;
    std::int32_t handler, rm, tools, null_mapping;
    bool long_column;
    // 0 means that the type has no format, and then no _FORMAT entry is expected for it.
    std::int32_t format;
};
// The values are written out here rather than taken from the library, so that a changed default
// fails the test. The rows must stay in the order of kSqlTypeMappings, which is alphabetical,
// because the two are compared index by index.
constexpr PinnedRow kPinnedRows[] = {
    {"BIGINT", -5, -5, 9, 8, 9, 3, false, 0},
    {"BINARY", -2, -2, 1, 1, 1, 2, false, 0},
    {"BIT", -7, -7, 9, 8, 21, 3, false, 0},
    {"CHAR", 1, -8, 1, 1, 1, 1, false, 0},
    {"DATE", 9, 91, 100, 100, 100, 2, false, 1},
    {"DECIMAL", 3, 3, 12, 12, 12, 3, false, 0},
    {"DOUBLE", 8, 8, 6, 6, 6, 3, false, 0},
    {"FLOAT", 6, 6, 6, 6, 6, 3, false, 0},
    {"GUID", -11, -11, 103, 103, 103, 2, false, 0},
    {"INTEGER", 4, 4, 9, 8, 9, 3, false, 0},
    {"LONGVARBINARY", -4, -4, 1, 1, 1, 2, true, 0},
    {"LONGVARCHAR", -1, -10, 1, 1, 1, 1, true, 0},
    {"NUMERIC", 2, 2, 12, 12, 12, 3, false, 0},
    {"REAL", 7, 7, 5, 5, 5, 3, false, 0},
    {"SMALLINT", 5, 5, 9, 8, 9, 3, false, 0},
    {"TIME", 10, 92, 101, 101, 101, 2, false, 9},
    {"TIMESTAMP", 11, 93, 102, 102, 102, 2, false, 1},
    {"TINYINT", -6, -6, 9, 8, 9, 3, false, 0},
    {"VARBINARY", -3, -3, 1, 1, 1, 2, false, 0},
    {"VARCHAR", 12, -9, 1, 1, 1, 1, false, 0},
};

TEST(SqlTypeMappings, RowsHoldTheDefaultsEachReaderHad) {
    // The loop indexes kPinnedRows by the other table's size, so unequal sizes have to end the
    // test here.
    ASSERT_EQ(std::size(kPinnedRows), kSqlTypeMappings.size());
    for (std::size_t i = 0; i < kSqlTypeMappings.size(); ++i) {
        const SqlTypeMapping& row = kSqlTypeMappings[i];
        const PinnedRow& pinned = kPinnedRows[i];
        SCOPED_TRACE(pinned.name);
        EXPECT_EQ(row.name, pinned.name);
        EXPECT_EQ(row.sql_types[0], pinned.first);
        EXPECT_EQ(row.sql_types[1], pinned.second);
        EXPECT_EQ(row.handler_type, pinned.handler);
        EXPECT_EQ(row.rm_type, pinned.rm);
        EXPECT_EQ(row.tools_type, pinned.tools);
        EXPECT_EQ(row.null_mapping, pinned.null_mapping);
        EXPECT_EQ(row.long_column, pinned.long_column);
        EXPECT_EQ(row.format, pinned.format);
        // A default must also be a code that the field type table knows, not merely the pinned
        // number.
        for (std::int32_t type : {row.handler_type, row.rm_type, row.tools_type}) {
            EXPECT_TRUE(IsFieldType(type)) << type;
        }
    }
}

TEST(SqlTypeMappings, EachCodeFindsOneRow) {
    std::set<std::int16_t> seen;
    for (const SqlTypeMapping& row : kSqlTypeMappings) {
        for (std::int16_t code : row.sql_types) {
            // The address is compared, so the lookup has to return the table's own row and not an
            // equal one.
            EXPECT_EQ(SqlTypeMappingOf(code), &row) << code;
        }
        // The set folds a code that a row holds twice, such as BIGINT's -5, into one. An insert
        // that fails below therefore means that two different rows share the code.
        const std::set<std::int16_t> codes(row.sql_types.begin(), row.sql_types.end());
        for (std::int16_t code : codes) {
            EXPECT_TRUE(seen.insert(code).second) << code << " stands in two rows";
        }
    }
    // Codes no row has: neighbours of the known ones, such as 94 after 93 and -12 after -11, the
    // ends of the 16-bit range, and 101, which is a field type here but not an SQL type.
    for (std::int16_t other :
         {std::int16_t{0}, std::int16_t{-12}, std::int16_t{-95}, std::int16_t{94},
          std::int16_t{101}, std::int16_t{32767}, std::int16_t{-32768}}) {
        EXPECT_EQ(SqlTypeMappingOf(other), nullptr) << other;
    }
}

TEST(SqlTypeMappings, EntriesInTheirOrder) {
    // The order is built from the pinned rows: the name itself, then _LENGTH, _NULL and _FORMAT,
    // the first and last of these only where the row has them. LONGVARCHAR thus gives
    // SQL_LONGVARCHAR, SQL_LONGVARCHAR_LENGTH and SQL_LONGVARCHAR_NULL.
    std::vector<std::string> expected;
    for (const PinnedRow& pinned : kPinnedRows) {
        const std::string name = std::string("SQL_") + pinned.name;
        expected.push_back(name);
        if (pinned.long_column) {
            expected.push_back(name + "_LENGTH");
        }
        expected.push_back(name + "_NULL");
        if (pinned.format != 0) {
            expected.push_back(name + "_FORMAT");
        }
    }
    std::vector<std::string> names;
    for (const MappingEntry& entry : MappingEntries()) {
        names.emplace_back(entry.name);
        EXPECT_EQ(EntryName(*entry.row, entry.kind), entry.name);
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(names.size(), MappingEntryCount(true));

    // Looked up by code 91, the row still names its entries after SQL_DATE. A kind of entry that
    // the row does not have gives an empty name.
    const SqlTypeMapping& date = *SqlTypeMappingOf(kSqlTypeDate);
    EXPECT_EQ(EntryName(date, MappingEntryKind::kFormat), "SQL_DATE_FORMAT");
    EXPECT_EQ(EntryName(date, MappingEntryKind::kLength), "");
    // The wide code shares the row of LONGVARCHAR, so its entries carry that name.
    const SqlTypeMapping& text = *SqlTypeMappingOf(kSqlWlongvarchar);
    EXPECT_EQ(EntryName(text, MappingEntryKind::kLength), "SQL_LONGVARCHAR_LENGTH");
    EXPECT_EQ(EntryName(text, MappingEntryKind::kNull), "SQL_LONGVARCHAR_NULL");
    EXPECT_EQ(EntryName(text, MappingEntryKind::kFormat), "");
}

TEST(FieldTypeNames, EveryCodeOnceInOrderAndNoOther) {
    // Starting from 0 and asking for a strictly greater code each time shows that the codes are
    // positive, ascending and without duplicates.
    std::int32_t previous = 0;
    for (const FieldTypeName& type : FieldTypeNames()) {
        EXPECT_GT(type.code, previous);
        EXPECT_FALSE(type.text.empty());
        EXPECT_EQ(FieldTypeText(type.code), type.text);
        previous = type.code;
    }
    // 24 codes from 1 to 24, four from 100 to 103, and 200.
    EXPECT_EQ(FieldTypeNames().size(), 29u);
    for (std::int64_t code = -300; code <= 300; ++code) {
        const bool is_code =
            (code >= 1 && code <= 24) || (code >= 100 && code <= 103) || code == 200;
        EXPECT_EQ(IsFieldType(code), is_code) << code;
    }
    // 0x100000001 would become 1, a valid code, if it were cut to 32 bits; the check has to look
    // at the whole 64-bit number.
    for (std::int64_t edge :
         {std::numeric_limits<std::int64_t>::min(),
          std::int64_t{std::numeric_limits<std::int32_t>::max()}, std::int64_t{0x100000001},
          std::numeric_limits<std::int64_t>::max()}) {
        EXPECT_FALSE(IsFieldType(edge)) << edge;
    }
    EXPECT_EQ(FieldTypeText(kComp5), "COMP-5 (unsigned)");
    EXPECT_EQ(FieldTypeText(kBtrieveDate), "Btrieve DATE Structure");
    EXPECT_EQ(FieldTypeText(25), "");
}

TEST(BinaryFields, TypesSignedAndUnsigned) {
    const std::set<std::int32_t> is_signed = {2, 3, 8, 9, 11};
    const std::set<std::int32_t> is_unsigned = {17, 18, 20, 21, 22};
    for (std::int32_t code = -1; code <= 300; ++code) {
        EXPECT_EQ(IsSignedBinaryFieldType(code), is_signed.count(code) == 1) << code;
        EXPECT_EQ(IsUnsignedBinaryFieldType(code), is_unsigned.count(code) == 1) << code;
        // The sum is 1 for a code in exactly one of the sets, so this also holds the two lists
        // above to having no code in common.
        EXPECT_EQ(IsBinaryFieldType(code), is_signed.count(code) + is_unsigned.count(code) == 1)
            << code;
    }
}

// Whether `value` (and its negative when signed) fits a binary field of `bytes`.
bool FitsIn(std::uint64_t value, int bytes, bool is_signed) {
    // The sign takes one bit. The negative needs no check of its own, since two's complement
    // reaches one further below zero than above.
    const int bits = 8 * bytes - (is_signed ? 1 : 0);
    // With no bytes the count is 0 or -1, and a shift by a negative count is undefined.
    if (bits <= 0) {
        return value == 0;
    }
    // A shift by 64 is undefined too, so that width is answered before the shift is made.
    return bits >= 64 || value < (std::uint64_t{1} << bits);
}

TEST(BinaryFields, BytesAreTheFewestThatHoldEveryValue) {
    // Indexed by the number of digits. The lists differ at 7 and 12 digits: 9999999 is below 2^24
    // but not below 2^23, so it takes three bytes unsigned and four signed.
    const int unsigned_bytes[] = {0, 1, 1, 2, 2, 3, 3, 3, 4, 4, 5, 5, 5, 6, 6, 7, 7, 8, 8};
    const int signed_bytes[] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 4, 5, 5, 6, 6, 6, 7, 7, 8, 8};
    for (int digits = 0; digits <= 18; ++digits) {
        EXPECT_EQ(BinaryBytes(digits, false), unsigned_bytes[digits]) << digits;
        EXPECT_EQ(BinaryBytes(digits, true), signed_bytes[digits]) << digits;
    }
    // Against the largest value of the picture: it fits the bytes given and
    // not one byte fewer.
    std::uint64_t largest = 0;
    for (int digits = 1; digits <= 18; ++digits) {
        // Gives 9, 99, 999 and so on; eighteen nines still fit the 64-bit variable.
        largest = largest * 10 + 9;
        for (bool is_signed : {false, true}) {
            const int bytes = BinaryBytes(digits, is_signed);
            EXPECT_TRUE(FitsIn(largest, bytes, is_signed)) << digits;
            // For one digit this asks about zero bytes, the case FitsIn answers first.
            EXPECT_FALSE(FitsIn(largest, bytes - 1, is_signed)) << digits;
        }
    }
    // No digits and digits past what eight bytes hold.
    for (std::int64_t digits : {std::numeric_limits<std::int64_t>::min(), std::int64_t{-1}}) {
        EXPECT_EQ(BinaryBytes(digits, true), 0);
        EXPECT_EQ(BinaryBytes(digits, false), 0);
    }
    // The answer stays at 8 however many digits are asked for, and at 0 for the negative counts
    // above.
    for (std::int64_t digits :
         {std::int64_t{19}, std::int64_t{65535}, std::numeric_limits<std::int64_t>::max()}) {
        EXPECT_EQ(BinaryBytes(digits, true), 8);
        EXPECT_EQ(BinaryBytes(digits, false), 8);
    }
}

}  // namespace
