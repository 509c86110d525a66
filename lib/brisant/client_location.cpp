// Connecting and releasing locations, and creating data dictionaries: the
// location name picks the kind, whose implementation does the work.
#include <algorithm>

#include "lib/base/platform/entryguard.h"
#include "lib/brisant/client.h"
#include "lib/brisant/client_entry.h"
#include "lib/dbc/messages/entryreport.h"

namespace ks::brisant {
namespace {

// A server started as a child process for an empty location name; built in,
// switched off.
constexpr bool kDetachedServer = false;

// Any non-empty name means a server, whatever it says. An empty one, which is also what Text makes
// of a null pointer, means in process while kDetachedServer is false.
std::int32_t KindOf(std::string_view location) {
    if (location.empty()) {
        return kDetachedServer ? BN_LOCATION_DETACHED : BN_LOCATION_IN_PROCESS;
    }
    return BN_LOCATION_SERVER;
}

}  // namespace

// Does nothing for a location that was never listed, which covers in-process ones and those
// connected without an environment. It takes the environment's lock itself, so the caller must not
// hold it.
void Unlist(LocationRecord& location) {
    if (location.environment == nullptr) {
        return;
    }
    std::lock_guard lock(location.environment->lock);
    auto& list = location.environment->locations;
    // std::remove only moves the kept pointers forward, and erase then cuts the tail. The location
    // itself is not freed.
    list.erase(std::remove(list.begin(), list.end(), &location), list.end());
    // Clearing the pointer makes a second call a no-op.
    location.environment = nullptr;
}

namespace {

// Builds the record, gathers the environment's events and handlers, connects, and lists the
// location last. Until the final release the unique_ptr owns the record, so a refused connect
// leaves nothing behind. Without an environment no lock is taken and `events` keeps its defaults.
DBCHANDLE Connect(DBCHANDLE queue, EnvironmentRecord* environment, std::string_view name,
                  std::string_view transport, std::string_view catalog) {
    auto record = std::make_unique<LocationRecord>();
    record->kind = KindOf(name);
    Implementation& implementation = ImplementationOf(record->kind);
    // Held until the location is listed, so that no handler registered
    // meanwhile is missed.
    std::unique_lock<std::mutex> lock;
    ConnectEvents events;
    std::vector<EventRegistration> handlers;
    if (environment != nullptr) {
        lock = std::unique_lock(environment->lock);
        // HandlersOf reads the lists unguarded, so it must come after the lock.
        handlers = HandlersOf(*environment);
        events.client_environment = true;
        if (record->kind != BN_LOCATION_IN_PROCESS) {
            // `events.handlers` is a span over the local vector and ends with this call: an
            // implementation that needs the handlers longer has to copy them.
            events.handlers = handlers;
        } else if (environment->events == nullptr) {
            // Handlers are replayed only when the event environment is made here. If it already
            // exists, BNRegisterEventHandlerS has been passing them on as they came, or an earlier
            // connect replayed them.
            environment->events = implementation.CreateEventEnvironment(queue);
            for (const auto& registration : handlers) {
                if (environment->events != nullptr) {
                    environment->events->Register(queue, registration);
                }
            }
        }
        // A location of another kind gets null here even if the environment has in-process events,
        // because its handlers travel in `events.handlers`.
        events.environment = record->kind == BN_LOCATION_IN_PROCESS ? environment->events : nullptr;
    }
    // The name only chooses the kind, and the transport attributes only
    // configure a transport: the engine in this process gets neither.
    record->location = record->kind == BN_LOCATION_IN_PROCESS
                           ? implementation.Connect(queue, {}, {}, catalog, events)
                           : implementation.Connect(queue, name, transport, catalog, events);
    // The implementation has put the reason in the queue. The record is freed on return and was
    // never listed.
    if (record->location == nullptr) {
        return nullptr;
    }
    // In-process locations stay unlisted because they share `events`. Listing them would make
    // BNRegisterEventHandlerS register each handler with them a second time.
    if (environment != nullptr && record->kind != BN_LOCATION_IN_PROCESS) {
        environment->locations.push_back(record.get());
        // Set only once the record is in the list, so a non-null pointer means that Unlist has an
        // entry to remove.
        record->environment = environment;
    }
    // Ownership passes to the caller. The address does not change, so the pointer put in the list
    // above remains right.
    return record.release();
}

}  // namespace
}  // namespace ks::brisant

using ks::brisant::LocationRecord;
using ks::brisant::Text;

// `hEnvironment` may be null, which connects without table events. Each text is cut to its length
// by Text, and null texts become empty.
DBCHANDLE BNConnectS(DBCHANDLE hMsgQueue, DBCHANDLE hEnvironment, const KSTCHAR_T* Location,
                     DBCLEN cLocation, const KSTCHAR_T* TransportAttributes,
                     DBCLEN cTransportAttributes, const KSTCHAR_T* CatalogAttributes,
                     DBCLEN cCatalogAttributes) {
    return ks::GuardEntry<>(
        nullptr,
        [&] {
            return ks::brisant::Connect(
                hMsgQueue, static_cast<ks::brisant::EnvironmentRecord*>(hEnvironment),
                Text(Location, cLocation), Text(TransportAttributes, cTransportAttributes),
                Text(CatalogAttributes, cCatalogAttributes));
        },
        ks::dbc::ReportTo(hMsgQueue));
}

// The code that Disconnect returns is dropped in the lambda, so a failure there shows only through
// what it leaves in the queue.
DBCRETURN BNDisconnectS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation) {
    return ks::brisant::Release<LocationRecord>(
        hMsgQueue, hLocation,
        [&](ks::brisant::Location& location) { location.Disconnect(hMsgQueue); });
}

// Runs under Entry::kAlways, so an error already in the queue does not keep the transaction from
// being ended.
DBCRETURN BNEndTransactionS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation) {
    return ks::brisant::CodeOn<LocationRecord>(
        hMsgQueue, hLocation, ks::brisant::Entry::kAlways,
        [&](ks::brisant::Location& location) { return location.EndTransaction(hMsgQueue); });
}

// Works without a location handle: the kind is picked from the name just as for a connect, so
// creating and then connecting with the same name reaches the same implementation.
DBCRETURN BNCreateCatalogS(DBCHANDLE hMsgQueue, const KSTCHAR_T* Location, DBCLEN cLocation,
                           const KSTCHAR_T* TransportAttributes, DBCLEN cTransportAttributes,
                           const KSTCHAR_T* CatalogAttributes, DBCLEN cCatalogAttributes) {
    return ks::GuardEntry<>(
        DBC_ERROR,
        [&] {
            const std::string_view name = Text(Location, cLocation);
            const std::int32_t kind = ks::brisant::KindOf(name);
            auto& implementation = ks::brisant::ImplementationOf(kind);
            const std::string_view catalog = Text(CatalogAttributes, cCatalogAttributes);
            // As in Connect, the in-process engine gets neither name nor transport attributes,
            // only the catalog attributes.
            if (kind == BN_LOCATION_IN_PROCESS) {
                return implementation.CreateCatalog(hMsgQueue, {}, {}, catalog);
            }
            return implementation.CreateCatalog(
                hMsgQueue, name, Text(TransportAttributes, cTransportAttributes), catalog);
        },
        ks::dbc::ReportTo(hMsgQueue));
}
