// The named SQL types of lib/odbc/sqltypelist and the programs' views of
// them: gencore32's and quickwiz32's built-in TYPES rows, the schema
// editor's field types, and the parser's type names, held against one
// table so that a change to the list or to a view shows.
#include "lib/odbc/sqltypelist.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "lib/sqlparser/sqltypenames.h"

namespace {

using ks::odbc::NamedSqlType;
using ks::odbc::TypeList;

// One code: its name, the create parameters of gencore32's and quickwiz32's
// TYPES rows (null where the program lists no row), whether the field dialog
// offers it, and the parser's name ("" where it has none).
struct Expected {
    std::int16_t code;
    const char* name;
    const char* gencore;
    const char* quickwiz;
    bool field_dialog;
    const char* parser;
};

// The views differ on purpose:
// - the ODBC 3 date codes (91 to 93): gencore32 and the field dialog only;
//   quickwiz32's table is keyed by the name, which the ODBC 2 codes have;
//   the parser names the ODBC 2 codes alone;
// - the ODBC 2 date codes (9 to 11): no field of a record definition has
//   them;
// - BIGINT and BIT: not quickwiz32's (its scripts give a BIGINT column no
//   matching type and a BIT column the TINYINT name); BIT is no field type
//   either, and the parser has no BIGINT;
// - GUID: quickwiz32's alone;
// - the long types: quickwiz32's rows give them no create parameters;
// - the wide types: the parser has none.
constexpr Expected kExpected[] = {
    {-5, "BIGINT", "", nullptr, true, ""},
    {-2, "BINARY", "length", "length", true, "BINARY"},
    {-7, "BIT", "", nullptr, false, "BIT"},
    {1, "CHAR", "length", "length", true, "CHAR"},
    {9, "DATE", "", "", false, "DATE"},
    {3, "DECIMAL", "precision,scale", "precision,scale", true, "DECIMAL"},
    {8, "DOUBLE", "", "", true, "DOUBLE"},
    {6, "FLOAT", "", "", true, "FLOAT"},
    {-11, "GUID", nullptr, "", false, ""},
    {4, "INTEGER", "", "", true, "INTEGER"},
    {-4, "LONGVARBINARY", "length", "", true, "LONGVARBINARY"},
    {-1, "LONGVARCHAR", "length", "", true, "LONGVARCHAR"},
    {2, "NUMERIC", "precision,scale", "precision,scale", true, "NUMERIC"},
    {7, "REAL", "", "", true, "REAL"},
    {5, "SMALLINT", "", "", true, "SMALLINT"},
    {10, "TIME", "", "", false, "TIME"},
    {11, "TIMESTAMP", "", "", false, "TIMESTAMP"},
    {-6, "TINYINT", "", "", true, "TINYINT"},
    {91, "DATE", "", nullptr, true, ""},
    {92, "TIME", "", nullptr, true, ""},
    {93, "TIMESTAMP", "", nullptr, true, ""},
    {-3, "VARBINARY", "length", "length", true, "VARBINARY"},
    {12, "VARCHAR", "length", "length", true, "VARCHAR"},
    {-8, "WCHAR", "length", "length", true, ""},
    {-9, "WVARCHAR", "length", "length", true, ""},
    {-10, "WLONGVARCHAR", "length", "", true, ""},
};

// "code name params" of each row, in order.
std::vector<std::string> Rows(const std::vector<NamedSqlType>& types, TypeList list) {
    std::vector<std::string> rows;
    for (const NamedSqlType& type : types) {
        rows.push_back(std::to_string(type.code) + " " + type.name + " " +
                       std::string(ks::odbc::CreateParams(type, list)));
    }
    return rows;
}

std::vector<std::string> ExpectedRows(const char* Expected::*params) {
    std::vector<std::string> rows;
    for (const Expected& e : kExpected) {
        if (e.*params != nullptr) {
            rows.push_back(std::to_string(e.code) + " " + e.name + " " + e.*params);
        }
    }
    return rows;
}

TEST(NamedSqlTypes, TheListHasEveryExpectedTypeInOrder) {
    ASSERT_EQ(ks::odbc::NamedSqlTypes().size(), std::size(kExpected));
    for (std::size_t i = 0; i < std::size(kExpected); ++i) {
        EXPECT_EQ(ks::odbc::NamedSqlTypes()[i].code, kExpected[i].code) << i;
        EXPECT_STREQ(ks::odbc::NamedSqlTypes()[i].name, kExpected[i].name) << i;
    }
}

TEST(NamedSqlTypes, GencoreListsItsTwentyFiveRows) {
    const auto rows = Rows(ks::odbc::NamedSqlTypesOf(TypeList::kGencore), TypeList::kGencore);
    EXPECT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows, ExpectedRows(&Expected::gencore));
}

TEST(NamedSqlTypes, QuickwizListsItsTwentyOneRows) {
    const auto rows = Rows(ks::odbc::NamedSqlTypesOf(TypeList::kQuickwiz), TypeList::kQuickwiz);
    EXPECT_EQ(rows.size(), 21u);
    EXPECT_EQ(rows, ExpectedRows(&Expected::quickwiz));
}

TEST(NamedSqlTypes, FieldDialogTypesAndLookups) {
    std::vector<std::int16_t> offered;
    for (const NamedSqlType& type : ks::odbc::NamedSqlTypesOf(TypeList::kFieldDialog)) {
        offered.push_back(type.code);
    }
    std::vector<std::int16_t> expected;
    for (const Expected& e : kExpected) {
        if (e.field_dialog) {
            expected.push_back(e.code);
        }
        const NamedSqlType* found = ks::odbc::FindNamedSqlType(e.code, TypeList::kFieldDialog);
        ASSERT_EQ(found != nullptr, e.field_dialog) << e.code;
        if (found != nullptr) {
            EXPECT_STREQ(found->name, e.name);
        }
    }
    EXPECT_EQ(offered, expected);
    EXPECT_EQ(offered.size(), 21u);
    // A code is looked up whole, never cut to 16 bits.
    EXPECT_EQ(ks::odbc::FindNamedSqlType(65536 + 1, TypeList::kFieldDialog), nullptr);
    EXPECT_EQ(ks::odbc::FindNamedSqlType(0, TypeList::kGencore), nullptr);
}

// The parser keeps its names apart (it lies below the ODBC layer); where it
// names a type of the list, the names agree.
TEST(NamedSqlTypes, TheParserNamesAgreeWithTheList) {
    for (const Expected& e : kExpected) {
        EXPECT_STREQ(SQLGetSqlTypeNameS(e.code, 0), e.parser) << e.code;
    }
    for (const NamedSqlType& type : ks::odbc::NamedSqlTypes()) {
        const std::string_view parser = SQLGetSqlTypeNameS(type.code, 0);
        if (!parser.empty()) {
            EXPECT_EQ(parser, type.name) << type.code;
        }
    }
}

}  // namespace
