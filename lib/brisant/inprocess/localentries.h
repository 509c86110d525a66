// The in-process implementation by the names of its operations: the client
// operation's name with "Local" before the final "S". Each entry holds the
// operation on the in-process records below; the client reaches it through
// its register of kinds (lib/brisant/implementation.h), whose methods on
// these records are the entries (localentries.cpp).
//
// A null record gives DBC_INVALID_HANDLE, null or 0 and nothing in the queue.
//
// Records of this module:
// - LOCATIONDATA: a location (its engine session with the open catalog, the
//   logged-on user, the administrator and load-privileges flags, the
//   "Environment" value);
// - STATEMENTDATA: a statement (the engine's statement, its execution unit
//   and current result, parameters, result columns and row);
// - ENVIRONMENTDATA: the table events of a client environment (the engine's
//   event environment and its event tables);
// - EVENTTABLEDATA: the handlers of one table; EVENTHANDLERDATA: one
//   handler with its mask.
#pragma once

#include <cstdint>
#include <memory>

#include "lib/brisant/inprocess/engine/engineevents.h"
#include "lib/brisant/inprocess/engine/enginestatement.h"
#include "lib/brisant/inprocess/inprocesslocation.h"

namespace ks::brisant::inprocess {

using LOCATIONDATA = InProcessLocation;
using PLOCATIONDATA = LOCATIONDATA*;
using STATEMENTDATA = engine::EngineStatement;
using PSTATEMENTDATA = STATEMENTDATA*;
using ENVIRONMENTDATA = engine::EngineEvents;
using PENVIRONMENTDATA = ENVIRONMENTDATA*;
using EVENTTABLEDATA = engine::EngineEvents::Table;
using PEVENTTABLEDATA = EVENTTABLEDATA*;
using EVENTHANDLERDATA = engine::EngineEvents::Handler;
using PEVENTHANDLERDATA = EVENTHANDLERDATA*;

// Environments and table events.
std::shared_ptr<ENVIRONMENTDATA> BNCreateEnvironmentLocalS(DBCHANDLE hMsgQueue);
DBCRETURN BNDestroyEnvironmentLocalS(DBCHANDLE hMsgQueue,
                                     std::shared_ptr<ENVIRONMENTDATA>& Environment);
DBCRETURN BNRegisterEventHandlerLocalS(DBCHANDLE hMsgQueue, ENVIRONMENTDATA& Environment,
                                       const KSTCHAR_T* Schema, DBCLEN cSchema,
                                       const KSTCHAR_T* Table, DBCLEN cTable, BNEVENTMASK Mask,
                                       EventHandler* Handler);

// Locations: null with the reason in the queue (code 99 without a message
// for a refused logon).
std::unique_ptr<LOCATIONDATA> BNConnectLocalS(
    DBCHANDLE hMsgQueue, std::shared_ptr<ENVIRONMENTDATA> Environment, const KSTCHAR_T* Location,
    DBCLEN cLocation, const KSTCHAR_T* LocationAttributes, DBCLEN cLocationAttributes,
    const KSTCHAR_T* CatalogAttributes, DBCLEN cCatalogAttributes);
DBCRETURN BNDisconnectLocalS(DBCHANDLE hMsgQueue, LOCATIONDATA* Location);

// Statements.
std::unique_ptr<STATEMENTDATA> BNPrepareLocalS(DBCHANDLE hMsgQueue, LOCATIONDATA* Location,
                                               const KSTCHAR_T* Sql, DBCLEN cSql,
                                               const KSTCHAR_T* Attributes, DBCLEN cAttributes);
DBCRETURN BNSetStatementAttrsLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement,
                                    const KSTCHAR_T* Attributes, DBCLEN cAttributes);
