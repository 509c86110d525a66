// The bytes a column's COBOL field takes as the generator lays it out
// (generator/cobol/mapping) and as the file handler lays out a table that
// has no record-definition file (runtime/filehandler/layout), for every SQL
// type of the type mapping on every field type code. The two keep rules of
// their own; the pairs where they differ are listed here, so that a change
// to either shows.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "generator/cobol/mapping/columnlayout.h"
#include "lib/cobol/typemap.h"
#include "runtime/filehandler/layout/cataloglayout.h"
#include "runtime/filehandler/settings/environment.h"

namespace {

// A column of 12 digits or characters, and one the driver gives no size.
constexpr std::int32_t kColumnSizes[] = {12, 0};
constexpr std::int16_t kDecimalDigits = 2;
constexpr std::int32_t kLongLength = 1024;

// Every SQL type code the type mapping has a row for.
std::vector<std::int16_t> SqlTypes() {
    std::vector<std::int16_t> types;
    for (const ks::cobol::SqlTypeMapping& row : ks::cobol::kSqlTypeMappings) {
        types.push_back(row.sql_types[0]);
        if (row.sql_types[1] != row.sql_types[0]) {
            types.push_back(row.sql_types[1]);
        }
    }
    return types;
}

// The generator's field: every SQL type mapped to `field_type`, the date
// formats the configuration programs start from.
std::int32_t GeneratorLength(std::int32_t column_size, std::int16_t sql_type,
                             std::int32_t field_type) {
    ks::cobolgen::TypeDefaults defaults{};
    for (std::size_t i = 0; i < defaults.rows.size(); ++i) {
        const ks::cobol::SqlTypeMapping& mapping = ks::cobol::kSqlTypeMappings[i];
        defaults.rows[i] = {&mapping, field_type, ks::cobol::kNullSpaces};
    }
    defaults.date_format = ks::cobol::SqlTypeMappingOf(ks::cobol::kSqlDate)->format;
    defaults.time_format = ks::cobol::SqlTypeMappingOf(ks::cobol::kSqlTime)->format;
    defaults.timestamp_format = ks::cobol::SqlTypeMappingOf(ks::cobol::kSqlTimestamp)->format;
    ks::cobolgen::MappingContext context;
    context.longvarchar_length = kLongLength;
    context.longvarbinary_length = kLongLength;
    ks::cobolgen::SourceColumn column;
    column.column_name = "C";
    column.data_type = sql_type;
    column.column_size = column_size;
    column.decimal_digits = kDecimalDigits;
    return ks::cobolgen::MapColumn(defaults, column, context).length;
}

// The file handler's field of a catalog column, every SQL type mapped to
// `field_type`; -1 where it has no layout for the field.
std::int32_t HandlerLength(std::int32_t column_size, std::int16_t sql_type,
                           std::int32_t field_type) {
    ks::fh::FHENV env;
    const auto& names = ks::fh::TypeMapNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string_view name = names[i];
        env.type_map.entries[i] = name.ends_with("_NULL")     ? ks::cobol::kNullSpaces
                                  : name.ends_with("_LENGTH") ? kLongLength
                                                              : field_type;
    }
    ks::fh::FHFIELD field;
    field.column = "C";
    field.sql_type = sql_type;
    field.column_size = column_size;
    field.decimal_digits = kDecimalDigits;
    std::vector<ks::fh::FHFIELD> fields = {field};
    if (!ks::fh::ComputeCatalogLayout(env, fields)) {
        return -1;
    }
    return fields[0].length;
}

struct Difference {
    std::int32_t column_size;
    std::int16_t sql_type;
    std::int32_t field_type;
    std::int32_t generator;
    std::int32_t handler;
};

