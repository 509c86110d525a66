// The type mapping: built-in defaults per handler kind, overridden by the
// kind's registry key and the [Type Mappings] section of "sqlrecio.ini";
// the phrases that section accepts; the lookups of a catalog column.
#include "runtime/filehandler/settings/typemap.h"
#include "runtime/filehandler/fcd/processenv.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/odbc/odbcapi.h"
#include "runtime/filehandler/settings/environment.h"
#include "tests/filehandler/fh_fixture.h"

namespace {

using namespace ks::fh;
namespace reg = ks::reg;

// The other key used in these tests differs only in its last segment, RM. Values set under one
// kind's key must not show up in another kind's map.
constexpr std::string_view kMicroFocusKey =
    "SOFTWARE\\KESTRUM\\Tallowmere\\FileHandler\\MicroFocus";

// Each test writes its registry values and profile lines first and calls Load afterwards, because
// a map holds what the settings gave when it was loaded.
class TypeMapTest : public ks::test::FileHandlerTest {
  protected:
    // Starts from a fresh map each time, so nothing from an earlier load can hide an entry
    // LoadTypeMap left alone.
    FHTYPEMAP Load(int kind) {
        FHTYPEMAP map;
        LoadTypeMap(kind, map);
        return map;
    }
    // A failed ASSERT_TRUE leaves only this helper, not the calling test, which goes on and then
    // shows wrong mappings as well.
    void Registry(std::string_view key, const reg::Value& value) {
        ASSERT_TRUE(registry().SetValue(reg::Hive::kLocalMachine, key, value).ok());
    }
};

// A name's position is also its index in FHTYPEMAP::entries, so order matters. Ten types with a
// plain and a _NULL name fill 0 to 19, which puts SQL_LONGVARBINARY at 20. The two long types have
// a _LENGTH name in between, so later types no longer start at twice their rank.
TEST_F(TypeMapTest, NamesInTheirOrder) {
    const auto& names = TypeMapNames();
    EXPECT_EQ(names.front(), "SQL_BIGINT");
    EXPECT_EQ(names[1], "SQL_BIGINT_NULL");
    EXPECT_EQ(names[20], "SQL_LONGVARBINARY");
    EXPECT_EQ(names[21], "SQL_LONGVARBINARY_LENGTH");
    EXPECT_EQ(names[22], "SQL_LONGVARBINARY_NULL");
    EXPECT_EQ(names[24], "SQL_LONGVARCHAR_LENGTH");
    EXPECT_EQ(names.back(), "SQL_VARCHAR_NULL");
}

TEST_F(TypeMapTest, EveryEntryReadIntoItsPlace) {
    // Spelled out in full instead of taken from TypeMapNames(), so that a name added, dropped or
    // moved there fails here.
    const char* const expected[] = {
        "SQL_BIGINT",
        "SQL_BIGINT_NULL",
        "SQL_BINARY",
        "SQL_BINARY_NULL",
        "SQL_BIT",
        "SQL_BIT_NULL",
        "SQL_CHAR",
        "SQL_CHAR_NULL",
        "SQL_DATE",
        "SQL_DATE_NULL",
        "SQL_DECIMAL",
        "SQL_DECIMAL_NULL",
        "SQL_DOUBLE",
        "SQL_DOUBLE_NULL",
        "SQL_FLOAT",
        "SQL_FLOAT_NULL",
        "SQL_GUID",
        "SQL_GUID_NULL",
        "SQL_INTEGER",
        "SQL_INTEGER_NULL",
        "SQL_LONGVARBINARY",
        "SQL_LONGVARBINARY_LENGTH",
        "SQL_LONGVARBINARY_NULL",
        "SQL_LONGVARCHAR",
        "SQL_LONGVARCHAR_LENGTH",
        "SQL_LONGVARCHAR_NULL",
        "SQL_NUMERIC",
        "SQL_NUMERIC_NULL",
        "SQL_REAL",
        "SQL_REAL_NULL",
        "SQL_SMALLINT",
        "SQL_SMALLINT_NULL",
        "SQL_TIME",
        "SQL_TIME_NULL",
        "SQL_TIMESTAMP",
        "SQL_TIMESTAMP_NULL",
        "SQL_TINYINT",
        "SQL_TINYINT_NULL",
        "SQL_VARBINARY",
        "SQL_VARBINARY_NULL",
        "SQL_VARCHAR",
        "SQL_VARCHAR_NULL",
    };
    const auto& names = TypeMapNames();
    // Must stop the test on a mismatch, since the loop below indexes expected by the size of
    // names.
    ASSERT_EQ(names.size(), std::size(expected));
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[i], expected[i]) << i;
        // Every entry gets its own number, 500 to 541, so a value read into a neighbour's place
        // can't pass unnoticed.
        Registry(kMicroFocusKey,
                 reg::Value::Dword(expected[i], static_cast<std::uint32_t>(500 + i)));
    }
    // A format value is none of the handler's entries.
    Registry(kMicroFocusKey, reg::Value::Dword("SQL_DATE_FORMAT", 7));
    const FHTYPEMAP map = Load(kHandlerKindMicroFocus);
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(map.entries[i], static_cast<std::int32_t>(500 + i)) << expected[i];
    }
    // A lookup returns the type entry and its _NULL entry together. SQL_WCHAR shares the SQL_CHAR
    // entries at 6 and 7, giving 506 and 507; SQL_TYPE_TIME shares those of SQL_TIME at 32 and 33.
    EXPECT_EQ(MapColumnType(map, SQL_WCHAR), (ColumnMapping{506, 507}));
    EXPECT_EQ(MapColumnType(map, SQL_TYPE_TIME), (ColumnMapping{532, 533}));
    // The lengths sit between type and null entry: 500 + 21 here, 500 + 24 for the character type.
    EXPECT_EQ(LongVarbinaryLength(map), 521);
    EXPECT_EQ(LongVarcharLength(map), 524);
}

