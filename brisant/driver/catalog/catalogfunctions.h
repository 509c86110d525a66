// The ODBC catalog functions: each writes its statement over the data
// dictionary's system tables from its arguments and runs it on the
// statement as SQLExecDirect would; the result is the statement's result.
#pragma once

#include "brisant/driver/catalog/sqltext/catalogtext.h"
#include "brisant/driver/handles/records.h"

namespace ks::driver {

// A caller's name argument as the entry received it. Each function refuses
// with "HY090" a length that is neither a count nor SQL_NTS, and a text
// with a NUL inside (the engine would end the name there); NULs at the end
// of a counted text are no part of it.
struct NameArgument {
    const SQLCHAR* text;
    SQLSMALLINT length;
};

void Tables(DRVSTMTDATA& statement, NameArgument catalog, NameArgument schema, NameArgument table,
            NameArgument table_types);
void Columns(DRVSTMTDATA& statement, NameArgument catalog, NameArgument schema, NameArgument table,
             NameArgument column);
void SpecialColumns(DRVSTMTDATA& statement, SQLUSMALLINT identifier_type, NameArgument catalog,
                    NameArgument schema, NameArgument table);
void ColumnPrivileges(DRVSTMTDATA& statement, NameArgument catalog, NameArgument schema,
                      NameArgument table, NameArgument column);
void TablePrivileges(DRVSTMTDATA& statement, NameArgument catalog, NameArgument schema,
                     NameArgument table);
void Statistics(DRVSTMTDATA& statement, NameArgument schema, NameArgument table,
                SQLUSMALLINT unique);
void PrimaryKeys(DRVSTMTDATA& statement, NameArgument schema, NameArgument table);
void GetTypeInfo(DRVSTMTDATA& statement, SQLSMALLINT data_type);

}  // namespace ks::driver
