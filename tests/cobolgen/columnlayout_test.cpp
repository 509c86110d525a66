// SQL columns mapped to COBOL fields: field type, null mapping, precision,
// scale and length of every SQL type at the edges of its sizes, the
// registry's overrides, data names made unique, and the description lines
// of each kind of field.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "generator/cobol/mapping/columnlayout.h"
#include "generator/cobol/mapping/recordfield.h"
#include "lib/base/registry/registry.h"
#include "lib/base/registry/registry_memory.h"

namespace {

using namespace ks::cobolgen;

// Holds the per-type values these tests override: a type's field code, its null mapping under the
// same name with _NULL, and its _FORMAT. The split year is not here; it is set one level up, under
// FileHandler.
constexpr const char* kMicroFocusKey = "SOFTWARE\\KESTRUM\\Tallowmere\\FileHandler\\MicroFocus";

// Every test gets its own empty in-memory registry, so an override set in one test cannot reach
// another. Within one test the overrides pile up, and later expectations rest on values set
// earlier.
class ColumnLayoutTest : public ::testing::Test {
  protected:
    void SetDword(const char* key, const char* name, std::uint32_t value) {
        registry_->SetValue(ks::reg::Hive::kLocalMachine, key, ks::reg::Value::Dword(name, value));
    }
    // Defaults are loaded anew on each call, so a SetDword made between two calls shows in the
    // second. The context is new too: names and offsets never carry over, and repeated calls with
    // "qty" all give QTY without a suffix.
    ColumnLayout Map(std::int16_t type, std::int32_t size, std::int16_t digits = 0,
                     const std::string& name = "qty") {
        MappingContext context;
        // Two different limits, so that a mix-up of text and binary shows: a LONGVARCHAR of
        // 2147483647 must come out as 4000, a LONGVARBINARY of the same size as 2048.
        context.longvarchar_length = 4000;
        context.longvarbinary_length = 2048;
        SourceColumn column{name, type, size, digits, 1, "T"};
        return MapColumn(LoadTypeDefaults(), column, context);
    }
    std::string Field(const ColumnLayout& column) {
        std::string out;
        WriteRecordField(column, out);
        return out;
    }