TEST_F(TypeMapTest, DefaultsOfEachKind) {
    struct Case {
        std::int16_t sql_type;
        ColumnMapping kind1, kind2, kind5;
    };
    // Each pair is the field type code, then the null code. Kind 2 differs from kind 1 only in the
    // integer and bit types, 8 (COMP-4 SIGNED) in place of 9 (COMP-5 SIGNED). Kind 5 keeps the
    // types of kind 1 but has null code 4 throughout. SQL_INTERVAL_DAY has no entry of its own and
    // gives {1, 1} for every kind, even kind 5.
    const Case cases[] = {
        {SQL_BIGINT, {9, 3}, {8, 3}, {9, 4}},
        {SQL_BINARY, {1, 2}, {1, 2}, {1, 4}},
        {SQL_BIT, {9, 3}, {8, 3}, {9, 4}},
        {SQL_CHAR, {1, 1}, {1, 1}, {1, 4}},
        {SQL_WCHAR, {1, 1}, {1, 1}, {1, 4}},
        {SQL_TYPE_DATE, {100, 2}, {100, 2}, {100, 4}},
        {SQL_DATE, {100, 2}, {100, 2}, {100, 4}},
        {SQL_DECIMAL, {12, 3}, {12, 3}, {12, 4}},
        {SQL_DOUBLE, {6, 3}, {6, 3}, {6, 4}},
        {SQL_FLOAT, {6, 3}, {6, 3}, {6, 4}},
        {SQL_GUID, {103, 2}, {103, 2}, {103, 4}},
        {SQL_INTEGER, {9, 3}, {8, 3}, {9, 4}},
        {SQL_LONGVARBINARY, {1, 2}, {1, 2}, {1, 4}},
        {SQL_WLONGVARCHAR, {1, 1}, {1, 1}, {1, 4}},
        {SQL_NUMERIC, {12, 3}, {12, 3}, {12, 4}},
        {SQL_REAL, {5, 3}, {5, 3}, {5, 4}},
        {SQL_SMALLINT, {9, 3}, {8, 3}, {9, 4}},
        {SQL_TIME, {101, 2}, {101, 2}, {101, 4}},
        {SQL_TYPE_TIMESTAMP, {102, 2}, {102, 2}, {102, 4}},
        {SQL_TINYINT, {9, 3}, {8, 3}, {9, 4}},
        {SQL_VARBINARY, {1, 2}, {1, 2}, {1, 4}},
        {SQL_WVARCHAR, {1, 1}, {1, 1}, {1, 4}},
        {SQL_INTERVAL_DAY, {1, 1}, {1, 1}, {1, 1}},
    };
    // Index is kind minus one; kinds 3 and 4 are checked against the values of kind 1.
    FHTYPEMAP kinds[] = {Load(1), Load(2), Load(3), Load(4), Load(5)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql_type);
        EXPECT_EQ(MapColumnType(kinds[0], c.sql_type), c.kind1);
        EXPECT_EQ(MapColumnType(kinds[1], c.sql_type), c.kind2);
        EXPECT_EQ(MapColumnType(kinds[2], c.sql_type), c.kind1);
        EXPECT_EQ(MapColumnType(kinds[3], c.sql_type), c.kind1);
        EXPECT_EQ(MapColumnType(kinds[4], c.sql_type), c.kind5);
    }
    for (const FHTYPEMAP& map : kinds) {
        EXPECT_EQ(LongVarcharLength(map), 1024);
        EXPECT_EQ(LongVarbinaryLength(map), 1024);
    }
    // Kinds outside 1 to 5 get no defaults: the map stays as constructed.
    EXPECT_EQ(Load(0), FHTYPEMAP{});
    EXPECT_EQ(Load(6), FHTYPEMAP{});
}

