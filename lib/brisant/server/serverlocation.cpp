// The data-access server kind of location: a location whose name is a
// section of "kestrum.ini" connects to the server its "Connect" names and
// sends every call as one request.
//
// The catalog attribute string crosses the connection as the server expects
// it, passwords included, with no protection of its own: keep servers on
// loopback or the local channel, or reach them through an SSH tunnel.
#include <vector>

#include "lib/brisant/server/serverlocation.h"
#include "lib/comm/comm.h"
#include "lib/conffile/confsections.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/wire/dbccomm.h"

namespace ks::brisant::server {
namespace {

// Capacities of the "Connect" value, with the terminator.
constexpr DBCLEN kConnectCapacity = 1024;
constexpr DBCLEN kCreateConnectCapacity = 512;

// Opens the connection to the location's server and names the service;
// null with the transport's reason in `queue`.
std::shared_ptr<Connection> Open(DBCHANDLE queue, std::string_view location,
                                 std::string_view transport, DBCLEN capacity) {
    const std::string name(location);
    std::vector<KSTCHAR_T> connect(static_cast<std::size_t>(capacity), 0);
    CONFGetLocationConnectS(name.c_str(), DBC_NTS, connect.data(), capacity);
    DBCHANDLE codes = CONFGetLocationCodeTableS(name.c_str(), DBC_NTS);
    DBCHANDLE environment =
        COMMAllocEnvS(queue, transport.data(), static_cast<DBCLEN>(transport.size()));
    if (environment == nullptr) {
        return nullptr;
    }
    DBCHANDLE connection = DBCConnectS(queue, environment, codes, connect.data(), DBC_NTS);
    auto opened = std::make_shared<Connection>(environment, connection, codes);
    if (connection == nullptr || DBCGetMsgCodeS(queue) < 0) {
        return nullptr;
    }
    // Travels with the first request's flush.
    DBCSendStringS(queue, connection, codes, kServiceName, DBC_NTS);
    return opened;
}

// An id of a reply: empty when the request failed or the server refused.
std::string ReceiveId(ServerRequest& request) {
    std::string id;
    if (request.End()) {
        id = request.ReceiveString(kIdCapacity);
        request.ReceiveMessages();
    }
    return request.ok() && id != "0" ? id : std::string();
}

DBCRETURN RegisterHandler(DBCHANDLE queue, Connection& connection,
                          const EventRegistration& registration) {
    connection.handlers.push_back(registration.handler);
    ServerRequest request(queue, connection.channel, Request::kRegisterEventHandler);
    request.String(registration.schema)
        .String(registration.table)
        .Long(registration.mask)
        .Long(static_cast<std::int32_t>(connection.handlers.size()))
        .Long(0);
    if (request.End() && request.going()) {
        request.ReceiveMessages();
    }
    return request.Finish();
}

class ServerKind final : public Implementation {
  public:
    std::unique_ptr<Location> Connect(DBCHANDLE queue, std::string_view location,
                                      std::string_view transport_attributes,
                                      std::string_view catalog_attributes,
                                      const ConnectEvents& events) override {
        std::shared_ptr<Connection> connection =
            Open(queue, location, transport_attributes, kConnectCapacity);
        if (connection == nullptr) {
            return nullptr;
        }
        if (events.client_environment) {
            ServerRequest request(queue, connection->channel, Request::kEnvironment);
            if (ReceiveId(request).empty()) {
                return nullptr;
            }
        }
        for (const EventRegistration& registration : events.handlers) {
            if (RegisterHandler(queue, *connection, registration) < 0) {
                return nullptr;
            }
        }
        ServerRequest request(queue, connection->channel, Request::kConnect);
        request.String({}).String({}).String(catalog_attributes);
        std::string id = ReceiveId(request);
        if (id.empty()) {
            return nullptr;
        }
        return std::make_unique<ServerLocation>(std::move(connection), std::move(id));
    }

    DBCRETURN CreateCatalog(DBCHANDLE queue, std::string_view location,
                            std::string_view transport_attributes,
                            std::string_view catalog_attributes) override {
        std::shared_ptr<Connection> connection =
            Open(queue, location, transport_attributes, kCreateConnectCapacity);
        if (connection != nullptr) {
            ServerRequest request(queue, connection->channel, Request::kCreateCatalog);
            request.String({}).String({}).String(catalog_attributes);
            if (request.End()) {
                request.ReceiveMessages();
            }
        }
        return DBCGetMsgCodeS(queue);
    }
};

}  // namespace

DBCRETURN ServerLocation::Disconnect(DBCHANDLE queue) {
    {
        ServerRequest request(queue, connection_->channel, Request::kDisconnect);
        request.String(id_);
        request.End();
    }
    // Nothing is read: the connection closes at once.
    connection_->channel.Break();
    return DBCGetMsgCodeS(queue);
}

std::unique_ptr<Statement> ServerLocation::Prepare(DBCHANDLE queue, std::string_view sql,
                                                   std::string_view attributes) {
    return PrepareOnServer(queue, connection_, id_, sql, attributes);
}

DBCRETURN ServerLocation::RegisterEventHandler(DBCHANDLE queue,
                                               const EventRegistration& registration) {
    return RegisterHandler(queue, *connection_, registration);
}

KSLIST ServerLocation::GetTableList(DBCHANDLE queue, KSHEAP heap, int scope) {
    return TableListOnServer(queue, *connection_, id_, heap, scope);
}

DBCRETURN ServerLocation::GetFileInfo(DBCHANDLE queue, std::string_view file_name,
                                      std::string_view mode, int* file_type,
                                      KSTCHAR_T* attributes, DBCLEN attributes_max) {
    return FileInfoOnServer(queue, *connection_, id_, file_name, mode, file_type, attributes,
                            attributes_max);
}

}  // namespace ks::brisant::server

namespace ks::brisant {

Implementation& ServerImplementation() {
    static server::ServerKind kind;
    return kind;
}

}  // namespace ks::brisant
