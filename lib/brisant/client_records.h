// The client's own records behind its handles: locations, statements,
// client environments with their event tables and handlers, and the event
// table handle a procedure reads its row through.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "lib/brisant/client.h"
#include "lib/brisant/implementation.h"
#include "lib/brisant/records.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/types.h"

namespace ks::brisant {

struct EnvironmentRecord;
struct EventTableRecord;

struct LocationRecord {
    std::int32_t kind = BN_LOCATION_IN_PROCESS;
    // Serialises every call on the location and its statements; recursive,
    // since an event procedure may call back while an execution runs.
    std::recursive_mutex lock;
    std::unique_ptr<Location> location;
    EnvironmentRecord* environment = nullptr;  // listed there when not null
};

struct StatementRecord {
    LocationRecord* location = nullptr;
    std::unique_ptr<Statement> statement;
};

// Calls the caller's procedure for the events its mask asked for.
struct EventHandlerRecord final : EventHandler {
    EventTableRecord* table = nullptr;
    BNEVENTMASK mask = 0;
    BNEVENTPROC procedure = nullptr;
    void* parameter = nullptr;

    void OnEvent(DBCHANDLE queue, EventRow& row, std::string_view schema, std::string_view table,
                 BNEVENTMASK event) override;
};

struct EventTableRecord {
    std::string schema;
    std::string table;
    std::vector<std::unique_ptr<EventHandlerRecord>> handlers;
};

struct EnvironmentRecord {
    std::mutex lock;  // guards the lists below
    // The in-process events, made when first needed.
    std::shared_ptr<EventEnvironment> events;
    // The locations connected with this environment whose events are not
    // delivered through `events`.
    std::vector<LocationRecord*> locations;
    std::vector<std::unique_ptr<EventTableRecord>> tables;
};

// What BNGetDataS reads during an event.
struct EventTableHandle {
    EventRow* row = nullptr;
};

// The implementation serving a kind of location.
Implementation& ImplementationOf(std::int32_t kind);

// A counted text as a view: DBC_NTS measures it, a null pointer is empty.
inline std::string_view Text(const KSTCHAR_T* text, DBCLEN length) {
    return text == nullptr ? std::string_view() : std::string_view(text, DBCLengthS(text, length));
}

// True when the queue already reports an error, so that an operation that
// reaches the data source does nothing.
inline bool ErrorAtEntry(DBCHANDLE queue) {
    return ks::dbc::MsgCode(queue) < 0;
}

// Every handler of the environment, for a location connected with it.
std::vector<EventRegistration> HandlersOf(EnvironmentRecord& environment);

}  // namespace ks::brisant