// Type and null code are overridden separately: SQL_INTEGER takes 21 from the registry and keeps
// its default null code 3. SQL_BIGINT is set in both places to show the order, 23 from the
// registry and then 7 from the profile.
TEST_F(TypeMapTest, RegistryThenProfileOverride) {
    Registry(kMicroFocusKey, reg::Value::Dword("SQL_INTEGER", 21));
    Registry(kMicroFocusKey, reg::Value::String("SQL_SMALLINT", "23"));
    Registry(kMicroFocusKey, reg::Value::Dword("SQL_LONGVARCHAR_LENGTH", 4000));
    Registry(kMicroFocusKey, reg::Value::Dword("SQL_BIGINT", 23));
    Registry("SOFTWARE\\KESTRUM\\Tallowmere\\FileHandler\\RM", reg::Value::Dword("SQL_REAL", 6));
    // Values go through the phrase parsing: "2048 bytes" counts as 2048 by its leading digits. The
    // empty SQL_CHAR_NULL and the bare "odbc", which names no type, leave the earlier values 1 and
    // 100 in place.
    Write("sqlrecio.ini",
          "[Type Mappings]\nSQL_BIGINT=comp-3 signed\nSQL_BIGINT_NULL=zeroes\n"
          "SQL_LONGVARBINARY_LENGTH=2048 bytes\nSQL_CHAR_NULL=\nSQL_DATE=odbc\n");
    FHTYPEMAP map = Load(kHandlerKindMicroFocus);
    EXPECT_EQ(MapColumnType(map, SQL_INTEGER), (ColumnMapping{21, 3}));
    EXPECT_EQ(MapColumnType(map, SQL_SMALLINT), (ColumnMapping{9, 3}));  // string type ignored
    EXPECT_EQ(MapColumnType(map, SQL_BIGINT), (ColumnMapping{7, 3}));    // profile wins
    EXPECT_EQ(MapColumnType(map, SQL_CHAR), (ColumnMapping{1, 1}));      // empty value
    EXPECT_EQ(MapColumnType(map, SQL_TYPE_DATE), (ColumnMapping{100, 2}));
    EXPECT_EQ(MapColumnType(map, SQL_REAL), (ColumnMapping{5, 3}));  // another kind's key
    EXPECT_EQ(LongVarcharLength(map), 4000);
    EXPECT_EQ(LongVarbinaryLength(map), 2048);
    // Kind 5 has no key: neither registry nor profile.
    EXPECT_EQ(MapColumnType(Load(kHandlerKindDefaults), SQL_BIGINT), (ColumnMapping{9, 4}));
    // The same SQL_REAL value that left the other map at 5 takes effect here, under its own kind's
    // key.
    EXPECT_EQ(MapColumnType(Load(kHandlerKindRm), SQL_REAL), (ColumnMapping{6, 3}));
}

// The profile is read even if the kind's key holds nothing. For a length, "none" is a value,
// replacing the default 1024 by 0, unlike an unknown type phrase, which keeps the default.
TEST_F(TypeMapTest, ProfileWithoutRegistryKey) {
    Write("sqlrecio.ini", "[Type Mappings]\nSQL_LONGVARCHAR_LENGTH=none\n");
    EXPECT_EQ(LongVarcharLength(Load(kHandlerKindAcu)), 0);
}

