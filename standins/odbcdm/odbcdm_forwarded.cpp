// The ODBC entries the library of the connection or statement serves as it
// is, given the library's handle in place of the stand-in's.
#include "standins/odbcdm/odbcdm_call.h"

using ks::standin::Forward;
using ks::standin::OdbcEntries;

SQLRETURN SQL_API SQLDisconnect(SQLHDBC connection) {
    return Forward(SQL_HANDLE_DBC, connection, &OdbcEntries::SQLDisconnect);
}

SQLRETURN SQL_API SQLGetFunctions(SQLHDBC connection, SQLUSMALLINT function,
                                  SQLUSMALLINT* supported) {
    // Served is used directly because Forward would answer IM001 for a library without
    // SQLGetFunctions. Here such a library is answered for from the table of entries found in it.
    return ks::standin::Served(
        SQL_HANDLE_DBC, connection, [&](ks::standin::StandinHandle& own) -> SQLRETURN {
            const OdbcEntries& entries = own.library->entries();
            return entries.SQLGetFunctions != nullptr
                       ? entries.SQLGetFunctions(own.inner, function, supported)
                       : ks::standin::AnswerFunctions(entries, function, supported);
        });
}

SQLRETURN SQL_API SQLGetInfo(SQLHDBC connection, SQLUSMALLINT type, SQLPOINTER value,
                             SQLSMALLINT capacity, SQLSMALLINT* length) {
    // The value's form depends on the information type, text or a number, so the untyped pointer
    // and its capacity are left for the library to interpret.
    return Forward(SQL_HANDLE_DBC, connection, &OdbcEntries::SQLGetInfo, type, value, capacity,
                   length);
}

SQLRETURN SQL_API SQLBindCol(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT c_type,
                             SQLPOINTER value, SQLLEN capacity, SQLLEN* indicator) {
    // The library gets the application's own addresses and writes to them at later fetches, so
    // both buffers must outlive this call. Nothing is copied in between.
    return Forward(SQL_HANDLE_STMT, statement, &OdbcEntries::SQLBindCol, column, c_type, value,
                   capacity, indicator);
}

SQLRETURN SQL_API SQLBindParameter(SQLHSTMT statement, SQLUSMALLINT parameter,
                                   SQLSMALLINT direction, SQLSMALLINT c_type, SQLSMALLINT sql_type,
                                   SQLULEN size, SQLSMALLINT digits, SQLPOINTER value,
                                   SQLLEN capacity, SQLLEN* indicator) {
    // The value and indicator are read when the statement is executed, not now, and must still be
    // valid then. Size and digits describe the SQL type, while the capacity is that of the
    // application's buffer.
    return Forward(SQL_HANDLE_STMT, statement, &OdbcEntries::SQLBindParameter, parameter, direction,
                   c_type, sql_type, size, digits, value, capacity, indicator);
}

SQLRETURN SQL_API SQLColumns(SQLHSTMT statement, SQLCHAR* catalog, SQLSMALLINT catalog_length,
                             SQLCHAR* schema, SQLSMALLINT schema_length, SQLCHAR* table,
                             SQLSMALLINT table_length, SQLCHAR* column, SQLSMALLINT column_length) {
    // Each name is followed by its own length. Null names and SQL_NTS lengths reach the library
    // untouched, so it alone decides what they match.
    return Forward(SQL_HANDLE_STMT, statement, &OdbcEntries::SQLColumns, catalog, catalog_length,
                   schema, schema_length, table, table_length, column, column_length);
}

SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT statement, SQLUSMALLINT column, SQLCHAR* name,
                                 SQLSMALLINT capacity, SQLSMALLINT* name_length,
                                 SQLSMALLINT* sql_type, SQLULEN* size, SQLSMALLINT* digits,
                                 SQLSMALLINT* nullable) {
    // The capacity covers the name buffer only; the remaining pointers each receive a single
    // value.
    return Forward(SQL_HANDLE_STMT, statement, &OdbcEntries::SQLDescribeCol, column, name, capacity,
                   name_length, sql_type, size, digits, nullable);
}

SQLRETURN SQL_API SQLDescribeParam(SQLHSTMT statement, SQLUSMALLINT parameter,
                                   SQLSMALLINT* sql_type, SQLULEN* size, SQLSMALLINT* digits,
                                   SQLSMALLINT* nullable) {
    // Drivers may leave this function out, and the application then sees IM001 and must know its
    // parameter types itself.
    return Forward(SQL_HANDLE_STMT, statement, &OdbcEntries::SQLDescribeParam, parameter, sql_type,
                   size, digits, nullable);
}