    // Must stay declared before installed_, which is built from it: members are initialised in the
    // order of declaration.
    std::shared_ptr<ks::reg::MemoryStore> registry_ = std::make_shared<ks::reg::MemoryStore>();
    ks::reg::ScopedStore installed_{registry_};
};

// Rows are filled by position, so a member moved here silently shifts the meaning of every number
// in the table.
struct TypeCase {
    std::int16_t sql_type;
    std::int32_t size;
    std::int16_t digits;
    // code, null mapping, precision, scale, length
    std::int32_t code, null_mapping, precision, scale, length;
    const char* field;  // the line after the head
};

TEST_F(ColumnLayoutTest, EverySqlTypeAtItsEdges) {
    // Precision follows the picture and not the column size: an INTEGER of size 10 gives 9 digits,
    // a BIGINT of 19 gives 18. For NUMERIC(25,2) the total is cut to 18 and the scale kept,
    // leaving 18 - 2 = 16 places before the V. With size 0 and scale 2 the integer part vanishes
    // from the picture altogether. A GUID's 36 characters become 16 bytes, and the unknown code
    // -150 falls back to text of its own size.
    const TypeCase cases[] = {
        {-7, 1, 0, 21, 3, 1, 0, 1, "PIC 9(1) COMP-5.\n"},                     // BIT
        {-6, 3, 0, 9, 3, 2, 0, 1, "PIC S9(2) COMP-5.\n"},                     // TINYINT
        {5, 5, 0, 9, 3, 4, 0, 2, "PIC S9(4) COMP-5.\n"},                      // SMALLINT
        {4, 10, 0, 9, 3, 9, 0, 4, "PIC S9(9) COMP-5.\n"},                     // INTEGER
        {-5, 19, 0, 9, 3, 18, 0, 8, "PIC S9(18) COMP-5.\n"},                  // BIGINT
        {7, 7, 0, 5, 3, 13, 0, 4, "USAGE COMP-1.\n"},                         // REAL
        {6, 15, 0, 6, 3, 18, 0, 8, "USAGE COMP-2.\n"},                        // FLOAT
        {8, 15, 0, 6, 3, 18, 0, 8, "USAGE COMP-2.\n"},                        // DOUBLE
        {2, 25, 2, 12, 3, 18, 2, 18, "PIC S9(16)V9(2) SIGN TRAILING.\n"},     // NUMERIC cut to 18
        {2, 1, 0, 12, 3, 1, 0, 1, "PIC S9(1) SIGN TRAILING.\n"},
        {3, 18, 18, 12, 3, 18, 18, 18, "PIC S9(0)V9(18) SIGN TRAILING.\n"},   // DECIMAL(18,18)
        {3, 0, 2, 12, 3, 0, 2, 0, "PIC SV9(2) SIGN TRAILING.\n"},
        {1, 1, 0, 1, 1, 1, 0, 1, "PIC X(1).\n"},                              // CHAR
        {12, 32767, 0, 1, 1, 32767, 0, 32767, "PIC X(32767).\n"},             // VARCHAR
        {-1, 2147483647, 0, 1, 1, 4000, 0, 4000, "PIC X(4000).\n"},           // LONGVARCHAR
        {-10, 1073741823, 0, 1, 1, 4000, 0, 4000, "PIC X(4000).\n"},          // WLONGVARCHAR
        {-4, 2147483647, 0, 1, 2, 2048, 0, 2048, "PIC X(2048).\n"},           // LONGVARBINARY
        {-2, 16, 0, 1, 2, 16, 0, 16, "PIC X(16).\n"},                         // BINARY
        {-3, 255, 0, 1, 2, 255, 0, 255, "PIC X(255).\n"},                     // VARBINARY
        {-8, 10, 0, 1, 1, 10, 0, 10, "PIC X(10).\n"},                         // WCHAR
        {-9, 40, 0, 1, 1, 40, 0, 40, "PIC X(40).\n"},                         // WVARCHAR
        {-11, 36, 0, 103, 2, 16, 0, 16, "PIC X(16).\n"},                      // GUID
        {-150, 12, 0, 1, 1, 12, 0, 12, "PIC X(12).\n"},                       // a driver's own type
    };
    for (const TypeCase& c : cases) {
        // EXPECT failures do not stop the loop, so the trace tells which row each one came from.
        SCOPED_TRACE(std::to_string(c.sql_type) + " size " + std::to_string(c.size));
        const ColumnLayout row = Map(c.sql_type, c.size, c.digits);
        EXPECT_EQ(row.cobol_type, c.code);
        EXPECT_EQ(row.null_mapping, c.null_mapping);
        EXPECT_EQ(row.precision, c.precision);
        EXPECT_EQ(row.scale, c.scale);
        EXPECT_EQ(row.length, c.length);
        // No row here is a date or time, so each must report format 0 and a split year of -1, the
        // value for none.
        EXPECT_EQ(row.cobol_format, 0);
        EXPECT_EQ(row.split_year, -1);
        EXPECT_EQ(Field(row), std::string("         05 QTY                      ") + c.field);
    }
}

TEST_F(ColumnLayoutTest, DatesTimesAndTimestampsAsStructuresTextOrDigits) {
    // Codes 91 and 9 both mean a date, 92 and 10 a time, 93 and 11 a timestamp, the newer and
    // older ODBC numbers. Both of each pair must give the same structure.
    EXPECT_EQ(Field(Map(91, 10, 0, "created")),
              "         05 CREATED.\n"
              "           10 CREATED-YEAR           PIC S9(4) COMP-5.\n"
              "           10 CREATED-MONTH          PIC 9(4) COMP-5.\n"
              "           10 CREATED-DAY            PIC 9(4) COMP-5.\n");
    // Three two-byte binary items make 6 bytes, for a date as for a time; the column size of 10 or
    // 8 plays no part.
    EXPECT_EQ(Map(9, 10).length, 6);
    EXPECT_EQ(Map(92, 8).length, 6);
    EXPECT_EQ(Field(Map(93, 26, 6, "stamp")),
              "         05 STAMP.\n"
              "           10 STAMP-YEAR             PIC S9(4) COMP-5.\n"
              "           10 STAMP-MONTH            PIC 9(4) COMP-5.\n"
              "           10 STAMP-DAY              PIC 9(4) COMP-5.\n"
              "           10 STAMP-HOUR             PIC 9(4) COMP-5.\n"
              "           10 STAMP-MINUTE           PIC 9(4) COMP-5.\n"
              "           10 STAMP-SECOND           PIC 9(4) COMP-5.\n"
              "           10 STAMP-FRACTION         PIC 9(9) COMP-5.\n");
    // Six two-byte items and the four-byte fraction: 6 * 2 + 4 = 16.
    EXPECT_EQ(Map(11, 19).length, 16);
    EXPECT_EQ(Field(Map(10, 8, 0, "t")),
              "         05 T.\n"
              "           10 T-HOUR                 PIC 9(4) COMP-5.\n"
              "           10 T-MINUTE               PIC 9(4) COMP-5.\n"
              "           10 T-SECOND               PIC 9(4) COMP-5.\n");

    // As text: the date's ten characters, no format and no split year.
    SetDword(kMicroFocusKey, "SQL_DATE", 1);
    const ColumnLayout text = Map(91, 10);
    EXPECT_EQ(text.precision, 10);
    EXPECT_EQ(text.length, 10);
    EXPECT_EQ(text.cobol_format, 0);
    EXPECT_EQ(text.split_year, -1);
    EXPECT_EQ(Field(text), "         05 QTY                      PIC X(10).\n");

    // In digits of the format, with the split year where the format has
    // two-digit years.
    SetDword("SOFTWARE\\KESTRUM\\Tallowmere\\FileHandler", "TLM_SPLIT_YEAR", 50);
    // Format 2 counts six digits, so its year has two and the split year of 50 applies. The format
    // is only seen once SQL_DATE selects a digit field, as code 23 does next.
    SetDword(kMicroFocusKey, "SQL_DATE_FORMAT", 2);
    SetDword(kMicroFocusKey, "SQL_DATE", 23);
    const ColumnLayout digits = Map(9, 10);
    EXPECT_EQ(digits.precision, 6);
    EXPECT_EQ(digits.length, 6);
    EXPECT_EQ(digits.cobol_format, 2);
    EXPECT_EQ(digits.split_year, 50);
    EXPECT_EQ(Field(digits),
              "         05 QTY-G.\n"
              "           10 QTY                    PIC 9(6).\n");
    // Format 1 has eight digits and a full year, so the split year must come back as -1 although
    // 50 is still in the registry.
    SetDword(kMicroFocusKey, "SQL_DATE_FORMAT", 1);
    EXPECT_EQ(Map(9, 10).split_year, -1);
    EXPECT_EQ(Map(9, 10).precision, 8);
}

TEST_F(ColumnLayoutTest, RegistryValuesOutsideTheirRangesLeaveTheDefaults) {
    // Each value fails in its own way: 50 and 0 are no field codes, 5 is just past the highest
    // null mapping accepted below, and 9 and 8 are no formats. SQL_SMALLINT holds a usable number,
    // 12, but as a string, and only a DWORD counts.
    SetDword(kMicroFocusKey, "SQL_CHAR", 50);
    SetDword(kMicroFocusKey, "SQL_INTEGER", 0);
    SetDword(kMicroFocusKey, "SQL_INTEGER_NULL", 5);
    SetDword(kMicroFocusKey, "SQL_DATE_FORMAT", 9);
    SetDword(kMicroFocusKey, "SQL_TIME_FORMAT", 8);
    registry_->SetValue(ks::reg::Hive::kLocalMachine, kMicroFocusKey,
                        ks::reg::Value::String("SQL_SMALLINT", "12"));
    EXPECT_EQ(Map(1, 5).cobol_type, 1);
    EXPECT_EQ(Map(4, 10).cobol_type, 9);
    EXPECT_EQ(Map(4, 10).null_mapping, 3);
    EXPECT_EQ(Map(5, 5).cobol_type, 9);
    // The two formats are read from the defaults directly, since the integer and character columns
    // mapped above would not show them.
    const TypeDefaults defaults = LoadTypeDefaults();
    EXPECT_EQ(defaults.date_format, 0);
    EXPECT_EQ(defaults.time_format, 0);

    // Valid values take effect, on the next lookup.
    SetDword(kMicroFocusKey, "SQL_SMALLINT", 12);
    SetDword(kMicroFocusKey, "SQL_INTEGER_NULL", 4);
    // Code 12 stores one byte per digit, so the size of 5 gives precision 5 and length 5, where
    // the default binary field has 4 digits in 2 bytes.
    const ColumnLayout smallint = Map(5, 5);
    EXPECT_EQ(smallint.precision, 5);
    EXPECT_EQ(smallint.length, 5);
    EXPECT_EQ(Map(4, 10).null_mapping, 4);
}

TEST_F(ColumnLayoutTest, NullMappingToSpacesWrapsANumericFieldInAGroup) {
    // Mappings 1 and 2 both need the group. The elementary item keeps the name QTY and the group
    // takes the -G suffix.
    SetDword(kMicroFocusKey, "SQL_INTEGER_NULL", 1);
    EXPECT_EQ(Field(Map(4, 10, 0, "qty")),
              "         05 QTY-G.\n"
              "           10 QTY                    PIC S9(9) COMP-5.\n");
    SetDword(kMicroFocusKey, "SQL_INTEGER_NULL", 2);
    // Packed decimal has room for the full size, so the picture has 10 digits where the binary
    // field stops at 9.
    SetDword(kMicroFocusKey, "SQL_INTEGER", 7);
    EXPECT_EQ(Field(Map(4, 10, 0, "qty")),
              "         05 QTY-G.\n"
              "           10 QTY                    PIC S9(10) COMP-3.\n");
}

// Binary codes the handler reads in machine order (11 signed, 22 unsigned)
// are COMP-5 items of the length the picture stores.
TEST_F(ColumnLayoutTest, MachineOrderBinaryCodesAreComp5) {
    struct BinaryCase {
        const char* value;
        std::int16_t sql_type;
        std::int32_t size;
        std::uint32_t code;
        std::int32_t length;
        const char* field;
    };
    // The length is the fewest bytes that hold the digits, not just 2, 4 or 8. Twelve unsigned
    // digits stay below 2^40 and take 5 bytes; seven signed digits reach 9999999, past 2^23, and
    // take 4.
    const BinaryCase cases[] = {
        {"SQL_TINYINT", -6, 3, 11, 1, "PIC S9(2) COMP-5.\n"},
        {"SQL_SMALLINT", 5, 5, 22, 2, "PIC 9(4) COMP-5.\n"},
        {"SQL_INTEGER", 4, 10, 11, 4, "PIC S9(9) COMP-5.\n"},
        {"SQL_BIGINT", -5, 19, 22, 8, "PIC 9(18) COMP-5.\n"},
        {"SQL_DECIMAL", 3, 7, 11, 4, "PIC S9(7) COMP-5.\n"},
        {"SQL_NUMERIC", 2, 12, 22, 5, "PIC 9(12) COMP-5.\n"},
    };
    for (const BinaryCase& c : cases) {
        SCOPED_TRACE(c.value);
        SetDword(kMicroFocusKey, c.value, c.code);
        const ColumnLayout row = Map(c.sql_type, c.size);
        // The registry takes the code unsigned while the layout holds it signed; the cast keeps
        // the comparison free of mixed signs.
        EXPECT_EQ(row.cobol_type, static_cast<std::int32_t>(c.code));
        EXPECT_EQ(row.length, c.length);
        EXPECT_EQ(Field(row), std::string("         05 QTY                      ") + c.field);
    }
}

// The length of every field type code equals what the compiler stores for
// the picture written.
TEST(CobolItemLength, EqualsTheStorageOfThePicture) {
    struct LengthCase {
        std::int32_t code, precision, length;
    };
    // Pairs sit on either side of a step in size. Code 7 packs two digits to a byte plus half a
    // byte for the sign, so 18 digits take 10 bytes; code 8 has no sign, so 4 digits take 2 and 5
    // take 3. Code 3 grows from 4 to 5 bytes at the tenth digit. Code 9 stays at 8 bytes even for
    // a precision of 40.
    const LengthCase cases[] = {
        {1, 0, 0},    {1, 65535, 65535}, {2, 1, 1},   {2, 18, 8},  {3, 9, 4},   {3, 10, 5},
        {4, 5, 2},    {4, 6, 6},         {5, 13, 4},  {6, 18, 8},  {7, 1, 1},   {7, 18, 10},
        {8, 4, 2},    {8, 5, 3},         {9, 9, 4},   {9, 18, 8},  {10, 1, 1},  {10, 18, 9},
        {11, 9, 4},   {12, 18, 18},      {13, 7, 7},  {14, 18, 19}, {15, 1, 2}, {16, 0, 1},
        {17, 7, 3},   {18, 9, 4},        {19, 18, 10}, {20, 2, 1}, {21, 1, 1},  {22, 9, 4},
        {23, 6, 6},   {24, 5, 3},        {100, 8, 6}, {101, 6, 6}, {102, 18, 16}, {103, 16, 16},
        {200, 4, 4},  {9, 40, 8},        {21, 0, 0},
    };
    for (const LengthCase& c : cases) {
        EXPECT_EQ(CobolItemLength(c.code, c.precision), c.length)
            << "code " << c.code << " precision " << c.precision;
    }
}

TEST(MapColumn, OffsetsRunOnAndDataNamesStayUnique) {
    // One context serves all the columns of both tables: it carries the sequence, the running
    // offset and the names already used.
    MappingContext context;
    const TypeDefaults defaults = LoadTypeDefaults();
    const SourceColumn columns[] = {{"order date", 12, 10, 0, 1, "varchar"},
                                    {"ORDER_DATE", 4, 10, 0, 0, "int"},
                                    {"Order-Date", 1, 3, 0, 0, "char"},
                                    {"status", 1, 2, 0, 0, "char"}};
    // Case, space and underscore are lost in a data name, so the first three columns all become
    // ORDER-DATE and are numbered from 2 in order of arrival. STATUS is a reserved word in COBOL
    // and gets a suffix.
    const char* names[] = {"ORDER-DATE", "ORDER-DATE-2", "ORDER-DATE-3", "STATUS-FIELD"};
    // Each offset is the sum of the lengths before it: 10 for the varchar, 4 for the integer
    // whatever its size of 10, then 3 for the char.
    const std::int32_t offsets[] = {0, 10, 14, 17};
    for (std::size_t i = 0; i < std::size(columns); ++i) {
        const ColumnLayout row = MapColumn(defaults, columns[i], context);
        EXPECT_EQ(row.sequence, static_cast<std::int32_t>(i + 1));
        EXPECT_EQ(row.data_name, names[i]);
        EXPECT_EQ(row.offset, offsets[i]);
        EXPECT_EQ(row.column_name, columns[i].column_name);
    }
    EXPECT_EQ(context.offset, 19);

    // A date whose sub-fields would repeat an earlier column's name, and a
    // column named like an earlier date's sub-field.
    const SourceColumn dates[] = {{"created_year", 4, 10, 0, 1, "int"},
                                  {"created", 91, 10, 0, 1, "date"},
                                  {"shipped", 91, 10, 0, 1, "date"},
                                  {"shipped_day", 4, 10, 0, 1, "int"}};
    // Sub-field names are reserved along with the date's own, and this works both ways. CREATED
    // would need CREATED-YEAR, which is taken, so the whole date is renamed to CREATED-2. SHIPPED
    // is free and claims SHIPPED-DAY, so the later column of that name gets the suffix.
    const char* date_names[] = {"CREATED-YEAR", "CREATED-2", "SHIPPED", "SHIPPED-DAY-2"};
    for (std::size_t i = 0; i < std::size(dates); ++i) {
        EXPECT_EQ(MapColumn(defaults, dates[i], context).data_name, date_names[i]);
    }
}

}  // namespace
