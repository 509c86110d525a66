// Single ODBC calls of a local statement: execution, fetch, catalog.
#include <algorithm>
#include <limits>

#include "generator/client/dbsdiag.h"
#include "generator/client/local/dbslocal.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

using ks::client::CopyDiagnostics;
using ks::odbc::SqlText;

// A catalog name argument: null stays null, DBC_NTS stays SQL_NTS.
SQLSMALLINT NameLength(const KSCHAR_T* text, DBCLEN length) {
    // A null name goes out with length 0 whatever length the caller gave, so the driver sees an
    // argument that was not supplied.
    if (text == nullptr) {
        return 0;
    }
    // The clamp comes before the narrowing cast: a length of 40000 becomes 32767 instead of
    // wrapping to a negative number. The lower bound is SQL_NTS (-3), so that marker passes
    // unchanged and anything below it is read as zero-terminated text.
    return static_cast<SQLSMALLINT>(
        std::clamp<DBCLEN>(length, SQL_NTS, std::numeric_limits<SQLSMALLINT>::max()));
}

// The ODBC call stands in the argument list of Report, so it has finished before the diagnostics
// are read and no other call on the handle comes between. The result is the code of the message
// queue after the copy, not rc itself.
DBCRETURN Report(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S stmt, SQLRETURN rc) {
    CopyDiagnostics(hMsgQueue, SQL_HANDLE_STMT, stmt->stmt, rc);
    return DBCGetMsgCodeS(hMsgQueue);
}

// The caller's current parameter lengths, into the words the driver reads.
void RefreshParamLengths(PDBSLOCALSTATEMENT_S stmt) {
    // Without both arrays there are no parameter lengths to carry over, which is the normal case
    // for a statement without parameters.
    if (stmt->params == nullptr || stmt->paramlengths == nullptr) {
        return;
    }
    // The two arrays run in parallel, so paramlengths must hold at least params->count entries.
    for (std::int32_t i = 0; i < stmt->params->count; ++i) {
        // An entry that is not live keeps the length it already has.
        if (stmt->paramlengths[i].live) {
            stmt->paramlengths[i].length = stmt->params->items[i].indicator;
        }
    }
}

// The lengths the driver wrote for the fetched row, into the caller's entries.
void DeliverColumnLengths(PDBSLOCALSTATEMENT_S stmt) {
    // Nothing is delivered unless both the caller's entries and the driver's length words exist.
    if (stmt->columns == nullptr || stmt->columnlengths == nullptr) {
        return;
    }
    for (std::int32_t i = 0; i < stmt->columns->count; ++i) {
        // SQLLEN is 64 bits wide on 64-bit platforms. A length of 5000000000 arrives as
        // 2147483647, while SQL_NULL_DATA (-1) lies inside the range and reaches the caller
        // unchanged.
        stmt->columns->items[i].indicator = static_cast<std::int32_t>(std::clamp<SQLLEN>(
            stmt->columnlengths[i].length, std::numeric_limits<std::int32_t>::min(),
            std::numeric_limits<std::int32_t>::max()));
    }
}

}  // namespace

DBCRETURN DBSLocalExecDirectS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement,
                              const KSCHAR_T* Sql, DBCLEN cSql) {
    // ODBC reads bound lengths when the statement runs, not when they are bound, so the copy has
    // to come before the call.
    RefreshParamLengths(Statement);
    return Report(hMsgQueue, Statement,
                  SQLExecDirect(Statement->stmt, SqlText(Sql), Sql != nullptr ? cSql : 0));
}

DBCRETURN DBSLocalPrepareS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement, const KSCHAR_T* Sql,
                           DBCLEN cSql) {
    // Preparing sends no parameter values, so the lengths are not refreshed here; DBSLocalExecuteS
    // does that before each run.
    return Report(hMsgQueue, Statement,
                  SQLPrepare(Statement->stmt, SqlText(Sql), Sql != nullptr ? cSql : 0));
}

DBCRETURN DBSLocalExecuteS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement) {
    // A prepared statement can run again with other lengths without a new bind, because the
    // caller's present values are copied each time.
    RefreshParamLengths(Statement);
    return Report(hMsgQueue, Statement, SQLExecute(Statement->stmt));
}

