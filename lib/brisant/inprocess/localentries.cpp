// The methods through which the client reaches the in-process kind
// (lib/brisant/implementation.h): each is its entry of localentries.h.
#include "lib/brisant/inprocess/localentries.h"

#include "lib/brisant/client_records.h"

namespace ks::brisant::inprocess {
namespace {

// Joins the virtual methods of the client's interface to the free functions that do the work.
// Locations, statements and event environments pass themselves as the record, without a cast,
// because the record names are aliases of these classes. Each string_view is split into pointer
// and length, and the length must go along because a view need not end in a null character.
// Control runs from InProcess to the location it connects and on to the statements prepared there.
// Apart from Clear, the methods work on the caller's queue.
DBCLEN LengthOf(std::string_view text) {
    return static_cast<DBCLEN>(text.size());
}

}  // namespace

// The engine's environment type is returned as a pointer to its base class, and Connect casts it
// down again.
std::shared_ptr<EventEnvironment> InProcess::CreateEventEnvironment(DBCHANDLE queue) {
    return BNCreateEnvironmentLocalS(queue);
}

// The dynamic cast gives a null pointer, not an exception, for a missing environment or one of
// another kind, and that null is passed on as it is. The cast pointer is a further owner of the
// same environment; the one in events keeps its share.
std::unique_ptr<Location> InProcess::Connect(DBCHANDLE queue, std::string_view location,
                                             std::string_view transport_attributes,
                                             std::string_view catalog_attributes,
                                             const ConnectEvents& events) {
    // The client's environment of this kind is always one of its own.
    return BNConnectLocalS(queue, std::dynamic_pointer_cast<ENVIRONMENTDATA>(events.environment),
                           location.data(), LengthOf(location), transport_attributes.data(),
                           LengthOf(transport_attributes), catalog_attributes.data(),
                           LengthOf(catalog_attributes));
}

// Returns only a code and no location, so a caller that wants to work in the new catalog has to
// call Connect for it.
DBCRETURN InProcess::CreateCatalog(DBCHANDLE queue, std::string_view location,
                                   std::string_view transport_attributes,
                                   std::string_view catalog_attributes) {
    return BNCreateCatalogLocalS(queue, location.data(), LengthOf(location),
                                 transport_attributes.data(), LengthOf(transport_attributes),
                                 catalog_attributes.data(), LengthOf(catalog_attributes));
}

// Lets go of the engine session but leaves this object in place, as its owner still holds it
// through the unique_ptr from Connect. A second call is possible: the engine pointer is null by
// then and is tested before each use.
DBCRETURN InProcessLocation::Disconnect(DBCHANDLE queue) {
    return BNDisconnectLocalS(queue, this);
}
// The caller owns the returned statement. The statement shares the engine session, so while it
// lives a Disconnect does not close the catalog.
std::unique_ptr<Statement> InProcessLocation::Prepare(DBCHANDLE queue, std::string_view sql,
                                                      std::string_view attributes) {
    return BNPrepareLocalS(queue, this, sql.data(), LengthOf(sql), attributes.data(),
                           LengthOf(attributes));
}
std::int32_t InProcessLocation::NumTableRows(DBCHANDLE queue, BNTABLE_S* table) {
    return BNNumTableRowsLocalS(queue, this, table);
}
KSLIST InProcessLocation::GetTableList(DBCHANDLE queue, KSHEAP heap, int scope) {
    return BNGetTableListLocalS(queue, this, heap, scope);
}
BNTABLE_S* InProcessLocation::LoadTable(DBCHANDLE queue, KSHEAP heap, std::string_view schema,
                                        std::string_view table) {
    return BNLoadTableLocalS(queue, this, heap, schema.data(), LengthOf(schema), table.data(),
                             LengthOf(table));
}
DBCRETURN InProcessLocation::NewTable(DBCHANDLE queue, BNTABLE_S* table) {
    return BNNewTableLocalS(queue, this, table);
}
// Schema comes before name here and in the entry. Both pairs have the same types, so swapping them
// would compile without complaint.
DBCRETURN InProcessLocation::UpdateTable(DBCHANDLE queue, std::string_view schema,
                                         std::string_view name, BNTABLE_S* table) {
    return BNUpdateTableLocalS(queue, this, schema.data(), LengthOf(schema), name.data(),
                               LengthOf(name), table);
}
DBCRETURN InProcessLocation::DeleteTable(DBCHANDLE queue, std::string_view schema,
                                         std::string_view table) {
    return BNDeleteTableLocalS(queue, this, schema.data(), LengthOf(schema), table.data(),
                               LengthOf(table));
}
// The two input views are split, while attributes is writable memory of the caller with
// attributes_max as its limit, so both are handed on untouched.
DBCRETURN InProcessLocation::GetFileInfo(DBCHANDLE queue, std::string_view file_name,
                                         std::string_view mode, int* file_type,
                                         KSTCHAR_T* attributes, DBCLEN attributes_max) {
    return BNGetFileInfoLocalS(queue, this, file_name.data(), LengthOf(file_name), mode.data(),
                               LengthOf(mode), file_type, attributes, attributes_max);
}
KSLIST InProcessLocation::GetUserList(DBCHANDLE queue, KSHEAP heap) {
    return BNGetUserListLocalS(queue, this, heap);
}
BNUSER_S* InProcessLocation::LoadUser(DBCHANDLE queue, KSHEAP heap, std::string_view user_id) {
    return BNLoadUserLocalS(queue, this, heap, user_id.data(), LengthOf(user_id));
}
DBCRETURN InProcessLocation::NewUser(DBCHANDLE queue, BNUSER_S* user) {
    return BNNewUserLocalS(queue, this, user);
}
DBCRETURN InProcessLocation::UpdateUser(DBCHANDLE queue, std::string_view user_id, BNUSER_S* user) {
    return BNUpdateUserLocalS(queue, this, user_id.data(), LengthOf(user_id), user);
}
DBCRETURN InProcessLocation::DeleteUser(DBCHANDLE queue, std::string_view user_id) {
    return BNDeleteUserLocalS(queue, this, user_id.data(), LengthOf(user_id));
}

namespace engine {

// The environment goes by reference, so this entry, unlike those that take a pointer, has no null
// record to answer for.
DBCRETURN EngineEvents::Register(DBCHANDLE queue, const EventRegistration& registration) {
    return BNRegisterEventHandlerLocalS(queue, *this, registration.schema.data(),
                                        LengthOf(registration.schema), registration.table.data(),
                                        LengthOf(registration.table), registration.mask,
                                        registration.handler);
}
void EngineEvents::Clear() {
    // The entry takes a shared_ptr by reference, so one is made here, which also keeps this object
    // alive during the call. The object must already be owned by a shared_ptr: otherwise
    // shared_from_this throws std::bad_weak_ptr.
    std::shared_ptr<ENVIRONMENTDATA> share = shared_from_this();
    // Clear has neither a queue parameter nor a return value, so the entry reports to a queue made
    // for this one call, and its messages are dropped with that queue.
    DBCHANDLE scratch = DBCCreateMsgQueueS(nullptr);
    BNDestroyEnvironmentLocalS(scratch, share);
    DBCDestroyMsgQueueS(scratch);
}

DBCRETURN EngineStatement::SetAttributes(DBCHANDLE queue, std::string_view attributes) {
    return BNSetStatementAttrsLocalS(queue, this, attributes.data(), LengthOf(attributes));
}
// Executing again closes the earlier result first, so a row fetched before must not be used
// afterwards.
DBCRETURN EngineStatement::Execute(DBCHANDLE queue) {
    return BNExecuteLocalS(queue, this);
}
DBCRETURN EngineStatement::NextResult(DBCHANDLE queue) {
    return BNNextResultLocalS(queue, this);
}
// The entry ignores the queue, so a 0 may mean no current result as well as no rows, with no
// message to tell them apart.
std::int32_t EngineStatement::RowCount(DBCHANDLE queue) {
    return BNRowCountLocalS(queue, this);
}
DBCRETURN EngineStatement::CloseResult(DBCHANDLE queue) {
    return BNCloseResultLocalS(queue, this);
}
int EngineStatement::UpdatableResult(DBCHANDLE queue) {
    return BNUpdatableResultLocalS(queue, this);
}
int EngineStatement::NumResultCols(DBCHANDLE queue) {
    return BNNumResultColsLocalS(queue, this);
}
BNCOLUMN_S* EngineStatement::DescribeCol(DBCHANDLE queue, int column) {
    return BNDescribeColLocalS(queue, this, column);
}
int EngineStatement::NumParams(DBCHANDLE queue) {
    return BNNumParamsLocalS(queue, this);
}
BNPARAM_S* EngineStatement::GetParam(DBCHANDLE queue, int param) {
    return BNGetParamLocalS(queue, this, param);
}
// The array carries no length of its own, so count must not be larger than the number of pointers
// in values.
DBCRETURN EngineStatement::PutParams(DBCHANDLE queue, int count, PDBCVALUE* values) {
    return BNPutParamsLocalS(queue, this, count, values);
}
DBCRETURN EngineStatement::SetCursorPosition(DBCHANDLE queue, std::int32_t position) {
    return BNSetCursorPositionLocalS(queue, this, position);
}
// Without a result this gives 0 and no message, whereas SetCursorPosition registers "24000" when
// there is no execution.
std::int32_t EngineStatement::GetCursorPosition(DBCHANDLE queue) {
    return BNGetCursorPositionLocalS(queue, this);
}
// The record lies inside this statement and must not be freed by the caller. Execute, NextResult
// and CloseResult rebuild its value pointers.
BNRESULTROW_S* EngineStatement::Fetch(DBCHANDLE queue) {
    return BNFetchLocalS(queue, this);
}
DBCRETURN EngineStatement::Free(DBCHANDLE queue) {
    return BNFreeStatementHandleLocalS(queue, this);
}

}  // namespace engine
}  // namespace ks::brisant::inprocess
