// What a server location shares with its statements: the connection and the
// client's own table of event handlers. Request 30 names a handler by its
// number in that table, never by an address, and an event that comes back
// with a number the table does not hold is answered without a call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/brisant/implementation.h"
#include "lib/brisant/server/serverrequest.h"

namespace ks::brisant::server {

struct Connection {
    Connection(DBCHANDLE environment, DBCHANDLE connection, DBCHANDLE codes)
        : channel(environment, connection, codes) {}
    Channel channel;
    std::vector<EventHandler*> handlers;  // number k is handlers[k - 1]

    // The handler of number `number`, or null.
    EventHandler* HandlerOf(std::int32_t number) const {
        return number >= 1 && static_cast<std::size_t>(number) <= handlers.size()
                   ? handlers[static_cast<std::size_t>(number) - 1]
                   : nullptr;
    }
};

// Reads the table events of an execute reply up to the mask 0, calling the
// registered handlers and answering each event with request 33.
void ServeEvents(ServerRequest& reply, Connection& connection);

// A statement prepared on the server under `id`, with its descriptions read;
// null with the reason in `queue`.
std::unique_ptr<Statement> PrepareOnServer(DBCHANDLE queue,
                                           const std::shared_ptr<Connection>& connection,
                                           std::string_view location_id, std::string_view sql,
                                           std::string_view attributes);

// Request 5: the tables of `scope`, a list in `heap`; entries with an
// empty table name are read and left out.
KSLIST TableListOnServer(DBCHANDLE queue, Connection& connection, std::string_view location_id,
                         KSHEAP heap, int scope);
// Request 36: the file's type and attribute string (at most
// `attributes_max` with the terminator); the name goes without a leading
// server part.
DBCRETURN FileInfoOnServer(DBCHANDLE queue, Connection& connection, std::string_view location_id,
                           std::string_view file_name, std::string_view mode, int* file_type,
                           KSTCHAR_T* attributes, DBCLEN attributes_max);

}  // namespace ks::brisant::server