constexpr Difference kDifferences[] = {
    // An alphanumeric field: the generator makes it as long as the column's
    // digits (a GUID its 16 bytes), the file handler as long as the value's
    // display text (sign and decimal point, a GUID's 36 characters), which it
    // exchanges as text.
    {12, -11, 1, 16, 36},
    {12, -6, 1, 3, 4},
    {12, -5, 1, 18, 20},
    {12, 2, 1, 12, 14},
    {12, 3, 1, 12, 14},
    {12, 4, 1, 10, 11},
    {12, 5, 1, 5, 6},
    {12, 6, 1, 18, 24},
    {12, 7, 1, 13, 14},
    {12, 8, 1, 18, 24},
    // A timestamp in a number: the generator keeps the date of the
    // timestamp's format (8 digits of YYYYMMDD), the file handler the date
    // and the time (14 digits).
    {12, 11, 2, 4, 6},
    {12, 93, 2, 4, 6},
    {12, 11, 3, 4, 6},
    {12, 93, 3, 4, 6},
    {12, 11, 4, 8, 14},
    {12, 93, 4, 8, 14},
    {12, 11, 7, 5, 8},
    {12, 93, 7, 5, 8},
    {12, 11, 8, 4, 6},
    {12, 93, 8, 4, 6},
    {12, 11, 9, 4, 6},
    {12, 93, 9, 4, 6},
    {12, 11, 10, 4, 7},
    {12, 93, 10, 4, 7},
    {12, 11, 11, 4, 6},
    {12, 93, 11, 4, 6},
    {12, 11, 12, 8, 14},
    {12, 93, 12, 8, 14},
    {12, 11, 13, 8, 14},
    {12, 93, 13, 8, 14},
    {12, 11, 14, 9, 15},
    {12, 93, 14, 9, 15},
    {12, 11, 15, 9, 15},
    {12, 93, 15, 9, 15},
    {12, 11, 16, 5, 8},
    {12, 93, 16, 5, 8},
    {12, 11, 17, 4, 6},
    {12, 93, 17, 4, 6},
    {12, 11, 18, 4, 6},
    {12, 93, 18, 4, 6},
    {12, 11, 19, 5, 8},
    {12, 93, 19, 5, 8},
    {12, 11, 20, 4, 6},
    {12, 93, 20, 4, 6},
    {12, 11, 21, 4, 6},
    {12, 93, 21, 4, 6},
    {12, 11, 22, 4, 6},
    {12, 93, 22, 4, 6},
    {12, 11, 23, 8, 14},
    {12, 93, 23, 8, 14},
    {12, 11, 24, 5, 8},
    {12, 93, 24, 5, 8},
    // COMP-0 of a long column: the generator takes the column's length as
    // digits, the file handler caps them at 18.
    {12, -10, 4, 1024, 18},
    {12, -4, 4, 1024, 18},
    {12, -1, 4, 1024, 18},
    // A Btrieve date: 4 bytes in the file handler whatever the column; the
    // generator keeps the column's digits or characters.
    {12, -11, 200, 16, 4},
    {12, -10, 200, 1024, 4},
    {12, -9, 200, 12, 4},
    {12, -8, 200, 12, 4},
    {12, -7, 200, 1, 4},
    {12, -6, 200, 3, 4},
    {12, -5, 200, 18, 4},
    {12, -4, 200, 1024, 4},
    {12, -3, 200, 12, 4},
    {12, -2, 200, 12, 4},
    {12, -1, 200, 1024, 4},
    {12, 1, 200, 12, 4},
    {12, 2, 200, 12, 4},
    {12, 3, 200, 12, 4},
    {12, 4, 200, 10, 4},
    {12, 5, 200, 5, 4},
    {12, 6, 200, 18, 4},
    {12, 7, 200, 13, 4},
    {12, 8, 200, 18, 4},
    {12, 9, 200, 8, 4},
    {12, 10, 200, 6, 4},
    {12, 11, 200, 8, 4},
    {12, 12, 200, 12, 4},
    {12, 91, 200, 8, 4},
    {12, 92, 200, 6, 4},
    {12, 93, 200, 8, 4},
    // The same rules for a column the driver gives no size: on an alphanumeric
    // field a DECIMAL or NUMERIC still takes its sign and point in the file
    // handler;
    {0, -11, 1, 16, 36},
    {0, -6, 1, 3, 4},
    {0, -5, 1, 18, 20},
    {0, 2, 1, 0, 2},
    {0, 3, 1, 0, 2},
    {0, 4, 1, 10, 11},
    {0, 5, 1, 5, 6},
    {0, 6, 1, 18, 24},
    {0, 7, 1, 13, 14},
    {0, 8, 1, 18, 24},
    // a timestamp in a number;
    {0, 11, 2, 4, 6},
    {0, 93, 2, 4, 6},
    {0, 11, 3, 4, 6},
    {0, 93, 3, 4, 6},
    {0, 11, 4, 8, 14},
    {0, 93, 4, 8, 14},
    {0, 11, 7, 5, 8},
    {0, 93, 7, 5, 8},
    {0, 11, 8, 4, 6},
    {0, 93, 8, 4, 6},
    {0, 11, 9, 4, 6},
    {0, 93, 9, 4, 6},
    {0, 11, 10, 4, 7},
    {0, 93, 10, 4, 7},
    {0, 11, 11, 4, 6},
    {0, 93, 11, 4, 6},
    {0, 11, 12, 8, 14},
    {0, 93, 12, 8, 14},
    {0, 11, 13, 8, 14},
    {0, 93, 13, 8, 14},
    {0, 11, 14, 9, 15},
    {0, 93, 14, 9, 15},
    {0, 11, 15, 9, 15},
    {0, 93, 15, 9, 15},
    {0, 11, 16, 5, 8},
    {0, 93, 16, 5, 8},
    {0, 11, 17, 4, 6},
    {0, 93, 17, 4, 6},
    {0, 11, 18, 4, 6},
    {0, 93, 18, 4, 6},
    {0, 11, 19, 5, 8},
    {0, 93, 19, 5, 8},
    {0, 11, 20, 4, 6},
    {0, 93, 20, 4, 6},
    {0, 11, 21, 4, 6},
    {0, 93, 21, 4, 6},
    {0, 11, 22, 4, 6},
    {0, 93, 22, 4, 6},
    {0, 11, 23, 8, 14},
    {0, 93, 23, 8, 14},
    {0, 11, 24, 5, 8},
    {0, 93, 24, 5, 8},
    // COMP-0 of a long column;
    {0, -10, 4, 1024, 18},
    {0, -4, 4, 1024, 18},
    {0, -1, 4, 1024, 18},
    // and a COMP field of no digits: the generator gives it the smallest binary
    // item (2 bytes), the file handler none.
    {0, -9, 4, 2, 0},
    {0, -8, 4, 2, 0},
    {0, -3, 4, 2, 0},
    {0, -2, 4, 2, 0},
    {0, 1, 4, 2, 0},
    {0, 2, 4, 2, 0},
    {0, 3, 4, 2, 0},
    {0, 12, 4, 2, 0},
    // A Btrieve date of a column without a size.
    {0, -11, 200, 16, 4},
    {0, -10, 200, 1024, 4},
    {0, -9, 200, 0, 4},
    {0, -8, 200, 0, 4},
    {0, -7, 200, 1, 4},
    {0, -6, 200, 3, 4},
    {0, -5, 200, 18, 4},
    {0, -4, 200, 1024, 4},
    {0, -3, 200, 0, 4},
    {0, -2, 200, 0, 4},
    {0, -1, 200, 1024, 4},
    {0, 1, 200, 0, 4},
    {0, 2, 200, 0, 4},
    {0, 3, 200, 0, 4},
    {0, 4, 200, 10, 4},
    {0, 5, 200, 5, 4},
    {0, 6, 200, 18, 4},
    {0, 7, 200, 13, 4},
    {0, 8, 200, 18, 4},
    {0, 9, 200, 8, 4},
    {0, 10, 200, 6, 4},
    {0, 11, 200, 8, 4},
    {0, 12, 200, 0, 4},
    {0, 91, 200, 8, 4},
    {0, 92, 200, 6, 4},
    {0, 93, 200, 8, 4},
};

