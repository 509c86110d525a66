// The data-access client: the one interface through which the ODBC driver
// reaches a data source. It logs on, prepares and executes statements,
// describes parameters and result columns, fetches and scrolls rows, and
// serves table, user and privilege administration and table events.
//
// Every operation takes the caller's message queue first and reports there;
// a result named "code" is DBCGetMsgCodeS of the queue afterwards. Handles
// are opaque; a null handle means none or failure. A location is where the
// work is done: an empty location name runs the SQL engine in this process,
// any other name a data-access server named in "kestrum.ini". Each operation
// on a location or statement passes to the implementation of the location's
// kind (lib/brisant/implementation.h).
//
// Operations that reach the data source do nothing when the queue already
// reports an error at entry, and give the queue's code, or their null or
// zero result.
//
// Ownership: the records of BNDescribeColS, BNGetParamS and BNFetchS belong
// to the statement; lists and records of the table and user operations are
// allocated in the heap the caller passes and freed with it.
//
// Calls on one location and its statements are serialised by a lock of the
// location, so that statements of one connection may be used from several
// threads (one thread per statement at a time).
#pragma once

#include <cstdint>

#include "lib/base/memory/heap.h"
#include "lib/base/containers/list.h"
#include "lib/brisant/records.h"
#include "lib/dbc/messages/types.h"
#include "lib/dbc/datatypes/value_types.h"

// Kinds of location.
constexpr std::int32_t BN_LOCATION_IN_PROCESS = 0;
constexpr std::int32_t BN_LOCATION_SERVER = 1;    // named in "kestrum.ini"
constexpr std::int32_t BN_LOCATION_DETACHED = 2;  // a server started as a child process

// Scopes of BNGetTableListS.
constexpr int BN_TABLES_ALL = 0;
constexpr int BN_TABLES_SYSTEM = 1;  // TABLE_TYPE "SYSTEM TABLE" in SYSTABLES

// Client environments and table events.
DBCHANDLE BNCreateEnvironmentS(DBCHANDLE hMsgQueue);
// Disconnects every location still connected with the environment.
DBCRETURN BNDestroyEnvironmentS(DBCHANDLE hMsgQueue, DBCHANDLE hEnvironment);
// Calls `Procedure` with `Parameter` for the events of `Mask` on the table;
// a handler already registered with the same procedure and parameter gets
// the new events added to its mask.
DBCRETURN BNRegisterEventHandlerS(DBCHANDLE hMsgQueue, DBCHANDLE hEnvironment,
                                  const KSTCHAR_T* Schema, DBCLEN cSchema, const KSTCHAR_T* Table,
                                  DBCLEN cTable, BNEVENTMASK Mask, BNEVENTPROC Procedure,
                                  void* Parameter);
// Reads column `iColumn` (from 1) of the row of the event being delivered.
DBCRETURN BNGetDataS(DBCHANDLE hMsgQueue, DBCHANDLE hEventTable, int iColumn, DBCVALUE* Value);

// Logon and locations. `hWnd` is the owner of logon dialogs (null: none).
// The completed attribute string is written to `Output` when given.
DBCHANDLE BNLogonS(DBCHANDLE hMsgQueue, DBCHANDLE hWnd, const KSTCHAR_T* Attributes,
                   DBCLEN cAttributes, KSTCHAR_T* Output, DBCLEN cOutputMax, int Prompt);
DBCRETURN BNLogonPromptS(DBCHANDLE hMsgQueue, DBCHANDLE hWnd, const KSTCHAR_T* Attributes,
                         DBCLEN cAttributes, KSTCHAR_T* Output, DBCLEN cOutputMax);
// A location handle, or null. `hEnvironment` may be null.
DBCHANDLE BNConnectS(DBCHANDLE hMsgQueue, DBCHANDLE hEnvironment, const KSTCHAR_T* Location,
                     DBCLEN cLocation, const KSTCHAR_T* TransportAttributes,
                     DBCLEN cTransportAttributes, const KSTCHAR_T* CatalogAttributes,
                     DBCLEN cCatalogAttributes);
