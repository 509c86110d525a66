// The type tables of the descriptors: a concise type code with its verbose
// type and interval code, the default C type of an SQL type, type names and
// column sizes.
#pragma once

#include <optional>

#include "brisant/driver/descriptor/descriptor.h"

namespace ks::driver {

struct TypeRow {
    SQLSMALLINT concise;
    SQLSMALLINT verbose;
    SQLSMALLINT interval_code;
};

std::optional<TypeRow> FindCType(SQLSMALLINT concise);
std::optional<TypeRow> FindSqlType(SQLSMALLINT concise);
// The C type SQL_C_DEFAULT stands for with a parameter of `sql_type`
// (SQL_C_DEFAULT itself for a type that has none).
TypeRow DefaultCType(SQLSMALLINT sql_type);

// Sets the record's concise type, verbose type and interval code.
void SetTypes(DRVDESCREC& record, const TypeRow& row);

// The type's name ("CHAR", "INTEGER", ...) or null.
const char* SqlTypeName(SQLSMALLINT sql_type);
SQLULEN ColumnSize(const DRVDESCREC& record);

bool IsCharacterType(SQLSMALLINT sql_type);
bool IsBinaryType(SQLSMALLINT sql_type);

}  // namespace ks::driver
