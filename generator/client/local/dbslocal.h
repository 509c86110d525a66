// The local back end of the database client: connections through the ODBC
// driver manager with ODBC 2 behaviour. Reached only through dbsclient.h;
// every operation takes the caller's queue first and, unless it creates
// something, returns the queue's code.
#pragma once

#include <cstdint>

#include "generator/client/dbsclient.h"
#include "lib/base/containers/list.h"
#include "lib/odbc/dbmskind.h"
#include "lib/odbc/odbcapi.h"

// DBMS kinds that change what the back end does.
constexpr int DBS_DBMS_OTHER = static_cast<int>(ks::odbc::DbmsKind::kOther);
constexpr int DBS_DBMS_SQLSERVER = static_cast<int>(ks::odbc::DbmsKind::kSqlServer);
constexpr int DBS_DBMS_INFORMIX = static_cast<int>(ks::odbc::DbmsKind::kInformix);
constexpr int DBS_DBMS_ORACLE = static_cast<int>(ks::odbc::DbmsKind::kOracle);

struct tagDBSLOCALCONNECTION_S {
    KSHEAP heap;
    SQLHENV env;
    SQLHDBC dbc;  // null when every statement has a connection of its own
    DBSINFO_S info;
    KSCHAR_T* connstr;    // completed string of the first connect
    KSCHAR_T* requested;  // the caller's string without the prompt keyword
    KSLIST statements;    // open PDBSLOCALSTATEMENT_S
    int dbmskind;
    std::int16_t describeparams;  // the driver offers SQLDescribeParam
};
using DBSLOCALCONNECTION_S = tagDBSLOCALCONNECTION_S;
using PDBSLOCALCONNECTION_S = tagDBSLOCALCONNECTION_S*;

// The driver's length/indicator words of one bound entry. ODBC writes and
// reads SQLLEN, the caller's records hold 32 bits: parameters are copied in
// before each execution, columns copied out after each fetch.
struct tagDBSLOCALLENGTH_S {
    SQLLEN length;
    int live;  // 0: bound without a length/indicator
};
using DBSLOCALLENGTH_S = tagDBSLOCALLENGTH_S;

struct tagDBSLOCALSTATEMENT_S {
    PDBSLOCALCONNECTION_S connection;
    SQLHDBC dbc;    // own connection, or null when the shared one is used
    int connected;  // the own connection is connected
    SQLHSTMT stmt;
    PDBSBINDINGS_S params;  // bound arrays and their length words
    DBSLOCALLENGTH_S* paramlengths;
    PDBSBINDINGS_S columns;
    DBSLOCALLENGTH_S* columnlengths;
};
using DBSLOCALSTATEMENT_S = tagDBSLOCALSTATEMENT_S;
using PDBSLOCALSTATEMENT_S = tagDBSLOCALSTATEMENT_S*;

PDBSLOCALCONNECTION_S DBSLocalConnectS(DBCHANDLE hMsgQueue, const KSCHAR_T* ConnStr,
                                       DBCLEN cConnStr, KSCHAR_T* ConnStrOut,
                                       DBCLEN cConnStrOutMax);
DBCRETURN DBSLocalDisconnectS(DBCHANDLE hMsgQueue, PDBSLOCALCONNECTION_S Connection);
PDBSINFO_S DBSLocalGetConnectInfoS(PDBSLOCALCONNECTION_S Connection);

PDBSLOCALSTATEMENT_S DBSLocalAllocStatementS(DBCHANDLE hMsgQueue, PDBSLOCALCONNECTION_S Connection);
DBCRETURN DBSLocalFreeStatementS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement);
int DBSLocalBeginTransactionS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement);
DBCRETURN DBSLocalEndTransactionS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement, int Commit);

DBCRETURN DBSLocalExecDirectS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement,
                              const KSCHAR_T* Sql, DBCLEN cSql);
DBCRETURN DBSLocalPrepareS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement, const KSCHAR_T* Sql,
                           DBCLEN cSql);
DBCRETURN DBSLocalExecuteS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement);
DBCRETURN DBSLocalFetchS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement);
DBCRETURN DBSLocalCloseCursorS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement);

DBCRETURN DBSLocalDescribeParamsS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement,
                                  PDBSBINDINGS_S Bindings);
DBCRETURN DBSLocalDescribeColumnsS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement,
                                   PDBSBINDINGS_S Bindings);
DBCRETURN DBSLocalBindParamsS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement,
                              PDBSBINDINGS_S Bindings);
DBCRETURN DBSLocalBindColumnsS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement,
                               PDBSBINDINGS_S Bindings);

DBCRETURN DBSLocalTablesS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement,
                          const KSCHAR_T* Catalog, DBCLEN cCatalog, const KSCHAR_T* Schema,
                          DBCLEN cSchema, const KSCHAR_T* Table, DBCLEN cTable,
                          const KSCHAR_T* TableType, DBCLEN cTableType);
DBCRETURN DBSLocalColumnsS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement,
                           const KSCHAR_T* Catalog, DBCLEN cCatalog, const KSCHAR_T* Schema,
                           DBCLEN cSchema, const KSCHAR_T* Table, DBCLEN cTable,
                           const KSCHAR_T* Column, DBCLEN cColumn);
DBCRETURN DBSLocalStatisticsS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement,
                              const KSCHAR_T* Catalog, DBCLEN cCatalog, const KSCHAR_T* Schema,
                              DBCLEN cSchema, const KSCHAR_T* Table, DBCLEN cTable);
DBCRETURN DBSLocalPrimaryKeysS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement,
                               const KSCHAR_T* Catalog, DBCLEN cCatalog, const KSCHAR_T* Schema,
                               DBCLEN cSchema, const KSCHAR_T* Table, DBCLEN cTable);
DBCRETURN DBSLocalGetTypeInfoS(DBCHANDLE hMsgQueue, PDBSLOCALSTATEMENT_S Statement);

namespace ks::client {

// Fills the connection information from the driver (step 5 of the connect).
void LoadConnectInfo(DBCHANDLE hMsgQueue, PDBSLOCALCONNECTION_S Connection);
// The DBMS kind of a DBMS name.
int DbmsKindOf(const char* dbmsName);
// The major version in the first two characters of SQL_DRIVER_ODBC_VER.
int OdbcMajorVersion(const char* odbcVersion);
// The four DDL flags of the information: fixed for drivers before ODBC 3
// (table constraints only on Oracle), else from the SQL_CREATE_TABLE and
// SQL_DDL_INDEX bits.
void SetDdlFlags(DBSINFO_S& info, int odbcMajor, int dbmsKind, std::uint32_t createTable,
                 std::uint32_t ddlIndex);

}  // namespace ks::client

namespace ks::client::testing {

// Makes every later connect take `value` as the driver's answer for
// SQL_MAX_CONCURRENT_ACTIVITIES; a negative value restores the driver's.
void ForceMaxConcurrentActivities(int value);

}  // namespace ks::client::testing
