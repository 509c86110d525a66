// One client of the test file server: reads request fields with the wire
// decoders and writes replies from bytes of its own, so that the client's
// encoder is checked against an independent one, and so that a reply can be
// broken on purpose (see fault.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "lib/dbc/messages/types.h"
#include "lib/dbc/datatypes/value_types.h"
#include "tests/peers/fault.h"

namespace ks::peers {

// The bytes of one reply, in the wire encoding.
class Reply {
  public:
    Reply& String(std::string_view text);
    Reply& Long(std::int64_t number);
    // A message-queue image: overall code, the records, the end marker.
    Reply& NoMessages();
    Reply& Message(std::int32_t code, std::string_view state, std::int32_t native,
                   std::string_view text);
    // The image of every record of `queue`, which is emptied.
    Reply& Messages(DBCHANDLE queue);
    Reply& Raw(std::string_view bytes);
    // A value image written by the server's own code (null: absent).
    Reply& Value(const DBCVALUE* value);
    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

class Session {
  public:
    Session(DBCHANDLE connection, const std::filesystem::path& root, const FaultPlan& faults);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // False once the stream has ended or broken.
    bool ok() const;
    // The request code byte; -1 when the stream ended.
    int ReceiveCode();
    std::string ReceiveString();
    std::int32_t ReceiveLong();
    std::string ReceiveRaw(std::size_t count);
    // Sends a reply to request `code` of `service`, broken as the fault plan
    // says; false when the fault closed the connection.
    bool Send(const Reply& reply, std::string_view service, int code);
    // The fault planned for request `code` of `service`.
    Fault FaultFor(std::string_view service, int code) const;
    const std::filesystem::path& root() const { return root_; }
    // For services that read a field with a decoder of the library.
    DBCHANDLE queue() const { return queue_; }
    DBCHANDLE connection() const { return connection_; }

  private:
    // Sends `bytes` as kTrickle says.
    bool Trickle(std::string_view bytes);

    DBCHANDLE queue_;
    DBCHANDLE connection_;
    std::filesystem::path root_;
    const FaultPlan& faults_;
};

}  // namespace ks::peers
