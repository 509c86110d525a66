// The named SQL types of sqltypelist.h: one row per ODBC type code with its
// name, what a column definition writes after it and the programs that
// name it, and the look-ups by program, code and CREATE_PARAMS.
#include "lib/odbc/sqltypelist.h"

#include <algorithm>
#include <iterator>

namespace ks::odbc {

namespace {

// The enum's bits as plain unsigned values, because a scoped enumeration has no built-in | to
// combine them in the table.
constexpr unsigned kGencore = static_cast<unsigned>(TypeList::kGencore);
constexpr unsigned kQuickwiz = static_cast<unsigned>(TypeList::kQuickwiz);
constexpr unsigned kFieldDialog = static_cast<unsigned>(TypeList::kFieldDialog);
constexpr unsigned kAll = kGencore | kQuickwiz | kFieldDialog;

using enum TypeSize;

// DATE, TIME and TIMESTAMP stand here twice, under 9 to 11 and under 91 to 93, so a name alone
// does not pick out a row. Within one list a code must stay unique, since FindNamedSqlType stops
// at the first match.
constexpr NamedSqlType kNamedTypes[] = {
    {-5, "BIGINT", kNone, kGencore | kFieldDialog},
    {-2, "BINARY", kLength, kAll},
    {-7, "BIT", kNone, kGencore},
    {1, "CHAR", kLength, kAll},
    {9, "DATE", kNone, kGencore | kQuickwiz},
    {3, "DECIMAL", kDigits, kAll},
    {8, "DOUBLE", kNone, kAll},
    {6, "FLOAT", kNone, kAll},
    {-11, "GUID", kNone, kQuickwiz},
    {4, "INTEGER", kNone, kAll},
    {-4, "LONGVARBINARY", kLongLength, kAll},
    {-1, "LONGVARCHAR", kLongLength, kAll},
    {2, "NUMERIC", kDigits, kAll},
    {7, "REAL", kNone, kAll},
    {5, "SMALLINT", kNone, kAll},
    {10, "TIME", kNone, kGencore | kQuickwiz},
    {11, "TIMESTAMP", kNone, kGencore | kQuickwiz},
    {-6, "TINYINT", kNone, kAll},
    {91, "DATE", kNone, kGencore | kFieldDialog},
    {92, "TIME", kNone, kGencore | kFieldDialog},
    {93, "TIMESTAMP", kNone, kGencore | kFieldDialog},
    {-3, "VARBINARY", kLength, kAll},
    {12, "VARCHAR", kLength, kAll},
    {-8, "WCHAR", kLength, kAll},
    {-9, "WVARCHAR", kLength, kAll},
    {-10, "WLONGVARCHAR", kLongLength, kAll},
};

}  // namespace

// The span views the static table, so it stays valid and costs no copy.
std::span<const NamedSqlType> NamedSqlTypes() {
    return kNamedTypes;
}

// The rows are copied, but each name still points at the table's string literal.
std::vector<NamedSqlType> NamedSqlTypesOf(TypeList list) {
    std::vector<NamedSqlType> named;
    std::copy_if(std::begin(kNamedTypes), std::end(kNamedTypes), std::back_inserter(named),
                 [list](const NamedSqlType& type) { return type.In(list); });
    return named;
}

// Code and list must both match: 9 with kQuickwiz finds DATE, while 91 with kQuickwiz passes over
// its row and gives null. The pointer leads into the static table and is not to be freed.
const NamedSqlType* FindNamedSqlType(std::int32_t code, TypeList list) {
    for (const NamedSqlType& type : kNamedTypes) {
        if (type.code == code && type.In(list)) {
            return &type;
        }
    }
    return nullptr;
}

// Does not test whether `list` names the type. LONGVARCHAR gives "length" for kGencore and an
// empty text for kQuickwiz.
std::string_view CreateParams(const NamedSqlType& type, TypeList list) {
    switch (type.size) {
        case kLength:
            return "length";
        case kLongLength:
            return list == TypeList::kQuickwiz ? "" : "length";
        case kDigits:
            return "precision,scale";
        case kNone:
            break;
    }
    return "";
}

}  // namespace ks::odbc
