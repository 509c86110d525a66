// The generator's field type and null mapping per SQL type: the built-in
// defaults for every code a catalog reports, and the file handler's registry
// values that override them, reached through every code of their row.
#include "generator/cobol/mapping/typedefaults.h"

#include <gtest/gtest.h>

#include <memory>

#include "lib/base/registry/registry.h"
#include "lib/base/registry/registry_memory.h"

namespace {

using namespace ks::cobolgen;

constexpr const char* kTypeDefaultsKey = "SOFTWARE\\KESTRUM\\Tallowmere\\FileHandler\\MicroFocus";

class TypeDefaultsTest : public ::testing::Test {
  protected:
    void SetDword(const char* name, std::uint32_t value) {
        ASSERT_TRUE(registry_
                        ->SetValue(ks::reg::Hive::kLocalMachine, kTypeDefaultsKey,
                                   ks::reg::Value::Dword(name, value))
                        .ok());
    }

    std::shared_ptr<ks::reg::MemoryStore> registry_ = std::make_shared<ks::reg::MemoryStore>();
    ks::reg::ScopedStore installed_{registry_};
};

struct DefaultCase {
    std::int16_t sql_type;
    std::int32_t field_type, null_mapping;
};

TEST_F(TypeDefaultsTest, BuiltInDefaultsOfEveryCode) {
    const DefaultCase cases[] = {
        {-5, 9, 3},   {-2, 1, 2},   {-7, 21, 3},  {1, 1, 1},    {-8, 1, 1},    {9, 100, 2},
        {91, 100, 2}, {3, 12, 3},   {8, 6, 3},    {6, 6, 3},    {-11, 103, 2}, {4, 9, 3},
        {-4, 1, 2},   {-1, 1, 1},   {-10, 1, 1},  {2, 12, 3},   {7, 5, 3},     {5, 9, 3},
        {10, 101, 2}, {92, 101, 2}, {11, 102, 2}, {93, 102, 2}, {-6, 9, 3},    {-3, 1, 2},
        {12, 1, 1},   {-9, 1, 1},   {0, 1, 1},    {-150, 1, 1}, {94, 1, 1},    {32767, 1, 1},
    };
    const TypeDefaults defaults = LoadTypeDefaults();
    for (const DefaultCase& c : cases) {
        EXPECT_EQ(FieldTypeOf(defaults, c.sql_type), c.field_type) << c.sql_type;
        EXPECT_EQ(NullMappingOf(defaults, c.sql_type), c.null_mapping) << c.sql_type;
    }
    EXPECT_EQ(defaults.date_format, 0);
    EXPECT_EQ(defaults.time_format, 0);
    EXPECT_EQ(defaults.timestamp_format, 0);
    EXPECT_EQ(defaults.split_year, 0);
}

// A wide column is laid out as the file handler maps it: by its narrow
// type's values, not by the character defaults.
TEST_F(TypeDefaultsTest, RegistryValuesReachEveryCodeOfTheirRow) {
    SetDword("SQL_CHAR_NULL", 2);
    SetDword("SQL_VARCHAR_NULL", 4);
    SetDword("SQL_LONGVARCHAR_NULL", 2);
    SetDword("SQL_DATE", 200);
    SetDword("SQL_TIMESTAMP", 1);
    SetDword("SQL_TIME_NULL", 1);
    SetDword("SQL_BIT", 9);
    const DefaultCase cases[] = {
        {1, 1, 2},    {-8, 1, 2}, {12, 1, 4}, {-9, 1, 4},   {-1, 1, 2},   {-10, 1, 2}, {9, 200, 2},
        {91, 200, 2}, {11, 1, 2}, {93, 1, 2}, {10, 101, 1}, {92, 101, 1}, {-7, 9, 3},  {-6, 9, 3},
    };
    const TypeDefaults defaults = LoadTypeDefaults();
    for (const DefaultCase& c : cases) {
        EXPECT_EQ(FieldTypeOf(defaults, c.sql_type), c.field_type) << c.sql_type;
        EXPECT_EQ(NullMappingOf(defaults, c.sql_type), c.null_mapping) << c.sql_type;
    }
}

}  // namespace
