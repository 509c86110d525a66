// One request of the data-access server protocol and the reading of its
// reply, on a location's connection.
//
// A request reports into a queue of its own and hands every record to the
// caller's queue when it ends, so that an error the caller's queue held
// before never keeps a reply that was sent from being read. A reply that
// breaks off, or that the client cannot take (a count beyond its bounds),
// leaves the stream out of step: the connection is then closed, and every
// later request on it fails at once with "08S01".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/base/memory/heap.h"
#include "lib/brisant/server/serverprotocol.h"
#include "lib/dbc/messages/types.h"
#include "lib/dbc/datatypes/value_types.h"

namespace ks::brisant::server {

// A location's connection to its server.
class Channel {
  public:
    Channel(DBCHANDLE environment, DBCHANDLE connection, DBCHANDLE codes)
        : environment_(environment), connection_(connection), codes_(codes) {}
    // Closes the connection and frees the transport environment.
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    DBCHANDLE connection() const { return connection_; }
    DBCHANDLE codes() const { return codes_; }
    bool broken() const { return connection_ == nullptr; }
    // Closes the connection: the stream is out of step or ended.
    void Break();

  private:
    DBCHANDLE environment_;
    DBCHANDLE connection_;
    DBCHANDLE codes_;
};

class ServerRequest {
  public:
    // Starts request `code` (nothing is sent on a broken channel).
    ServerRequest(DBCHANDLE caller, Channel& channel, Request code);
    // Hands this request's records to the caller's queue.
    ~ServerRequest();
    ServerRequest(const ServerRequest&) = delete;
    ServerRequest& operator=(const ServerRequest&) = delete;

    ServerRequest& String(std::string_view text);
    ServerRequest& Long(std::int32_t number);
    ServerRequest& Value(const DBCVALUE* value);
    // The image of `queue`, which is emptied.
    ServerRequest& Messages(DBCHANDLE queue);
    // A field written by an encoder of the wire, called as
    // `send(queue, connection, code table)`.
    template <typename Send>
    ServerRequest& With(Send send) {
        if (ok()) {
            send(queue_, channel_.connection(), channel_.codes());
        }
        return *this;
    }
    // Flushes the request; false when it could not be sent (no reply is
    // read then).
    bool End();

    // Reply fields; each does nothing once the request has failed.
    std::int32_t ReceiveLong();
    // At most `capacity` - 1 characters; the rest of the field is dropped.
    std::string ReceiveString(DBCLEN capacity);
    // A value whose data lies in `heap`; false when none arrived.
    bool ReceiveValue(DBCVALUE& value, KSHEAP heap);
    // A reply field read by a decoder of the wire, called as
    // `receive(queue, connection, code table)`; `none` once the request has
    // failed.
    template <typename Result, typename Receive>
    Result ReceiveWith(Result none, Receive receive) {
        if (!going()) {
            return none;
        }
        Result got = receive(queue_, channel_.connection(), channel_.codes());
        BreakOnFailure();
        return got;
    }
    // The server's message-queue image that ends every reply; true unless
    // it or the reply before it held an error.
    bool ReceiveMessages();
    // A reply field the client cannot take: "08S01" with `what`, and the
    // connection is closed.
    void ProtocolError(const char* what);

    // True while this request has met no error.
    bool ok() const;
    // True while no error and no end of data (100) was met.
    bool going() const;
    // Hands this request's records to the caller's queue now; its code.
    DBCRETURN Finish();
    DBCHANDLE queue() const { return queue_; }

  private:
    // A transport or protocol failure before the server's messages: the
    // stream can no longer be trusted.
    void BreakOnFailure();

    DBCHANDLE caller_;
    DBCHANDLE queue_;
    Channel& channel_;
};

}  // namespace ks::brisant::server