TEST(FieldSizes, GeneratorAndFileHandlerDifferOnlyWhereListed) {
    std::map<std::tuple<std::int32_t, std::int16_t, std::int32_t>,
             std::pair<std::int32_t, std::int32_t>>
        listed;
    for (const Difference& d : kDifferences) {
        listed[{d.column_size, d.sql_type, d.field_type}] = {d.generator, d.handler};
    }
    std::size_t pairs = 0;
    std::size_t differing = 0;
    for (const std::int32_t size : kColumnSizes) {
        for (const std::int16_t sql_type : SqlTypes()) {
            for (const ks::cobol::FieldTypeName& type : ks::cobol::FieldTypeNames()) {
                ++pairs;
                const std::int32_t generator = GeneratorLength(size, sql_type, type.code);
                const std::int32_t handler = HandlerLength(size, sql_type, type.code);
                const auto found = listed.find({size, sql_type, type.code});
                if (found == listed.end()) {
                    EXPECT_EQ(generator, handler)
                        << "{" << size << ", " << sql_type << ", " << type.code << ", " << generator
                        << ", " << handler << "},";
                } else {
                    ++differing;
                    EXPECT_NE(generator, handler) << size << " " << sql_type << " " << type.code;
                    EXPECT_EQ(std::make_pair(generator, handler), found->second)
                        << size << " " << sql_type << " " << type.code;
                }
            }
        }
    }
    EXPECT_EQ(differing, listed.size());
    EXPECT_EQ(pairs, 2 * 754u);
}

}  // namespace