DBCRETURN DBSLocalFetchS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement) {
    SQLRETURN rc = SQLFetch(Statement->stmt);
    // At the end of the rows SQLFetch returns SQL_NO_DATA, which does not count as success, so the
    // caller's entries keep the lengths of the last row. A row with a warning, such as a truncated
    // value, is still delivered.
    if (SQL_SUCCEEDED(rc)) {
        DeliverColumnLengths(Statement);
    }
    return Report(hMsgQueue, Statement, rc);
}

DBCRETURN DBSLocalCloseCursorS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement) {
    // The results of a text of several statements are taken one by one
    // first: a driver that sends the text whole (MariaDB's) returns them
    // only as the server runs each statement, so that every statement has
    // run when the cursor is closed, not some time after.
    while (SQL_SUCCEEDED(SQLMoreResults(Statement->stmt))) {
    }
    // SQL_CLOSE drops the cursor but keeps the handle, its bindings and a prepared text for
    // another run. Unlike SQLCloseCursor, it raises no error when no cursor is open.
    SQLFreeStmt(Statement->stmt, SQL_CLOSE);
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DBSLocalTablesS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement,
                          const KSCHAR_T* Catalog, DBCLEN cCatalog, const KSCHAR_T* Schema,
                          DBCLEN cSchema, const KSCHAR_T* Table, DBCLEN cTable,
                          const KSCHAR_T* TableType, DBCLEN cTableType) {
    // The answer is an ordinary result set on the statement, to be read with DBSLocalFetchS and
    // ended with DBSLocalCloseCursorS like that of a query.
    return Report(
        hMsgQueue, Statement,
        SQLTables(Statement->stmt, SqlText(Catalog), NameLength(Catalog, cCatalog), SqlText(Schema),
                  NameLength(Schema, cSchema), SqlText(Table), NameLength(Table, cTable),
                  SqlText(TableType), NameLength(TableType, cTableType)));
}

DBCRETURN DBSLocalColumnsS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement,
                           const KSCHAR_T* Catalog, DBCLEN cCatalog, const KSCHAR_T* Schema,
                           DBCLEN cSchema, const KSCHAR_T* Table, DBCLEN cTable,
                           const KSCHAR_T* Column, DBCLEN cColumn) {
    return Report(
        hMsgQueue, Statement,
        SQLColumns(Statement->stmt, SqlText(Catalog), NameLength(Catalog, cCatalog),
                   SqlText(Schema), NameLength(Schema, cSchema), SqlText(Table),
                   NameLength(Table, cTable), SqlText(Column), NameLength(Column, cColumn)));
}

DBCRETURN DBSLocalStatisticsS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement,
                              const KSCHAR_T* Catalog, DBCLEN cCatalog, const KSCHAR_T* Schema,
                              DBCLEN cSchema, const KSCHAR_T* Table, DBCLEN cTable) {
    // SQL_INDEX_ALL asks for unique and other indexes alike. SQL_QUICK lets the driver leave out
    // cardinality and page counts that are not readily at hand, so callers cannot rely on them.
    return Report(hMsgQueue, Statement,
                  SQLStatistics(Statement->stmt, SqlText(Catalog), NameLength(Catalog, cCatalog),
                                SqlText(Schema), NameLength(Schema, cSchema), SqlText(Table),
                                NameLength(Table, cTable), SQL_INDEX_ALL, SQL_QUICK));
}

DBCRETURN DBSLocalPrimaryKeysS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement,
                               const KSCHAR_T* Catalog, DBCLEN cCatalog, const KSCHAR_T* Schema,
                               DBCLEN cSchema, const KSCHAR_T* Table, DBCLEN cTable) {
    return Report(hMsgQueue, Statement,
                  SQLPrimaryKeys(Statement->stmt, SqlText(Catalog), NameLength(Catalog, cCatalog),
                                 SqlText(Schema), NameLength(Schema, cSchema), SqlText(Table),
                                 NameLength(Table, cTable)));
}

DBCRETURN DBSLocalGetTypeInfoS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement) {
    return Report(hMsgQueue, Statement, SQLGetTypeInfo(Statement->stmt, SQL_ALL_TYPES));
}