// Releases the location whatever the queue holds.
DBCRETURN BNDisconnectS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation);
// Ends the location's transaction (a commit; a rollback cannot take back
// the changes either): what its statements keep unwritten is written and
// made durable, whatever the queue holds.
DBCRETURN BNEndTransactionS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation);
DBCRETURN BNCreateCatalogS(DBCHANDLE hMsgQueue, const KSTCHAR_T* Location, DBCLEN cLocation,
                           const KSTCHAR_T* TransportAttributes, DBCLEN cTransportAttributes,
                           const KSTCHAR_T* CatalogAttributes, DBCLEN cCatalogAttributes);

// Statements.
DBCHANDLE BNPrepareS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, const KSTCHAR_T* Sql, DBCLEN cSql,
                     const KSTCHAR_T* Attributes, DBCLEN cAttributes);
DBCRETURN BNSetStatementAttrsS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement,
                               const KSTCHAR_T* Attributes, DBCLEN cAttributes);
DBCRETURN BNExecuteS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement);
// Code 100 for a null statement or when there is no further result.
DBCRETURN BNNextResultS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement);
std::int32_t BNRowCountS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement);
DBCRETURN BNCloseResultS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement);
int BNUpdatableResultS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement);
int BNNumResultColsS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement);
// Null for a number outside 1 to the column count.
BNCOLUMN_S* BNDescribeColS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement, int iColumn);
int BNNumParamsS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement);
// Null for a number outside 1 to the parameter count.
BNPARAM_S* BNGetParamS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement, int iParam);
// Keeps `Values[1]` to `Values[Count]` (element 0 is not used) for the next
// execution; the caller keeps the values alive until then.
DBCRETURN BNPutParamsS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement, int Count, PDBCVALUE* Values);
// Position 0 is before the first row, n on row n, -1 on the last row; the
// next fetch delivers the row after the position.
DBCRETURN BNSetCursorPositionS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement, std::int32_t Position);
std::int32_t BNGetCursorPositionS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement);
// The next row, or null: code 100 after the last row (and for a null
// statement), or the error in the queue.
BNRESULTROW_S* BNFetchS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement);
// Releases the statement whatever the queue holds.
DBCRETURN BNFreeStatementHandleS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement);
// Asks the execution or fetch running on the statement in another thread
// to stop; it ends with "HY008". Takes no lock and registers nothing (the
// queue may be null), so it may be called while another thread runs the
// statement, but not while one frees it. A null statement does nothing.
DBCRETURN BNCancelS(DBCHANDLE hMsgQueue, DBCHANDLE hStatement);

// Administration of tables and users.
std::int32_t BNNumTableRowsS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, BNTABLE_S* Table);
// A list of BNTABLEENTRY_S in `Heap` (scope BN_TABLES_ALL or BN_TABLES_SYSTEM).
KSLIST BNGetTableListS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, KSHEAP Heap, int Scope);
BNTABLE_S* BNLoadTableS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, KSHEAP Heap,
                        const KSTCHAR_T* Schema, DBCLEN cSchema, const KSTCHAR_T* Table,
                        DBCLEN cTable);
DBCRETURN BNNewTableS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, BNTABLE_S* Table);
DBCRETURN BNUpdateTableS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, const KSTCHAR_T* Schema,
                         DBCLEN cSchema, const KSTCHAR_T* Name, DBCLEN cName, BNTABLE_S* Table);
DBCRETURN BNDeleteTableS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, const KSTCHAR_T* Schema,
                         DBCLEN cSchema, const KSTCHAR_T* Table, DBCLEN cTable);
DBCRETURN BNGetFileInfoS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, const KSTCHAR_T* FileName,
                         DBCLEN cFileName, const KSTCHAR_T* Mode, DBCLEN cMode, int* FileType,
                         KSTCHAR_T* Attributes, DBCLEN cAttributesMax);
// A list of BNUSER_S in `Heap`.
KSLIST BNGetUserListS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, KSHEAP Heap);
BNUSER_S* BNLoadUserS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, KSHEAP Heap,
                      const KSTCHAR_T* UserId, DBCLEN cUserId);
DBCRETURN BNNewUserS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, BNUSER_S* User);
DBCRETURN BNUpdateUserS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, const KSTCHAR_T* UserId,
                        DBCLEN cUserId, BNUSER_S* User);
DBCRETURN BNDeleteUserS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation, const KSTCHAR_T* UserId,
                        DBCLEN cUserId);