// The registry value has to be set before GetEnvironment, as the environment's map is loaded for
// the kind passed there. The environment is freed under the same number, 4711, that obtained it.
TEST_F(TypeMapTest, EnvironmentCarriesTheMapOfItsKind) {
    Registry(kMicroFocusKey, reg::Value::Dword("SQL_INTEGER", 23));
    FHENV* env = GetEnvironment(4711, nullptr, kHandlerKindMicroFocus);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(MapColumnType(env->type_map, SQL_INTEGER), (ColumnMapping{23, 3}));
    FreeEnvironment(4711);
}

TEST(TypePhrase, Words) {
    // The second argument of TypePhrase comes back when nothing matches, so -1 marks a refused
    // phrase. Case is ignored and a run of blanks or tabs counts as one separator, but a leading
    // blank is refused. Leading digits are taken as the code itself, whatever follows: "250
    // anything" gives 250. Signed and unsigned forms have separate codes, COMP-5 being 9 or 21.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"ALPHANUMERIC", 1},
        {"BINARY SIGNED", 2},
        {"BINARY", 17},
        {"COMP SIGNED", 3},
        {"COMP", 18},
        {"COMP-0", 4},
        {"COMP-1", 5},
        {"COMP-2", 6},
        {"COMP-3 SIGNED", 7},
        {"COMP-3", 19},
        {"COMP-4 SIGNED", 8},
        {"COMP-4", 20},
        {"COMP-5 SIGNED", 9},
        {"COMP-5", 21},
        {"comp-5 signed", 9},
        {"COMP-6", 10},
        {"COMP-X SIGNED", 11},
        {"COMP-X", 22},
        {"DISPLAY SIGNED", 12},
        {"DISPLAY SIGN", 12},
        {"DISPLAY SIGN TRAILING", 12},
        {"DISPLAY SIGN LEADING", 13},
        {"DISPLAY  SIGN\tTRAILING SEPARATE", 14},
        {"DISPLAY SIGN LEADING SEPARATE", 15},
        {"DISPLAY", 23},
        {"DISPLAY UNSIGNED", 23},
        {"PACKED-DECIMAL SIGNED", 16},
        {"PACKED-DECIMAL", 24},
        {"ODBC DATE", 100},
        {"ODBC TIME", 101},
        {"ODBC TIMESTAMP", 102},
        {"ODBC GUID", 103},
        {"ODBC", -1},
        {"BTRIEVE DATE", 200},
        {"BTRIEVE TIME", -1},
        {"7", 7},
        {"250 anything", 250},
        {"NUMBER", -1},
        {" COMP-5", -1},
        {"", -1},
    };
    for (const auto& [phrase, code] : cases) {
        EXPECT_EQ(TypePhrase(phrase, -1), code) << phrase;
    }
}

TEST(NullPhrase, Words) {
    // Singular and plural give the same code. A word must match to its end, so "ZERO " with a
    // trailing blank falls back to -1, while text after a number is ignored.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"SPACE", 1},  {"spaces", 1}, {"LOW-VALUE", 2}, {"LOW-VALUES", 2},
        {"ZERO", 3},   {"ZEROS", 3},  {"ZEROES", 3},    {"4", 4},
        {"9 more", 9}, {"NULL", -1},  {"ZERO ", -1},
    };
    for (const auto& [phrase, code] : cases) {
        EXPECT_EQ(NullPhrase(phrase, -1), code) << phrase;
    }
}

