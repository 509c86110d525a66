// Record-definition files: their fields, record length, location and the
// catalog's column descriptions.
#include "runtime/filehandler/tables/recorddef.h"

#include <gtest/gtest.h>

#include "lib/base/platform/files/windir.h"
#include "tests/filehandler/fh_fixture.h"

namespace {

using ks::fh::FHFIELD;

// Builds a field by hand so that the tests can feed it to the code under test or compare a parsed
// field with it as a whole. Parsing is checked first on one attribute string, then on entries of a
// file; the parsed fields also go into the record length, and MergeCatalogColumns later overwrites
// parts of such fields in place. The column size is set to the length, as ParseFieldDefinition
// does, and members not named here keep their defaults, so a whole comparison also shows that
// nothing else was set.
FHFIELD Field(std::string column, std::uint16_t offset, std::uint16_t length, std::int32_t type,
              std::int16_t sql_type) {
    FHFIELD field;
    field.column = std::move(column);
    field.offset = offset;
    field.length = length;
    field.type = type;
    field.sql_type = sql_type;
    field.column_size = length;
    return field;
}

TEST(FieldDefinition, Attributes) {
    // Braces keep a ";" inside a value, so Expression reads "A;B" and the next attribute is still
    // found. An unknown attribute is passed over, and AutoUnique counts without a "=". The second
    // argument comes back as text_conversion.
    FHFIELD field = ks::fh::ParseFieldDefinition(
        "Column=PRICE;Expression={A;B};Offset=10;Length=7;Type=9;Scale=2;NullMapping=3;"
        "Format=4;SplitYear=50;Unknown=1;AutoUnique",
        1);
    EXPECT_EQ(field.column, "PRICE");
    EXPECT_EQ(field.expression, "A;B");
    EXPECT_EQ(field.offset, 10);
    EXPECT_EQ(field.length, 7);
    EXPECT_EQ(field.type, 9);
    EXPECT_EQ(field.scale, 2);
    EXPECT_EQ(field.null_mapping, 3);
    EXPECT_EQ(field.format, 4);
    EXPECT_EQ(field.split_year, 50);
    EXPECT_TRUE(field.auto_unique);
    // These are derived, not given: type 9 makes the SQL type decimal, and Length=7 is also the
    // column size. Whether the column is nullable stays unknown until the catalog tells.
    EXPECT_EQ(field.sql_type, ks::fh::kSqlDecimal);
    EXPECT_EQ(field.column_size, 7);
    EXPECT_EQ(field.nullable, ks::fh::kNullableUnknown);
    EXPECT_EQ(field.text_conversion, 1);
    // A number without digits and an empty value both read as 0, and without a Type the SQL type
    // is varchar.
    FHFIELD empty = ks::fh::ParseFieldDefinition("Offset=x;Length=", 0);
    EXPECT_EQ(empty, Field("", 0, 0, 0, ks::fh::kSqlVarchar));
}

TEST(FieldDefinition, SqlTypeOfTheTypeCode) {
    using namespace ks::fh;
    // The codes 0 and -1 end as varchar rather than as an error. The scale is part of the input:
    // the decimal rows for 4 and 24 are given with scales 2 and 1.
    const struct {
        std::int32_t type;
        std::uint16_t scale;
        std::int16_t sql;
    } cases[] = {
        {1, 0, kSqlVarchar},     {2, 0, kSqlBinary},  {5, 0, kSqlReal},    {6, 0, kSqlDouble},
        {3, 0, kSqlInteger},     {4, 2, kSqlDecimal}, {7, 0, kSqlInteger}, {24, 1, kSqlDecimal},
        {25, 0, kSqlVarchar},    {100, 0, kSqlDate},  {200, 0, kSqlDate},  {101, 0, kSqlTime},
        {102, 0, kSqlTimestamp}, {103, 0, kSqlGuid},  {0, 0, kSqlVarchar}, {-1, 0, kSqlVarchar},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SqlTypeOfField(c.type, c.scale), c.sql) << c.type;
    }
}

class RecordFileTest : public ks::test::FileHandlerTest {};

