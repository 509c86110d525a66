// Client environments and table events: the event tables and handlers of an
// environment, their registration with the implementations, and the
// delivery of an event to the caller's procedure.
#include <algorithm>

#include "lib/base/platform/entryguard.h"
#include "lib/brisant/client.h"
#include "lib/brisant/client_records.h"
#include "lib/dbc/messages/entryreport.h"

namespace ks::brisant {

// Hands one event to the caller's procedure. The schema and table names that come with the event
// are ignored: the procedure gets the spelling kept in the handler's table record. The event is
// not tested against `mask` here, so the choosing of events happens before this call.
void EventHandlerRecord::OnEvent(DBCHANDLE queue, EventRow& row, std::string_view, std::string_view,
                                 BNEVENTMASK event) {
    // The handle lives on the stack, so the procedure can pass it to BNGetDataS only until it
    // returns. A handle kept for later would point at a dead frame and row.
    EventTableHandle handle{&row};
    procedure(queue, &handle, table->schema.c_str(), DBC_NTS, table->table.c_str(), DBC_NTS, event,
              parameter);
}

// Flattens tables and handlers into one list, grouped by table in the order the tables were first
// named. The caller must hold the environment's lock, as Connect does. The texts are views into
// the table records, so the list must not outlive them.
std::vector<EventRegistration> HandlersOf(EnvironmentRecord& environment) {
    std::vector<EventRegistration> registrations;
    for (const auto& table : environment.tables) {
        for (const auto& handler : table->handlers) {
            // The stored mask is the union of all registrations of this handler, so a location
            // connected later gets everything in one entry.
            registrations.push_back({table->schema, table->table, handler->mask, handler.get()});
        }
    }
    return registrations;
}

namespace {

bool SameText(std::string_view left, std::string_view right) {
    return DBCStrCmpS(left.data(), static_cast<DBCLEN>(left.size()), right.data(),
                      static_cast<DBCLEN>(right.size())) == 0;
}

// Searches linearly and adds a record only when both names are new as a pair. Records sit behind
// unique_ptr, so the returned reference, and views of its strings, stay valid when the vector
// grows. Needs the environment's lock.
EventTableRecord& FindOrAddTable(EnvironmentRecord& environment, std::string_view schema,
                                 std::string_view table) {
    for (const auto& entry : environment.tables) {
        if (SameText(entry->schema, schema) && SameText(entry->table, table)) {
            return *entry;
        }
    }
    auto entry = std::make_unique<EventTableRecord>();
    entry->schema = schema;
    entry->table = table;
    return *environment.tables.emplace_back(std::move(entry));
}

// A handler is identified by procedure and parameter together: the same procedure with another
// parameter is a second handler and is called separately.
EventHandlerRecord& FindOrAddHandler(EventTableRecord& table, BNEVENTPROC procedure,
                                     void* parameter, BNEVENTMASK mask) {
    for (const auto& handler : table.handlers) {
        if (handler->procedure == procedure && handler->parameter == parameter) {
            // Registering again widens the mask and never narrows it: a handler stored with mask 1
            // and registered again with 2 then holds 3.
            handler->mask |= mask;
            return *handler;
        }
    }
    auto handler = std::make_unique<EventHandlerRecord>();
    // The back pointer gives OnEvent its names. It stays valid because the table record owns the
    // handler and is itself never moved.
    handler->table = &table;
    handler->mask = mask;
    handler->procedure = procedure;
    handler->parameter = parameter;
    return *table.handlers.emplace_back(std::move(handler));
}

}  // namespace

}  // namespace ks::brisant

using ks::brisant::EnvironmentRecord;
using ks::brisant::Text;

// The new environment starts without events, tables or locations. The caller owns it and gives it
// back through BNDestroyEnvironmentS.
DBCHANDLE BNCreateEnvironmentS(DBCHANDLE hMsgQueue) {
    return ks::GuardEntry<>(
        nullptr, [&]() -> DBCHANDLE { return new EnvironmentRecord(); },
        ks::dbc::ReportTo(hMsgQueue));
}