TEST(FieldLength, FromDigitsByCode) {
    struct Case {
        std::int32_t type;
        int digits;
        int display;
        std::optional<int> length;
    };
    // Binary fields take the fewest bytes that hold the digits: 7 unsigned digits reach 9,999,999,
    // below 2^24, hence 3 bytes; 10 signed digits need 5. COMP-3 adds a half byte for the sign,
    // digits / 2 + 1, so 4 and 5 digits both give 3; COMP-6 has none and rounds up, 5 giving 3.
    // Alphanumeric uses the display size, a separate sign adds one byte to DISPLAY, and date types
    // have fixed lengths. Code 99 has no length.
    const Case cases[] = {
        {kAlphanumeric, 10, 12, 12}, {kComp5Signed, 4, 6, 2},
        {kComp5Signed, 9, 11, 4},    {kComp5Signed, 10, 11, 5},
        {kComp5Signed, 18, 20, 8},   {kComp5, 7, 8, 3},
        {kComp5, 12, 8, 5},          {kComp0, 5, 6, 2},
        {kComp0, 6, 6, 6},           {kComp1, 13, 14, 4},
        {kComp2, 18, 24, 8},         {kComp3Signed, 4, 5, 3},
        {kComp3Signed, 5, 5, 3},     {kComp3, 18, 20, 10},
        {kComp6, 4, 5, 2},           {kComp6, 5, 5, 3},
        {kDisplay, 5, 6, 5},         {kDisplayTrailingSeparate, 5, 6, 6},
        {kOdbcDate, 8, 10, 6},       {kOdbcTimestamp, 14, 19, 16},
        {kBtrieveDate, 8, 10, 4},    {99, 5, 5, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FieldLengthOfDigits(c.type, c.digits, c.display), c.length)
            << c.type << " " << c.digits;
    }
}

// Sizes a driver may report past what a field type holds: wide, never cut
// to a narrower integer; binary and COMP-0 fields end at 18 digits.
TEST(FieldLength, WideAndOutOfRangeSizes) {
    struct WideCase {
        std::int32_t type;
        std::int64_t digits;
        std::int64_t display;
        std::optional<std::int64_t> length;
    };
    // Only the binary and COMP-0 types are capped: COMP-5 with 40 digits stays at 8 bytes and
    // COMP-0 with 25 at 18, while packed goes on to 40 / 2 + 1 = 21. Zero or negative digits give
    // length 0, which differs from nullopt, the answer for a code that is no field type. The value
    // 2^40 would be lost in a 32-bit integer.
    const WideCase cases[] = {
        {kAlphanumeric, 0, 70000, 70000},
        {kAlphanumeric, 0, std::int64_t{1} << 40, std::int64_t{1} << 40},
        {kComp0, 25, 25, 18},
        {kComp0, -1, 0, 0},
        {kComp0, 0, 0, 0},
        {kComp5Signed, 40, 40, 8},
        {kComp5, -3, 0, 0},
        {kCompX, 19, 19, 8},
        {kPacked, 40, 40, 21},
        {kDisplay, 100000, 100000, 100000},
        {kDisplayLeadingSeparate, 99999, 99999, 100000},
        {kComp6, 7, 7, 4},
        {0, 5, 5, std::nullopt},
        {300, 5, 5, std::nullopt},
    };
    for (const WideCase& c : cases) {
        EXPECT_EQ(FieldLengthOfDigits(c.type, c.digits, c.display), c.length)
            << c.type << " " << c.digits;
    }
}

// Numeric and wide character columns are both fetched as narrow text. SQL_TINYINT shares the short
// type of SQL_SMALLINT, SQL_FLOAT is a double, and the older SQL_DATE and SQL_TIMESTAMP codes lead
// to the newer C types. The result 0 means no C type for that SQL type.
TEST(CType, OfSqlType) {
    EXPECT_EQ(CTypeOfSqlType(SQL_NUMERIC), SQL_C_CHAR);
    EXPECT_EQ(CTypeOfSqlType(SQL_WLONGVARCHAR), SQL_C_CHAR);
    EXPECT_EQ(CTypeOfSqlType(SQL_SMALLINT), SQL_C_SSHORT);
    EXPECT_EQ(CTypeOfSqlType(SQL_FLOAT), SQL_C_DOUBLE);
    EXPECT_EQ(CTypeOfSqlType(SQL_TINYINT), SQL_C_SSHORT);
    EXPECT_EQ(CTypeOfSqlType(SQL_DATE), SQL_C_TYPE_DATE);
    EXPECT_EQ(CTypeOfSqlType(SQL_TIMESTAMP), SQL_C_TYPE_TIMESTAMP);
    EXPECT_EQ(CTypeOfSqlType(SQL_LONGVARBINARY), SQL_C_BINARY);
    EXPECT_EQ(CTypeOfSqlType(SQL_INTERVAL_DAY), 0);
}

}  // namespace
