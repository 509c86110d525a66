// The names of SQL types and of the native field types that have one.
#include "lib/sqlparser/sqltypenames.h"

namespace {

// Looks up a display name for a type in two constant tables, trying the native type before the SQL
// type.
struct TypeName {
    int code;
    const KSTCHAR_T* name;
};

// The entry with a null name ends the table and must stay last, since Find has no other bound.
constexpr TypeName kNativeNames[] = {
    {50, "AMOUNT"},         {51, "BLOB"},  {52, "CHAINID"},  {53, "CURRENCY"}, {54, "CURRENCYRATE"},
    {55, "CURRENCYSYMBOL"}, {56, "DATE"},  {57, "DATETIME"}, {58, "DOUBLE"},   {59, "INTEGER"},
    {60, "LONG"},           {61, "RECID"}, {62, "STRING"},   {63, "TEXT"},     {64, "TIME"},
    {65, "BYTE"},           {0, nullptr}};

constexpr TypeName kSqlNames[] = {
    {-7, "BIT"},    {-6, "TINYINT"},   {5, "SMALLINT"},     {4, "INTEGER"},
    {3, "DECIMAL"}, {2, "NUMERIC"},    {7, "REAL"},         {6, "FLOAT"},
    {8, "DOUBLE"},  {-2, "BINARY"},    {-3, "VARBINARY"},   {-4, "LONGVARBINARY"},
    {1, "CHAR"},    {12, "VARCHAR"},   {-1, "LONGVARCHAR"}, {9, "DATE"},
    {10, "TIME"},   {11, "TIMESTAMP"}, {0, nullptr}};

// The null name is tested before the code, so code 0 does not match the end entry and gives null.
const KSTCHAR_T* Find(const TypeName* table, int code) {
    for (; table->name != nullptr; ++table) {
        if (table->code == code) {
            return table->name;
        }
    }
    return nullptr;
}

}  // namespace

const KSTCHAR_T* SQLGetSqlTypeNameS(int SqlType, int NativeType) {
    if (const KSTCHAR_T* name = Find(kNativeNames, NativeType)) {
        return name;
    }
    // Codes 101 to 113 share one name, so they need no table entries: SqlType 105 with NativeType
    // 0 gives "INTERVAL".
    if (SqlType >= 101 && SqlType <= 113) {
        return "INTERVAL";
    }
    const KSTCHAR_T* name = Find(kSqlNames, SqlType);
    return name != nullptr ? name : "";
}
