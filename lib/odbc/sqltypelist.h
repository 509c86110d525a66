// The SQL types the generators and the schema editor know by name: one list
// of ODBC type codes with their names and the sizes a column definition
// gives them, and which program names which of them.
//
// Three programs show a part of it, each for a reason of its own: gencore32
// fills defwiz32's TYPES table with every type that has a name, ODBC 2 and
// ODBC 3 date codes alike (its table is keyed by the code); quickwiz32's
// TYPES table is keyed by the name, so it holds the ODBC 2 date codes alone,
// and it leaves out BIGINT and BIT so that its scripts fall back as they
// always did (BIT to TINYINT, BIGINT to no matching type), but has GUID; the
// schema editor's field dialog offers the types a field of a record
// definition can have (the ODBC 3 date codes, no BIT and no GUID).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace ks::odbc {

// What a column definition writes after the type's name: nothing, the
// length, the length of a long column, or precision and scale.
enum class TypeSize { kNone, kLength, kLongLength, kDigits };

// The programs that name a type, one bit each.
enum class TypeList : unsigned {
    kGencore = 1,      // gencore32's built-in TYPES rows
    kQuickwiz = 2,     // quickwiz32's built-in TYPES rows
    kFieldDialog = 4,  // the schema editor's SQL types of a field
};

struct NamedSqlType {
    std::int16_t code;
    const char* name;
    TypeSize size;
    unsigned lists;  // TypeList bits

    constexpr bool In(TypeList list) const { return (lists & static_cast<unsigned>(list)) != 0; }
};

// Every named type, in the order the TYPES tables are filled.
std::span<const NamedSqlType> NamedSqlTypes();

// The types `list` names, in that order.
std::vector<NamedSqlType> NamedSqlTypesOf(TypeList list);

// The type of `code` that `list` names; null for none.
const NamedSqlType* FindNamedSqlType(std::int32_t code, TypeList list);

// The create parameters of a TYPES row of `type` in `list`: "length",
// "precision,scale" or none. quickwiz32 names none for the long types: its
// script writer gives a long column no size.
std::string_view CreateParams(const NamedSqlType& type, TypeList list);

}  // namespace ks::odbc