SQLRETURN SQL_API SQLExecDirect(SQLHSTMT statement, SQLCHAR* text, SQLINTEGER length) {
    // The SQL text is not looked at or changed here, and a length of SQL_NTS is passed on as such.
    return Forward(SQL_HANDLE_STMT, statement, &OdbcEntries::SQLExecDirect, text, length);
}

SQLRETURN SQL_API SQLExecute(SQLHSTMT statement) {
    return Forward(SQL_HANDLE_STMT, statement, &OdbcEntries::SQLExecute);
}

SQLRETURN SQL_API SQLFetch(SQLHSTMT statement) {
    return Forward(SQL_HANDLE_STMT, statement, &OdbcEntries::SQLFetch);
}

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT statement, SQLUSMALLINT option) {
    return Forward(SQL_HANDLE_STMT, statement, &OdbcEntries::SQLFreeStmt, option);
}

SQLRETURN SQL_API SQLGetData(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT c_type,
                             SQLPOINTER value, SQLLEN capacity, SQLLEN* indicator) {
    return Forward(SQL_HANDLE_STMT, statement, &OdbcEntries::SQLGetData, column, c_type, value,
                   capacity, indicator);
}

SQLRETURN SQL_API SQLGetTypeInfo(SQLHSTMT statement, SQLSMALLINT sql_type) {
    return Forward(SQL_HANDLE_STMT, statement, &OdbcEntries::SQLGetTypeInfo, sql_type);
}

SQLRETURN SQL_API SQLMoreResults(SQLHSTMT statement) {
    // SQL_NO_DATA, meaning no further result, passes through as in SQLFetch.
    return Forward(SQL_HANDLE_STMT, statement, &OdbcEntries::SQLMoreResults);
}

SQLRETURN SQL_API SQLNumParams(SQLHSTMT statement, SQLSMALLINT* count) {
    return Forward(SQL_HANDLE_STMT, statement, &OdbcEntries::SQLNumParams, count);
}

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT statement, SQLSMALLINT* count) {
    return Forward(SQL_HANDLE_STMT, statement, &OdbcEntries::SQLNumResultCols, count);
}

SQLRETURN SQL_API SQLPrepare(SQLHSTMT statement, SQLCHAR* text, SQLINTEGER length) {
    // The text goes to the library at once; parameters may be bound before or after this call, as
    // bindings live in the library's statement.
    return Forward(SQL_HANDLE_STMT, statement, &OdbcEntries::SQLPrepare, text, length);
}

SQLRETURN SQL_API SQLPrimaryKeys(SQLHSTMT statement, SQLCHAR* catalog, SQLSMALLINT catalog_length,
                                 SQLCHAR* schema, SQLSMALLINT schema_length, SQLCHAR* table,
                                 SQLSMALLINT table_length) {
    // The same pairs of name and length as in SQLColumns, without a column; the answer is a result
    // set to be fetched from this statement.
    return Forward(SQL_HANDLE_STMT, statement, &OdbcEntries::SQLPrimaryKeys, catalog,
                   catalog_length, schema, schema_length, table, table_length);
}

SQLRETURN SQL_API SQLRowCount(SQLHSTMT statement, SQLLEN* count) {
    return Forward(SQL_HANDLE_STMT, statement, &OdbcEntries::SQLRowCount, count);
}

SQLRETURN SQL_API SQLStatistics(SQLHSTMT statement, SQLCHAR* catalog, SQLSMALLINT catalog_length,
                                SQLCHAR* schema, SQLSMALLINT schema_length, SQLCHAR* table,
                                SQLSMALLINT table_length, SQLUSMALLINT unique,
                                SQLUSMALLINT reserved) {
    // The last two arguments have the same type and select which indexes are reported and how
    // exact the figures must be, so their order matters.
    return Forward(SQL_HANDLE_STMT, statement, &OdbcEntries::SQLStatistics, catalog, catalog_length,
                   schema, schema_length, table, table_length, unique, reserved);
}

SQLRETURN SQL_API SQLTables(SQLHSTMT statement, SQLCHAR* catalog, SQLSMALLINT catalog_length,
                            SQLCHAR* schema, SQLSMALLINT schema_length, SQLCHAR* table,
                            SQLSMALLINT table_length, SQLCHAR* type, SQLSMALLINT type_length) {
    // The fourth pair is the list of table types, given as one text and left for the library to
    // split.
    return Forward(SQL_HANDLE_STMT, statement, &OdbcEntries::SQLTables, catalog, catalog_length,
                   schema, schema_length, table, table_length, type, type_length);
}