TEST_F(RecordFileTest, FieldsInTheOrderOfTheirEntries) {
    // Values may stand in double quotes, single quotes or none. The section [Other] ends the
    // fields, so X is not among the four expected.
    Write("cust.rdf",
          "[File]\n"
          "[Fields]\n"
          "; a comment\n"
          "ID      = \"Offset=0;Length=4;Type=11;Column=ID;AutoUnique\"\n"
          "NAME    = 'Column=NAME;Offset=4;Length=20;Type=1'\n"
          "NAME    = 'Column=NAME2;Offset=24;Length=5;Type=1'\n"
          "CUT     = Column=CUT;Offset=29\n"
          "\n"
          "[Other]\n"
          "X = 'Column=X'\n");
    auto fields = ks::fh::ReadRecordFields(File("cust.rdf"), 0);
    ASSERT_TRUE(fields);
    // The indexing below needs four entries, so a wrong count must end the test here.
    ASSERT_EQ(fields->size(), 4u);
    EXPECT_EQ((*fields)[0].column, "ID");
    EXPECT_TRUE((*fields)[0].auto_unique);
    EXPECT_EQ((*fields)[0].sql_type, ks::fh::kSqlInteger);
    EXPECT_EQ((*fields)[1].column, "NAME");
    // Entries that share a key keep their own values.
    EXPECT_EQ((*fields)[2].column, "NAME2");
    EXPECT_EQ((*fields)[2].offset, 24);
    // Unquoted, the value ends at the first ";".
    EXPECT_EQ((*fields)[3].column, "CUT");
    EXPECT_EQ((*fields)[3].offset, 0);
    // Without MaxRecLen the length comes from the fields: NAME2 ends at 24 + 5 = 29, and CUT,
    // whose offset and length were cut off, adds nothing.
    EXPECT_EQ(ks::fh::ReadRecordLength(File("cust.rdf"), *fields), 29);
    EXPECT_FALSE(ks::fh::ReadRecordFields(File("missing.rdf"), 0));
}

TEST_F(RecordFileTest, RecordLength) {
    std::vector<FHFIELD> fields = {Field("A", 0, 10, 1, 12), Field("B", 10, 5, 1, 12)};
    // The fields end at 10 + 5 = 15. A MaxRecLen of 40 replaces that, while one of 0 counts as not
    // given. A missing file also falls back to the fields, and with none of those the length is 0.
    Write("none.rdf", "[Fields]\n");
    Write("given.rdf", "[File]\nMaxRecLen=40\n");
    Write("zero.rdf", "[File]\nMaxRecLen=0\n");
    EXPECT_EQ(ks::fh::ReadRecordLength(File("none.rdf"), fields), 15);
    EXPECT_EQ(ks::fh::ReadRecordLength(File("given.rdf"), fields), 40);
    EXPECT_EQ(ks::fh::ReadRecordLength(File("zero.rdf"), fields), 15);
    EXPECT_EQ(ks::fh::ReadRecordLength(File("missing.rdf"), {}), 0);
}

TEST_F(RecordFileTest, Location) {
    using ks::fh::LocateRecordDefinitionFile;
    Write("here.rdf", "[Fields]\n");
    std::string defs = File("defs");
    std::string sep(1, ks::os::PathSeparator());
    // A file in the working directory wins over the definitions directory.
    EXPECT_EQ(LocateRecordDefinitionFile("here.rdf", defs), "." + sep + "here.rdf");
    EXPECT_EQ(LocateRecordDefinitionFile(File("here.rdf"), defs), File("here.rdf"));
    // No there.rdf is written by this test: the joined path is returned without the file having to
    // exist. Separators at the end of the directory and the start of the name collapse into one.
    EXPECT_EQ(LocateRecordDefinitionFile("there.rdf", defs), defs + sep + "there.rdf");
    EXPECT_EQ(LocateRecordDefinitionFile("there.rdf", defs + sep), defs + sep + "there.rdf");
    EXPECT_EQ(LocateRecordDefinitionFile(sep + "there.rdf", defs + sep), defs + sep + "there.rdf");
    // Without a directory the name stays bare; a separator put before it would point to the root.
    EXPECT_EQ(LocateRecordDefinitionFile("there.rdf", ""), "there.rdf");
}

TEST(CatalogColumns, MergeByColumnName) {
    using ks::fh::CatalogColumn;
    // The column A occurs twice in both lists to show the pairing: the first description goes to
    // the first A, the second to the second. Z has no field and is dropped.
    std::vector<FHFIELD> fields = {Field("A", 0, 4, 11, 4), Field("B", 4, 10, 1, 12),
                                   Field("A", 14, 4, 11, 4), Field("", 18, 2, 1, 12)};
    std::vector<CatalogColumn> columns = {
        {"A", 4, "integer", 10, 0, 0},
        {"A", -5, "bigint", std::nullopt, std::nullopt, 1},
        {"B", 1, "bpchar", 10, std::nullopt, 1},
        {"Z", 12, "varchar", 5, 0, 1},
    };
    ks::fh::MergeCatalogColumns(fields, columns);
    EXPECT_EQ(fields[0].type_name, "integer");
    EXPECT_EQ(fields[0].nullable, 0);
    EXPECT_EQ(fields[2].type_name, "bigint");
    // The catalog's type replaces the field's own, here 4 by -5. A size the catalog does not give
    // becomes 0 and does not leave the old 4 standing.
    EXPECT_EQ(fields[2].sql_type, -5);
    EXPECT_EQ(fields[2].column_size, 0);
    EXPECT_EQ(fields[1].type_name, "bpchar");
    EXPECT_EQ(fields[1].decimal_digits, 0);
    // A field without a column name matches no description and stays exactly as it was.
    EXPECT_EQ(fields[3], Field("", 18, 2, 1, 12));
}

}  // namespace
