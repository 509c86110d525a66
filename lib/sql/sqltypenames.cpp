// Names of the native field types and of the SQL types.
#include "lib/sql/sqlservice.h"

namespace {

// Turns type codes into names by searching two tables in turn. The native type is tried first and
// the SQL type counts only when that fails: native 59 with SQL type 12 gives "INTEGER", while
// native 0 with 12 gives "VARCHAR". A pair unknown to both gives an empty string, not null. The
// names are string literals, so callers never free them.
struct TypeName {
    int code;
    const char* name;
};

// Both tables end with code 0.
constexpr TypeName kNativeNames[] = {
    {50, "AMOUNT"},         {51, "BLOB"},  {52, "CHAINID"},  {53, "CURRENCY"}, {54, "CURRENCYRATE"},
    {55, "CURRENCYSYMBOL"}, {56, "DATE"},  {57, "DATETIME"}, {58, "DOUBLE"},   {59, "INTEGER"},
    {60, "LONG"},           {61, "RECID"}, {62, "STRING"},   {63, "TEXT"},     {64, "TIME"},
    {65, "BYTE"},           {0, ""},
};

constexpr TypeName kSqlNames[] = {
    {-7, "BIT"},       {-6, "TINYINT"},   {5, "SMALLINT"},     {4, "INTEGER"},
    {3, "DECIMAL"},    {2, "NUMERIC"},    {7, "REAL"},         {6, "FLOAT"},
    {8, "DOUBLE"},     {-2, "BINARY"},    {-3, "VARBINARY"},   {-4, "LONGVARBINARY"},
    {1, "CHAR"},       {12, "VARCHAR"},   {-1, "LONGVARCHAR"}, {9, "DATE"},
    {10, "TIME"},      {11, "TIMESTAMP"}, {101, "INTERVAL"},   {102, "INTERVAL"},
    {103, "INTERVAL"}, {104, "INTERVAL"}, {105, "INTERVAL"},   {106, "INTERVAL"},
    {107, "INTERVAL"}, {108, "INTERVAL"}, {109, "INTERVAL"},   {110, "INTERVAL"},
    {111, "INTERVAL"}, {112, "INTERVAL"}, {113, "INTERVAL"},   {0, ""},
};

// The entry with code 0 stops the search before it is compared, so code 0 is never found, and an
// entry placed after it would be out of reach.
const char* Find(const TypeName* table, int code) {
    for (; table->code != 0; ++table) {
        if (table->code == code) {
            return table->name;
        }
    }
    return nullptr;
}

}  // namespace

const KSTCHAR_T* SQLGetSqlTypeNameS(int SqlType, int NativeType) {
    if (const char* name = Find(kNativeNames, NativeType)) {
        return name;
    }
    if (const char* name = Find(kSqlNames, SqlType)) {
        return name;
    }
    return "";
}
