// The ODBC catalog entries: each runs the statement's frame (its mutex held
// for the whole call, the generated statement's run included) around an
// internal function of brisant/driver/catalog.
#include "brisant/driver/catalog/catalogfunctions.h"
#include "brisant/driver/handles/callframe.h"

using ks::GuardEntry;
using ks::driver::NameArgument;

namespace {

// Runs `function(statement, arguments...)` in the statement's frame.
template <typename Function, typename... Arguments>
SQLRETURN RunFramedCatalog(SQLHSTMT handle, Function function, Arguments... arguments) {
    using ks::driver::DRVSTMTDATA;
    // The lambda captures the arguments by reference, which holds because they are this function's
    // own copies and live until RunFramed returns. A copied NameArgument still points at the
    // application's characters. Whatever the function returns is dropped; the entry's result is
    // the one RunFramed gives, so an internal function has to report through the statement.
    return ks::driver::RunFramed<DRVSTMTDATA>(
        handle, [&](DRVSTMTDATA& statement) { function(statement, arguments...); });
}

}  // namespace

extern "C" {

// Each text travels with its length as one NameArgument, in the order catalog, schema, table,
// types. The four have the same type, so a swapped pair would compile without complaint; keep the
// order in step with ks::driver::Tables. The last one is a list of table types, not a name, but is
// passed the same way.
KS_EXPORT SQLRETURN SQL_API SQLTables(SQLHSTMT StatementHandle, SQLCHAR* CatalogName,
                                      SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                      SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                      SQLSMALLINT NameLength3, SQLCHAR* TableType,
                                      SQLSMALLINT NameLength4) {
    // SQL_ERROR is the fallback code given to GuardEntry, which encloses the whole body of each
    // entry, the frame included.
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramedCatalog(
            StatementHandle, ks::driver::Tables, NameArgument{CatalogName, NameLength1},
            NameArgument{SchemaName, NameLength2}, NameArgument{TableName, NameLength3},
            NameArgument{TableType, NameLength4});
    });
}

// The arguments have the same shape as in SQLTables, but the fourth text names columns. Since the
// signatures match, only the function passed to RunFramedCatalog keeps the two apart.
KS_EXPORT SQLRETURN SQL_API SQLColumns(SQLHSTMT StatementHandle, SQLCHAR* CatalogName,
                                       SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                       SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                       SQLSMALLINT NameLength3, SQLCHAR* ColumnName,
                                       SQLSMALLINT NameLength4) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramedCatalog(
            StatementHandle, ks::driver::Columns, NameArgument{CatalogName, NameLength1},
            NameArgument{SchemaName, NameLength2}, NameArgument{TableName, NameLength3},
            NameArgument{ColumnName, NameLength4});
    });
}

// Takes the catalog along with the other three names, as SQLColumns does.
KS_EXPORT SQLRETURN SQL_API SQLColumnPrivileges(SQLHSTMT StatementHandle, SQLCHAR* CatalogName,
                                                SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                                SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                                SQLSMALLINT NameLength3, SQLCHAR* ColumnName,
                                                SQLSMALLINT NameLength4) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramedCatalog(
            StatementHandle, ks::driver::ColumnPrivileges, NameArgument{CatalogName, NameLength1},
            NameArgument{SchemaName, NameLength2}, NameArgument{TableName, NameLength3},
            NameArgument{ColumnName, NameLength4});
    });
}

// The catalog argument names nothing here: a table's key is its own.
KS_EXPORT SQLRETURN SQL_API SQLPrimaryKeys(SQLHSTMT StatementHandle, SQLCHAR* /*CatalogName*/,
                                           SQLSMALLINT /*NameLength1*/, SQLCHAR* SchemaName,
                                           SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                           SQLSMALLINT NameLength3) {
    // Two names go on, schema first. The catalog's parameters stay in the signature because ODBC
    // fixes it, and are unnamed because nothing reads them.
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramedCatalog(StatementHandle, ks::driver::PrimaryKeys,
                                NameArgument{SchemaName, NameLength2},
                                NameArgument{TableName, NameLength3});
    });
}

// The catalog and the reserved argument are unnamed and have no effect, so a caller asking for
// quick or exact figures gets the same treatment. Unique is passed on as given, after the names.
KS_EXPORT SQLRETURN SQL_API SQLStatistics(SQLHSTMT StatementHandle, SQLCHAR* /*CatalogName*/,
                                          SQLSMALLINT /*NameLength1*/, SQLCHAR* SchemaName,
                                          SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                          SQLSMALLINT NameLength3, SQLUSMALLINT Unique,
                                          SQLUSMALLINT /*Reserved*/) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramedCatalog(StatementHandle, ks::driver::Statistics,
                                NameArgument{SchemaName, NameLength2},
                                NameArgument{TableName, NameLength3}, Unique);
    });
}

// Scope and nullability change nothing: the key columns are listed.
KS_EXPORT SQLRETURN SQL_API SQLSpecialColumns(SQLHSTMT StatementHandle, SQLUSMALLINT IdentifierType,
                                              SQLCHAR* CatalogName, SQLSMALLINT NameLength1,
                                              SQLCHAR* SchemaName, SQLSMALLINT NameLength2,
                                              SQLCHAR* TableName, SQLSMALLINT NameLength3,
                                              SQLUSMALLINT /*Scope*/, SQLUSMALLINT /*Nullable*/) {
    // The identifier type goes first, before the names, whereas SQLStatistics puts its option
    // last. The catalog is handed on here, unlike in the two entries above.
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramedCatalog(StatementHandle, ks::driver::SpecialColumns, IdentifierType,
                                NameArgument{CatalogName, NameLength1},
                                NameArgument{SchemaName, NameLength2},
                                NameArgument{TableName, NameLength3});
    });
}

// There is no column argument: three names go on, in the order catalog, schema, table.
KS_EXPORT SQLRETURN SQL_API SQLTablePrivileges(SQLHSTMT StatementHandle, SQLCHAR* CatalogName,
                                               SQLSMALLINT NameLength1, SQLCHAR* SchemaName,
                                               SQLSMALLINT NameLength2, SQLCHAR* TableName,
                                               SQLSMALLINT NameLength3) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramedCatalog(
            StatementHandle, ks::driver::TablePrivileges, NameArgument{CatalogName, NameLength1},
            NameArgument{SchemaName, NameLength2}, NameArgument{TableName, NameLength3});
    });
}

// The type code is handed on as the application gave it, unchecked and not yet translated between
// ODBC versions. It is a plain number, so no NameArgument is needed.
KS_EXPORT SQLRETURN SQL_API SQLGetTypeInfo(SQLHSTMT StatementHandle, SQLSMALLINT DataType) {
    return GuardEntry(SQL_ERROR, [&] {
        return RunFramedCatalog(StatementHandle, ks::driver::GetTypeInfo, DataType);
    });
}

}  // extern "C"
