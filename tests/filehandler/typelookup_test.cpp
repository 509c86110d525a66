// A column's type found in the data source's type list: by name, else by
// SQL type, else, for text and bytes, by another length of the same kind
// (SQLite's driver reports BLOB as SQL_BINARY and lists no such type); a
// type of no kind the list holds stays unknown.
#include <gtest/gtest.h>

#include <string>

#include "runtime/filehandler/connection/connection.h"

namespace {

struct TypeLookupCase {
    const char* column_type;
    std::int16_t sql_type;
    const char* found;  // the entry's name, nullptr for none
};

constexpr TypeLookupCase kTypeLookupCases[] = {
    {"VARCHAR(8)", SQL_VARCHAR, "varchar"},
    {"integer", SQL_INTEGER, "integer"},
    {"INT4", SQL_INTEGER, "integer"},
    {"BLOB", SQL_BINARY, "longvarbinary"},
    {"CHARACTER(4)", SQL_CHAR, "varchar"},
    {"NCHAR(4)", SQL_WCHAR, nullptr},
    {"REAL", SQL_REAL, nullptr},
    {"GEOMETRY", SQL_UNKNOWN_TYPE, nullptr},
};

TEST(TypeLookup, FindsTheTypeByNameSqlTypeOrLengthKind) {
    // The list SQLite's driver gives, in part, in its order.
    ks::fh::FHCONNECT connection;
    for (auto [name, type] : {std::pair{"bigint", SQL_BIGINT},
                              {"longvarbinary", SQL_LONGVARBINARY},
                              {"varbinary", SQL_VARBINARY},
                              {"integer", SQL_INTEGER},
                              {"varchar", SQL_VARCHAR}}) {
        connection.types.push_back({name, static_cast<std::int16_t>(type), std::nullopt, 0});
    }
    for (const TypeLookupCase& c : kTypeLookupCases) {
        const ks::fh::FHTYPEINFO* type =
            ks::fh::FindTypeInfo(connection, c.column_type, c.sql_type);
        if (c.found == nullptr) {
            EXPECT_EQ(type, nullptr) << c.column_type;
        } else {
            ASSERT_NE(type, nullptr) << c.column_type;
            EXPECT_EQ(type->type_name, c.found) << c.column_type;
        }
    }
}

}  // namespace