DBCRETURN BNExecuteLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement);
DBCRETURN BNNextResultLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement);
std::int32_t BNRowCountLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement);
DBCRETURN BNCloseResultLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement);
int BNUpdatableResultLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement);
int BNNumResultColsLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement);
BNCOLUMN_S* BNDescribeColLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement, int iColumn);
int BNNumParamsLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement);
BNPARAM_S* BNGetParamLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement, int iParam);
DBCRETURN BNPutParamsLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement, int Count,
                            PDBCVALUE* Values);
DBCRETURN BNSetCursorPositionLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement,
                                    std::int32_t Position);
std::int32_t BNGetCursorPositionLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement);
BNRESULTROW_S* BNFetchLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement);
// Ends the statement; the caller frees the record.
DBCRETURN BNFreeStatementHandleLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement);
// Column `iColumn` of the row of the event being delivered.
DBCRETURN BNGetDataLocalS(DBCHANDLE hMsgQueue, EventRow& Row, int iColumn, DBCVALUE* Value);

// Catalogs and table definitions.
DBCRETURN BNCreateCatalogLocalS(DBCHANDLE hMsgQueue, const KSTCHAR_T* Location, DBCLEN cLocation,
                                const KSTCHAR_T* LocationAttributes, DBCLEN cLocationAttributes,
                                const KSTCHAR_T* CatalogAttributes, DBCLEN cCatalogAttributes);
std::int32_t BNNumTableRowsLocalS(DBCHANDLE hMsgQueue, LOCATIONDATA* Location, BNTABLE_S* Table);
KSLIST BNGetTableListLocalS(DBCHANDLE hMsgQueue, LOCATIONDATA* Location, KSHEAP Heap, int Scope);
BNTABLE_S* BNLoadTableLocalS(DBCHANDLE hMsgQueue, LOCATIONDATA* Location, KSHEAP Heap,
                             const KSTCHAR_T* Schema, DBCLEN cSchema, const KSTCHAR_T* Table,
                             DBCLEN cTable);
DBCRETURN BNNewTableLocalS(DBCHANDLE hMsgQueue, LOCATIONDATA* Location, BNTABLE_S* Table);
DBCRETURN BNUpdateTableLocalS(DBCHANDLE hMsgQueue, LOCATIONDATA* Location, const KSTCHAR_T* Schema,
                              DBCLEN cSchema, const KSTCHAR_T* Name, DBCLEN cName,
                              BNTABLE_S* Table);
DBCRETURN BNDeleteTableLocalS(DBCHANDLE hMsgQueue, LOCATIONDATA* Location, const KSTCHAR_T* Schema,
                              DBCLEN cSchema, const KSTCHAR_T* Table, DBCLEN cTable);
DBCRETURN BNGetFileInfoLocalS(DBCHANDLE hMsgQueue, LOCATIONDATA* Location,
                              const KSTCHAR_T* FileName, DBCLEN cFileName, const KSTCHAR_T* Mode,
                              DBCLEN cMode, int* FileType, KSTCHAR_T* Attributes,
                              DBCLEN AttributesMax);

// Users and their table privileges.
KSLIST BNGetUserListLocalS(DBCHANDLE hMsgQueue, LOCATIONDATA* Location, KSHEAP Heap);
BNUSER_S* BNLoadUserLocalS(DBCHANDLE hMsgQueue, LOCATIONDATA* Location, KSHEAP Heap,
                           const KSTCHAR_T* UserId, DBCLEN cUserId);
DBCRETURN BNNewUserLocalS(DBCHANDLE hMsgQueue, LOCATIONDATA* Location, BNUSER_S* User);
DBCRETURN BNUpdateUserLocalS(DBCHANDLE hMsgQueue, LOCATIONDATA* Location, const KSTCHAR_T* UserId,
                             DBCLEN cUserId, BNUSER_S* User);
DBCRETURN BNDeleteUserLocalS(DBCHANDLE hMsgQueue, LOCATIONDATA* Location, const KSTCHAR_T* UserId,
                             DBCLEN cUserId);

}  // namespace ks::brisant::inprocess
