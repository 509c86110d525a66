#include "lib/brisant/inprocess/localentries.h"

#include "lib/brisant/client_records.h"

namespace ks::brisant::inprocess {
namespace {

// `body` on the record, or `none` for a null one.
template <typename Record, typename Result, typename Body>
Result On(Record* record, Result none, Body body) {
    return record == nullptr ? none : body(*record);
}

}  // namespace

std::shared_ptr<ENVIRONMENTDATA> BNCreateEnvironmentLocalS(DBCHANDLE hMsgQueue) {
    return engine::EngineEvents::Create(hMsgQueue);
}

DBCRETURN BNDestroyEnvironmentLocalS(DBCHANDLE hMsgQueue,
                                     std::shared_ptr<ENVIRONMENTDATA>& Environment) {
    if (Environment == nullptr) {
        return DBC_INVALID_HANDLE;
    }
    Environment->Clear();
    Environment.reset();
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN BNRegisterEventHandlerLocalS(DBCHANDLE hMsgQueue, ENVIRONMENTDATA& Environment,
                                       const KSTCHAR_T* Schema, DBCLEN cSchema,
                                       const KSTCHAR_T* Table, DBCLEN cTable, BNEVENTMASK Mask,
                                       EventHandler* Handler) {
    return Environment.Register(hMsgQueue,
                                {Text(Schema, cSchema), Text(Table, cTable), Mask, Handler});
}

std::unique_ptr<LOCATIONDATA> BNConnectLocalS(
    DBCHANDLE hMsgQueue, std::shared_ptr<ENVIRONMENTDATA> Environment, const KSTCHAR_T* Location,
    DBCLEN cLocation, const KSTCHAR_T* LocationAttributes, DBCLEN cLocationAttributes,
    const KSTCHAR_T* CatalogAttributes, DBCLEN cCatalogAttributes) {
    ConnectEvents events{std::move(Environment), {}};
    std::unique_ptr<ks::brisant::Location> location = InProcessImplementation().Connect(
        hMsgQueue, Text(Location, cLocation), Text(LocationAttributes, cLocationAttributes),
        Text(CatalogAttributes, cCatalogAttributes), events);
    // The in-process kind makes locations of its own record only.
    return std::unique_ptr<LOCATIONDATA>(static_cast<LOCATIONDATA*>(location.release()));
}

DBCRETURN BNDisconnectLocalS(DBCHANDLE hMsgQueue, LOCATIONDATA* Location) {
    return On(Location, DBC_INVALID_HANDLE, [&](LOCATIONDATA& l) { return l.Disconnect(hMsgQueue); });
}

std::unique_ptr<STATEMENTDATA> BNPrepareLocalS(DBCHANDLE hMsgQueue, LOCATIONDATA* Location,
                                               const KSTCHAR_T* Sql, DBCLEN cSql,
                                               const KSTCHAR_T* Attributes, DBCLEN cAttributes) {
    if (Location == nullptr) {
        return nullptr;
    }
    return Location->Prepare(hMsgQueue, Text(Sql, cSql), Text(Attributes, cAttributes));
}

DBCRETURN BNSetStatementAttrsLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement,
                                    const KSTCHAR_T* Attributes, DBCLEN cAttributes) {
    return On(Statement, DBC_INVALID_HANDLE, [&](STATEMENTDATA& s) {
        return s.SetAttributes(hMsgQueue, Text(Attributes, cAttributes));
    });
}
DBCRETURN BNExecuteLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement) {
    return On(Statement, DBC_INVALID_HANDLE, [&](STATEMENTDATA& s) { return s.Execute(hMsgQueue); });
}
DBCRETURN BNNextResultLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement) {
    return On(Statement, DBC_INVALID_HANDLE,
              [&](STATEMENTDATA& s) { return s.NextResult(hMsgQueue); });
}
std::int32_t BNRowCountLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement) {
    return On(Statement, std::int32_t{0}, [&](STATEMENTDATA& s) { return s.RowCount(hMsgQueue); });
}
DBCRETURN BNCloseResultLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement) {
    return On(Statement, DBC_INVALID_HANDLE,
              [&](STATEMENTDATA& s) { return s.CloseResult(hMsgQueue); });
}
int BNUpdatableResultLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement) {
    return On(Statement, 0, [&](STATEMENTDATA& s) { return s.UpdatableResult(hMsgQueue); });
}
int BNNumResultColsLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement) {
    return On(Statement, 0, [&](STATEMENTDATA& s) { return s.NumResultCols(hMsgQueue); });
}
BNCOLUMN_S* BNDescribeColLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement, int iColumn) {
    return On(Statement, static_cast<BNCOLUMN_S*>(nullptr),
              [&](STATEMENTDATA& s) { return s.DescribeCol(hMsgQueue, iColumn); });
}
int BNNumParamsLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement) {
    return On(Statement, 0, [&](STATEMENTDATA& s) { return s.NumParams(hMsgQueue); });
}
BNPARAM_S* BNGetParamLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement, int iParam) {
    return On(Statement, static_cast<BNPARAM_S*>(nullptr),
              [&](STATEMENTDATA& s) { return s.GetParam(hMsgQueue, iParam); });
}
DBCRETURN BNPutParamsLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement, int Count,
                            PDBCVALUE* Values) {
    return On(Statement, DBC_INVALID_HANDLE,
              [&](STATEMENTDATA& s) { return s.PutParams(hMsgQueue, Count, Values); });
}
DBCRETURN BNSetCursorPositionLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement,
                                    std::int32_t Position) {
    return On(Statement, DBC_INVALID_HANDLE,
              [&](STATEMENTDATA& s) { return s.SetCursorPosition(hMsgQueue, Position); });
}
std::int32_t BNGetCursorPositionLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement) {
    return On(Statement, std::int32_t{0},
              [&](STATEMENTDATA& s) { return s.GetCursorPosition(hMsgQueue); });
}
BNRESULTROW_S* BNFetchLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement) {
    return On(Statement, static_cast<BNRESULTROW_S*>(nullptr),
              [&](STATEMENTDATA& s) { return s.Fetch(hMsgQueue); });
}
DBCRETURN BNFreeStatementHandleLocalS(DBCHANDLE hMsgQueue, STATEMENTDATA* Statement) {
    return On(Statement, DBC_INVALID_HANDLE, [&](STATEMENTDATA& s) { return s.Free(hMsgQueue); });
}
DBCRETURN BNGetDataLocalS(DBCHANDLE hMsgQueue, EventRow& Row, int iColumn, DBCVALUE* Value) {
    return Row.GetData(hMsgQueue, iColumn, Value);
}

