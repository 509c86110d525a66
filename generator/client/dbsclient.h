// The database client layer: the one interface through which the generators
// and the repository reach a database.
//
// A connection is served locally, through the ODBC driver manager, or by a
// remote database service; the server name chosen at connect decides (blank
// or empty: local). Every operation takes the caller's message queue first
// and reports there; an operation that creates something returns it or
// null, every other returns DBCGetMsgCodeS of the queue after the call (the
// whole queue, not only this call). A null handle does nothing and returns
// the queue's code. Strings come with a length, DBC_NTS for NUL-terminated.
//
// DBSBINDING_S, DBSBINDINGS_S and DBSINFO_S cross deliverable boundaries by
// layout: their field order and widths never change.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/base/memory/heap.h"
#include "lib/dbc/messages/types.h"

// One parameter or result-column binding, owned by the caller.
struct tagDBSBINDING_S {
    std::int16_t ctype;       // ODBC C data type code
    std::int16_t scale;       // decimal digits
    std::int32_t namemax;     // capacity of `name`, NUL included
    std::int32_t namelength;  // length of the name a column describe returned
    KSCHAR_T* name;           // caller's name buffer, or null
    std::int32_t size;        // capacity of `data`; a parameter's column size fallback
    std::int32_t indicator;   // data length, -1 for NULL; a describe's column size
    void* data;               // caller's data buffer
};
using DBSBINDING_S = tagDBSBINDING_S;
using PDBSBINDING_S = tagDBSBINDING_S*;

// The array every describe and bind takes. A describe fills at most capacity
// entries and stores the true count; binds use the entries up to count, so
// the caller lowers count to capacity before binding.
struct tagDBSBINDINGS_S {
    std::int32_t capacity;
    std::int32_t count;
    PDBSBINDING_S items;
};
using DBSBINDINGS_S = tagDBSBINDINGS_S;
using PDBSBINDINGS_S = tagDBSBINDINGS_S*;

// Connection information. Strings are NUL-terminated copies owned by the
// connection; a value the database did not give, or gave blank, is null.
struct tagDBSINFO_S {
    KSBYTE_T createtable;       // CREATE TABLE is supported
    KSBYTE_T tableconstraints;  // CREATE TABLE takes PRIMARY KEY and UNIQUE
    KSBYTE_T createindex;       // CREATE INDEX is supported
    KSBYTE_T dropindex;         // DROP INDEX is supported
    KSCHAR_T* quotechar;        // identifier quote string
    KSCHAR_T* binaryname;       // native type names by SQL type
    KSCHAR_T* varbinaryname;
    KSCHAR_T* longvarbinaryname;
    std::int32_t longvarbinaryparams;  // LONGVARBINARY takes a create parameter
    KSCHAR_T* charname;
    KSCHAR_T* varcharname;
    KSCHAR_T* longvarcharname;
    std::int32_t longvarcharparams;  // LONGVARCHAR takes a create parameter
    KSCHAR_T* tinyintname;
    KSCHAR_T* smallintname;
    KSCHAR_T* integername;
    KSCHAR_T* realname;
    KSCHAR_T* floatname;
    KSCHAR_T* doublename;
    KSCHAR_T* numericname;
    KSCHAR_T* decimalname;
    KSCHAR_T* dbmsname;
    KSCHAR_T* dbmsversion;
    KSCHAR_T* drivername;
    KSCHAR_T* driverversion;
    KSCHAR_T* driverodbcversion;
};
using DBSINFO_S = tagDBSINFO_S;
using PDBSINFO_S = tagDBSINFO_S*;

#if INTPTR_MAX == INT64_MAX
static_assert(sizeof(DBSBINDING_S) == 40 && offsetof(DBSBINDING_S, name) == 16 &&
              offsetof(DBSBINDING_S, size) == 24 && offsetof(DBSBINDING_S, indicator) == 28 &&
              offsetof(DBSBINDING_S, data) == 32);
static_assert(sizeof(DBSBINDINGS_S) == 16 && offsetof(DBSBINDINGS_S, items) == 8);
static_assert(sizeof(DBSINFO_S) == 184 && offsetof(DBSINFO_S, quotechar) == 8 &&
              offsetof(DBSINFO_S, longvarbinaryparams) == 40 &&
              offsetof(DBSINFO_S, charname) == 48 && offsetof(DBSINFO_S, longvarcharparams) == 72 &&
              offsetof(DBSINFO_S, tinyintname) == 80 && offsetof(DBSINFO_S, dbmsname) == 144 &&
              offsetof(DBSINFO_S, driverodbcversion) == 176);
#endif

struct tagDBSLOCALCONNECTION_S;
struct tagDBSLOCALSTATEMENT_S;

// Length of the decimal identifiers a database service hands out.
constexpr std::size_t DBS_IDENTIFIER_LENGTH = 32;

