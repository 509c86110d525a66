// What does the work behind the data-access client: one implementation per
// kind of location (in process, data-access server, detached server), each
// interchangeable with a stand-in that tests install for a kind.
//
// The client (lib/brisant/client.h) checks handles, applies the entry rule
// and the location's lock, and then calls these with texts already cut to
// their lengths. Every method reports through the queue it is given and
// returns the queue's code where it returns a code. No method throws
// across the client: the client's entries guard them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "lib/base/memory/heap.h"
#include "lib/base/containers/list.h"
#include "lib/brisant/records.h"
#include "lib/dbc/messages/types.h"
#include "lib/dbc/datatypes/value_types.h"

namespace ks::brisant {

// The row of one table event, readable while the event is delivered.
class EventRow {
  public:
    virtual ~EventRow() = default;
    // Column `column` (from 1) of the affected row into `value`.
    virtual DBCRETURN GetData(DBCHANDLE queue, int column, DBCVALUE* value) = 0;
};

// A registered handler: the client's side, which calls the caller's
// procedure. `mask` is the one event being delivered.
class EventHandler {
  public:
    virtual ~EventHandler() = default;
    virtual void OnEvent(DBCHANDLE queue, EventRow& row, std::string_view schema,
                         std::string_view table, BNEVENTMASK mask) = 0;
};

// One handler registration: the events of `mask` on schema.table.
struct EventRegistration {
    std::string_view schema;
    std::string_view table;
    BNEVENTMASK mask;
    EventHandler* handler;
};

// Table events of an in-process engine, shared by the locations connected
// with one client environment. Registering a handler again adds `mask` to
// what it receives.
class EventEnvironment {
  public:
    virtual ~EventEnvironment() = default;
    virtual DBCRETURN Register(DBCHANDLE queue, const EventRegistration& registration) = 0;
    // Forgets every handler: their owner is going away.
    virtual void Clear() = 0;
};

// A statement prepared on a location.
class Statement {
  public:
    virtual ~Statement() = default;
    virtual DBCRETURN SetAttributes(DBCHANDLE queue, std::string_view attributes) = 0;
    virtual DBCRETURN Execute(DBCHANDLE queue) = 0;
    virtual DBCRETURN NextResult(DBCHANDLE queue) = 0;
    virtual std::int32_t RowCount(DBCHANDLE queue) = 0;
    virtual DBCRETURN CloseResult(DBCHANDLE queue) = 0;
    virtual int UpdatableResult(DBCHANDLE queue) = 0;
    virtual int NumResultCols(DBCHANDLE queue) = 0;
    virtual BNCOLUMN_S* DescribeCol(DBCHANDLE queue, int column) = 0;
    virtual int NumParams(DBCHANDLE queue) = 0;
    virtual BNPARAM_S* GetParam(DBCHANDLE queue, int param) = 0;
    // values[1] to values[count]; the caller keeps them alive.
    virtual DBCRETURN PutParams(DBCHANDLE queue, int count, PDBCVALUE* values) = 0;
    virtual DBCRETURN SetCursorPosition(DBCHANDLE queue, std::int32_t position) = 0;
    virtual std::int32_t GetCursorPosition(DBCHANDLE queue) = 0;
    virtual BNRESULTROW_S* Fetch(DBCHANDLE queue) = 0;
    // Called from any thread while another may run the statement: asks the
    // running call to stop. Kinds that cannot stop one do nothing.
    virtual void Cancel() {}
    // Ends the statement at the data source; the destructor frees the rest.
    virtual DBCRETURN Free(DBCHANDLE queue) = 0;
};

// A connected location. The administration operations answer "not
// available" unless an implementation serves them.
class Location {
  public:
    virtual ~Location() = default;
    // Ends the connection at the data source; the destructor frees the rest.
    virtual DBCRETURN Disconnect(DBCHANDLE queue) = 0;
    // Ends the transaction: what its statements keep unwritten is written
    // and made durable. Kinds that write every change at once do nothing.
    virtual DBCRETURN EndTransaction(DBCHANDLE queue);
    // A prepared statement, or null with the reason in the queue.
    virtual std::unique_ptr<Statement> Prepare(DBCHANDLE queue, std::string_view sql,
                                               std::string_view attributes) = 0;
    // Registers a handler of the client environment on this location (for
    // locations whose events do not come through an EventEnvironment).
    virtual DBCRETURN RegisterEventHandler(DBCHANDLE queue, const EventRegistration& registration);

    virtual std::int32_t NumTableRows(DBCHANDLE queue, BNTABLE_S* table);
    virtual KSLIST GetTableList(DBCHANDLE queue, KSHEAP heap, int scope);
    virtual BNTABLE_S* LoadTable(DBCHANDLE queue, KSHEAP heap, std::string_view schema,
                                 std::string_view table);
    virtual DBCRETURN NewTable(DBCHANDLE queue, BNTABLE_S* table);
    virtual DBCRETURN UpdateTable(DBCHANDLE queue, std::string_view schema, std::string_view name,
                                  BNTABLE_S* table);
    virtual DBCRETURN DeleteTable(DBCHANDLE queue, std::string_view schema, std::string_view table);
    virtual DBCRETURN GetFileInfo(DBCHANDLE queue, std::string_view file_name,
                                  std::string_view mode, int* file_type, KSTCHAR_T* attributes,
                                  DBCLEN attributes_max);
    virtual KSLIST GetUserList(DBCHANDLE queue, KSHEAP heap);
    virtual BNUSER_S* LoadUser(DBCHANDLE queue, KSHEAP heap, std::string_view user_id);
    virtual DBCRETURN NewUser(DBCHANDLE queue, BNUSER_S* user);
    virtual DBCRETURN UpdateUser(DBCHANDLE queue, std::string_view user_id, BNUSER_S* user);
    virtual DBCRETURN DeleteUser(DBCHANDLE queue, std::string_view user_id);
};

// What a connect passes on beside the names and attribute strings.
struct ConnectEvents {
    // The in-process events of the client environment, or null.
    std::shared_ptr<EventEnvironment> environment;
    // Every handler of the client environment, in registration order.
    std::span<const EventRegistration> handlers;
    // Whether the location is connected with a client environment.
    bool client_environment = false;
};

// One kind of location.
class Implementation {
  public:
    virtual ~Implementation() = default;
    // The table events of a client environment; null (and nothing in the
    // queue) when this kind delivers none.
    virtual std::shared_ptr<EventEnvironment> CreateEventEnvironment(DBCHANDLE queue);
    // A connected location, or null with the reason in the queue (code 99
    // without a message when a protected data source refuses the logon).
    virtual std::unique_ptr<Location> Connect(DBCHANDLE queue, std::string_view location,
                                              std::string_view transport_attributes,
                                              std::string_view catalog_attributes,
                                              const ConnectEvents& events) = 0;
    virtual DBCRETURN CreateCatalog(DBCHANDLE queue, std::string_view location,
                                    std::string_view transport_attributes,
                                    std::string_view catalog_attributes) = 0;
};

// The built-in in-process kind (lib/brisant/inprocess).
Implementation& InProcessImplementation();
// The built-in data-access server kind (lib/brisant/server).
Implementation& ServerImplementation();

// The implementation that serves `kind` (BN_LOCATION_*) from now on; null
// restores the built-in one. Answers the one it replaces (null for the
// built-in one). The caller keeps it alive while it is installed and
// installs it while no location of that kind is connected.
Implementation* InstallImplementation(std::int32_t kind, Implementation* implementation);

}  // namespace ks::brisant