DBCRETURN BNDestroyEnvironmentS(DBCHANDLE hMsgQueue, DBCHANDLE hEnvironment) {
    return ks::GuardEntry<>(
        DBC_ERROR,
        [&] {
            auto* environment = static_cast<EnvironmentRecord*>(hEnvironment);
            if (environment == nullptr) {
                return DBCGetMsgCodeS(hMsgQueue);
            }
            // Disconnecting works on a copy taken under the lock, with the lock let go first.
            // Unlist takes the same non-recursive mutex and erases from the same list, so holding
            // the lock or walking the live list would deadlock or break the loop.
            std::vector<ks::brisant::LocationRecord*> locations;
            {
                std::lock_guard lock(environment->lock);
                locations = environment->locations;
            }
            for (auto* location : locations) {
                BNDisconnectS(hMsgQueue, location);
            }
            // Locations of this process may still hold the events: they must
            // no longer reach the handlers freed here.
            if (environment->events != nullptr) {
                environment->events->Clear();
            }
            // This frees the table records and with them every handler, which is why it comes
            // after the disconnects and the Clear above.
            delete environment;
            return DBCGetMsgCodeS(hMsgQueue);
        },
        ks::dbc::ReportTo(hMsgQueue));
}

DBCRETURN BNRegisterEventHandlerS(DBCHANDLE hMsgQueue, DBCHANDLE hEnvironment,
                                  const KSTCHAR_T* Schema, DBCLEN cSchema, const KSTCHAR_T* Table,
                                  DBCLEN cTable, BNEVENTMASK Mask, BNEVENTPROC Procedure,
                                  void* Parameter) {
    return ks::GuardEntry<>(
        DBC_ERROR,
        [&] {
            auto* environment = static_cast<EnvironmentRecord*>(hEnvironment);
            if (environment == nullptr || Procedure == nullptr) {
                return DBCGetMsgCodeS(hMsgQueue);
            }
            // The environment's lock is held to the end, so a location being connected meanwhile
            // either is in the list below or sees this handler in HandlersOf.
            std::lock_guard lock(environment->lock);
            auto& table = ks::brisant::FindOrAddTable(*environment, Text(Schema, cSchema),
                                                      Text(Table, cTable));
            auto& handler = ks::brisant::FindOrAddHandler(table, Procedure, Parameter, Mask);
            // A null result is kept as it is, so the next registration asks the implementation
            // again.
            if (environment->events == nullptr) {
                environment->events = ks::brisant::ImplementationOf(BN_LOCATION_IN_PROCESS)
                                          .CreateEventEnvironment(hMsgQueue);
            }
            // Carries only the new `Mask`, not the merged one, since the receivers add it to what
            // they have. With 1 stored and 2 registered now, 2 is passed on.
            const ks::brisant::EventRegistration registration{table.schema, table.table, Mask,
                                                              &handler};
            if (environment->events != nullptr) {
                environment->events->Register(hMsgQueue, registration);
            }
            // Only locations outside the in-process kind are listed, so the in-process ones are
            // reached through `events` alone. Locks are taken in the order environment, then
            // location.
            for (auto* location : environment->locations) {
                std::lock_guard location_lock(location->lock);
                location->location->RegisterEventHandler(hMsgQueue, registration);
            }
            return DBCGetMsgCodeS(hMsgQueue);
        },
        ks::dbc::ReportTo(hMsgQueue));
}

// Called from within an event procedure, with the handle OnEvent built for it. Columns count from
// 1.
DBCRETURN BNGetDataS(DBCHANDLE hMsgQueue, DBCHANDLE hEventTable, int iColumn, DBCVALUE* Value) {
    return ks::GuardEntry<>(
        DBC_ERROR,
        [&] {
            auto* handle = static_cast<ks::brisant::EventTableHandle*>(hEventTable);
            // A missing handle, row or target adds no message: the queue's present code is
            // returned and `Value` is left untouched.
            if (handle == nullptr || handle->row == nullptr || Value == nullptr) {
                return DBCGetMsgCodeS(hMsgQueue);
            }
            return handle->row->GetData(hMsgQueue, iColumn, Value);
        },
        ks::dbc::ReportTo(hMsgQueue));
}