// The connection handle, opaque to callers: zero-filled in a heap of its own
// that everything the connection allocates lives in.
struct tagDBSCONNECTION_S {
    KSHEAP heap;
    int remote;               // 1: database service, 0: local ODBC
    DBCHANDLE transportenv;   // remote only
    DBCHANDLE transportconn;  // remote only; null once a broken reply closed it
    DBCHANDLE codetable;      // remote only: the server section's code table
    tagDBSLOCALCONNECTION_S* local;
    KSCHAR_T session[DBS_IDENTIFIER_LENGTH + 1];  // remote only
    PDBSINFO_S info;                              // remote only: received at connect
};
using DBSCONNECTION_S = tagDBSCONNECTION_S;
using PDBSCONNECTION_S = tagDBSCONNECTION_S*;

// The statement handle, zero-filled in its connection's heap.
struct tagDBSSTATEMENT_S {
    PDBSCONNECTION_S connection;
    int remote;
    PDBSBINDINGS_S params;   // last array bound, kept alive by the caller
    PDBSBINDINGS_S columns;  // last array bound, kept alive by the caller
    tagDBSLOCALSTATEMENT_S* local;
    KSCHAR_T statement[DBS_IDENTIFIER_LENGTH + 1];  // remote only
};
using DBSSTATEMENT_S = tagDBSSTATEMENT_S;
using PDBSSTATEMENT_S = tagDBSSTATEMENT_S*;

// A connection, or null. `Server` (trailing blanks ignored) names the
// database service; empty connects locally with `ConnStr`. The completed
// connection string goes to `ConnStrOut` when it is not null.
PDBSCONNECTION_S DBSConnectS(DBCHANDLE hMsgQueue, const KSCHAR_T* Server, DBCLEN cServer,
                             const KSCHAR_T* ConnStr, DBCLEN cConnStr, KSCHAR_T* ConnStrOut,
                             DBCLEN cConnStrOutMax);
// Closes the connection unless the queue holds an error; the handle is gone
// in every case. Statements must be freed first.
DBCRETURN DBSDisconnectS(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection);
// The connection information, or null when the queue holds an error.
PDBSINFO_S DBSGetConnectInfoS(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection);

PDBSSTATEMENT_S DBSAllocStatementS(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection);
DBCRETURN DBSExecDirectS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement, const KSCHAR_T* Sql,
                         DBCLEN cSql);
DBCRETURN DBSPrepareS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement, const KSCHAR_T* Sql,
                      DBCLEN cSql);
// Describe into at most capacity entries; count receives the true number.
DBCRETURN DBSDescribeParamsS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement,
                             PDBSBINDINGS_S Bindings);
DBCRETURN DBSDescribeColumnsS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement,
                              PDBSBINDINGS_S Bindings);
// Bind the first count entries; the array stays the caller's and must
// outlive every execute and fetch. Values may change between executions.
DBCRETURN DBSBindParamsS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement, PDBSBINDINGS_S Bindings);
DBCRETURN DBSBindColumnsS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement, PDBSBINDINGS_S Bindings);
DBCRETURN DBSExecuteS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement);
DBCRETURN DBSTablesS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement, const KSCHAR_T* Catalog,
                     DBCLEN cCatalog, const KSCHAR_T* Schema, DBCLEN cSchema, const KSCHAR_T* Table,
                     DBCLEN cTable, const KSCHAR_T* TableType, DBCLEN cTableType);
// The next four exist only on local connections.
DBCRETURN DBSColumnsS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement, const KSCHAR_T* Catalog,
                      DBCLEN cCatalog, const KSCHAR_T* Schema, DBCLEN cSchema,
                      const KSCHAR_T* Table, DBCLEN cTable, const KSCHAR_T* Column, DBCLEN cColumn);
DBCRETURN DBSStatisticsS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement, const KSCHAR_T* Catalog,
                         DBCLEN cCatalog, const KSCHAR_T* Schema, DBCLEN cSchema,
                         const KSCHAR_T* Table, DBCLEN cTable);
// SQLPrimaryKeys: the columns of the table's primary key, where the driver names one.
DBCRETURN DBSPrimaryKeysS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement, const KSCHAR_T* Catalog,
                          DBCLEN cCatalog, const KSCHAR_T* Schema, DBCLEN cSchema,
                          const KSCHAR_T* Table, DBCLEN cTable);
DBCRETURN DBSGetTypeInfoS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement);
// 100 when no row is left; the caller resets that code after its loop.
DBCRETURN DBSFetchS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement);
DBCRETURN DBSCloseCursorS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement);
DBCRETURN DBSFreeStatementS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement);

// A transaction on the statement's connection: autocommit off until
// DBSEndTransactionS. 1 when one began; 0, with nothing reported, where none
// can: a remote statement, or a driver without transactions.
int DBSBeginTransactionS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement);
// Commits (`Commit` non-zero) or rolls back what the statement's connection
// did since the begin, and turns autocommit on again.
DBCRETURN DBSEndTransactionS(DBCHANDLE hMsgQueue, PDBSSTATEMENT_S Statement, int Commit);
