// Connecting and releasing locations, and creating data dictionaries: the
// location name picks the kind, whose implementation does the work.
#include <algorithm>

#include "lib/base/entryguard.h"
#include "lib/brisant/client.h"
#include "lib/brisant/client_records.h"
#include "lib/dbc/entryreport.h"

namespace ks::brisant {
namespace {

// A server started as a child process for an empty location name; built in,
// switched off.
constexpr bool kDetachedServer = false;

std::int32_t KindOf(std::string_view location) {
    if (location.empty()) {
        return kDetachedServer ? BN_LOCATION_DETACHED : BN_LOCATION_IN_PROCESS;
    }
    return BN_LOCATION_SERVER;
}

void Unlist(LocationRecord& location) {
    if (location.environment == nullptr) {
        return;
    }
    std::lock_guard lock(location.environment->lock);
    auto& list = location.environment->locations;
    list.erase(std::remove(list.begin(), list.end(), &location), list.end());
    location.environment = nullptr;
}

DBCHANDLE Connect(DBCHANDLE queue, EnvironmentRecord* environment, std::string_view name,
                  std::string_view transport, std::string_view catalog) {
    auto record = std::make_unique<LocationRecord>();
    record->kind = KindOf(name);
    Implementation& implementation = ImplementationOf(record->kind);
    ConnectEvents events;
    std::vector<EventRegistration> handlers;
    if (environment != nullptr) {
        std::lock_guard lock(environment->lock);
        if (record->kind == BN_LOCATION_IN_PROCESS) {
            if (environment->events == nullptr) {
                environment->events = implementation.CreateEventEnvironment(queue);
                for (const auto& registration : HandlersOf(*environment)) {
                    if (environment->events != nullptr) {
                        environment->events->Register(queue, registration);
                    }
                }
            }
            events.environment = environment->events;
        } else {
            handlers = HandlersOf(*environment);
            events.handlers = handlers;
        }
    }
    // The name only chooses the kind, and the transport attributes only
    // configure a transport: the engine in this process gets neither.
    if (record->kind == BN_LOCATION_IN_PROCESS) {
        record->location = implementation.Connect(queue, {}, {}, catalog, events);
    } else {
        record->location = implementation.Connect(queue, name, transport, catalog, events);
    }
    if (record->location == nullptr) {
        return nullptr;
    }
    if (environment != nullptr && record->kind != BN_LOCATION_IN_PROCESS) {
        std::lock_guard lock(environment->lock);
        environment->locations.push_back(record.get());
        record->environment = environment;
    }
    return record.release();
}

}  // namespace
}  // namespace ks::brisant

using ks::brisant::LocationRecord;
using ks::brisant::Text;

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

DBCRETURN BNDisconnectS(DBCHANDLE hMsgQueue, DBCHANDLE hLocation) {
    return ks::GuardEntry<>(
        DBC_ERROR,
        [&] {
            auto* location = static_cast<LocationRecord*>(hLocation);
            if (location == nullptr) {
                return DBCGetMsgCodeS(hMsgQueue);
            }
            std::unique_ptr<LocationRecord> owner(location);
            ks::brisant::Unlist(*location);
            std::lock_guard lock(location->lock);
            if (!ks::brisant::ErrorAtEntry(hMsgQueue)) {
                location->location->Disconnect(hMsgQueue);
            }
            // Released whatever the queue holds.
            location->location.reset();
            return DBCGetMsgCodeS(hMsgQueue);
        },
        ks::dbc::ReportTo(hMsgQueue));
}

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
            if (kind == BN_LOCATION_IN_PROCESS) {
                return implementation.CreateCatalog(hMsgQueue, {}, {}, catalog);
            }
            return implementation.CreateCatalog(
                hMsgQueue, name, Text(TransportAttributes, cTransportAttributes), catalog);
        },
        ks::dbc::ReportTo(hMsgQueue));
}