DBCRETURN BNCreateCatalogLocalS(DBCHANDLE hMsgQueue, const KSTCHAR_T* Location, DBCLEN cLocation,
                                const KSTCHAR_T* LocationAttributes, DBCLEN cLocationAttributes,
                                const KSTCHAR_T* CatalogAttributes, DBCLEN cCatalogAttributes) {
    return InProcessImplementation().CreateCatalog(hMsgQueue, Text(Location, cLocation),
                                                   Text(LocationAttributes, cLocationAttributes),
                                                   Text(CatalogAttributes, cCatalogAttributes));
}
std::int32_t BNNumTableRowsLocalS(DBCHANDLE hMsgQueue, LOCATIONDATA* Location, BNTABLE_S* Table) {
    return On(Location, std::int32_t{0},
              [&](LOCATIONDATA& l) { return l.NumTableRows(hMsgQueue, Table); });
}
KSLIST BNGetTableListLocalS(DBCHANDLE hMsgQueue, LOCATIONDATA* Location, KSHEAP Heap, int Scope) {
    return On(Location, KSLIST{nullptr},
              [&](LOCATIONDATA& l) { return l.GetTableList(hMsgQueue, Heap, Scope); });
}
BNTABLE_S* BNLoadTableLocalS(DBCHANDLE hMsgQueue, LOCATIONDATA* Location, KSHEAP Heap,
                             const KSTCHAR_T* Schema, DBCLEN cSchema, const KSTCHAR_T* Table,
                             DBCLEN cTable) {
    return On(Location, static_cast<BNTABLE_S*>(nullptr), [&](LOCATIONDATA& l) {
        return l.LoadTable(hMsgQueue, Heap, Text(Schema, cSchema), Text(Table, cTable));
    });
}
DBCRETURN BNNewTableLocalS(DBCHANDLE hMsgQueue, LOCATIONDATA* Location, BNTABLE_S* Table) {
    return On(Location, DBC_INVALID_HANDLE,
              [&](LOCATIONDATA& l) { return l.NewTable(hMsgQueue, Table); });
}
DBCRETURN BNUpdateTableLocalS(DBCHANDLE hMsgQueue, LOCATIONDATA* Location,
                              const KSTCHAR_T* Schema, DBCLEN cSchema, const KSTCHAR_T* Name,
                              DBCLEN cName, BNTABLE_S* Table) {
    return On(Location, DBC_INVALID_HANDLE, [&](LOCATIONDATA& l) {
        return l.UpdateTable(hMsgQueue, Text(Schema, cSchema), Text(Name, cName), Table);
    });
}
DBCRETURN BNDeleteTableLocalS(DBCHANDLE hMsgQueue, LOCATIONDATA* Location,
                              const KSTCHAR_T* Schema, DBCLEN cSchema, const KSTCHAR_T* Table,
                              DBCLEN cTable) {
    return On(Location, DBC_INVALID_HANDLE, [&](LOCATIONDATA& l) {
        return l.DeleteTable(hMsgQueue, Text(Schema, cSchema), Text(Table, cTable));
    });
}
DBCRETURN BNGetFileInfoLocalS(DBCHANDLE hMsgQueue, LOCATIONDATA* Location,
                              const KSTCHAR_T* FileName, DBCLEN cFileName, const KSTCHAR_T* Mode,
                              DBCLEN cMode, int* FileType, KSTCHAR_T* Attributes,
                              DBCLEN AttributesMax) {
    return On(Location, DBC_INVALID_HANDLE, [&](LOCATIONDATA& l) {
        return l.GetFileInfo(hMsgQueue, Text(FileName, cFileName), Text(Mode, cMode), FileType,
                             Attributes, AttributesMax);
    });
}

KSLIST BNGetUserListLocalS(DBCHANDLE hMsgQueue, LOCATIONDATA* Location, KSHEAP Heap) {
    return On(Location, KSLIST{nullptr},
              [&](LOCATIONDATA& l) { return l.GetUserList(hMsgQueue, Heap); });
}
BNUSER_S* BNLoadUserLocalS(DBCHANDLE hMsgQueue, LOCATIONDATA* Location, KSHEAP Heap,
                           const KSTCHAR_T* UserId, DBCLEN cUserId) {
    return On(Location, static_cast<BNUSER_S*>(nullptr), [&](LOCATIONDATA& l) {
        return l.LoadUser(hMsgQueue, Heap, Text(UserId, cUserId));
    });
}
DBCRETURN BNNewUserLocalS(DBCHANDLE hMsgQueue, LOCATIONDATA* Location, BNUSER_S* User) {
    return On(Location, DBC_INVALID_HANDLE,
              [&](LOCATIONDATA& l) { return l.NewUser(hMsgQueue, User); });
}
DBCRETURN BNUpdateUserLocalS(DBCHANDLE hMsgQueue, LOCATIONDATA* Location,
                             const KSTCHAR_T* UserId, DBCLEN cUserId, BNUSER_S* User) {
    return On(Location, DBC_INVALID_HANDLE, [&](LOCATIONDATA& l) {
        return l.UpdateUser(hMsgQueue, Text(UserId, cUserId), User);
    });
}
DBCRETURN BNDeleteUserLocalS(DBCHANDLE hMsgQueue, LOCATIONDATA* Location,
                             const KSTCHAR_T* UserId, DBCLEN cUserId) {
    return On(Location, DBC_INVALID_HANDLE,
              [&](LOCATIONDATA& l) { return l.DeleteUser(hMsgQueue, Text(UserId, cUserId)); });
}

}  // namespace ks::brisant::inprocess
