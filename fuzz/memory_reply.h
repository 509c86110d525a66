// An in-memory stand-in for the TCP module, for the fuzz targets of reply
// decoders: put in the facade's TCP slot (or another protocol's), it gives every connect the reply
// set last, read by the client's receives until it is used up (then the
// stream ends); what the client sends is dropped. The client's code runs
// unchanged, without a socket or a thread, so an input costs microseconds.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "lib/comm/comm_modules.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::fuzz {

class MemoryReply {
  public:
    explicit MemoryReply(std::uint8_t protocol = ks::comm::kProtocolTcp) {
        ks::comm::InstallProtocolModule(protocol, &kModule);
    }
    const std::string& connect() const { return connect_; }
    void Set(std::string bytes) { Reply() = std::move(bytes); }

  private:
    struct Stream {
        std::string bytes;
        std::size_t next = 0;
    };

    static std::string& Reply() {
        static std::string reply;
        return reply;
    }
    static DBCRETURN Code(DBCHANDLE queue) { return DBCGetMsgCodeS(queue); }
    static DBCHANDLE AllocEnv(DBCHANDLE) { return &Reply(); }
    static DBCRETURN FreeEnv(DBCHANDLE queue, DBCHANDLE) { return Code(queue); }
    static DBCHANDLE Connect(DBCHANDLE, DBCHANDLE, const KSCHAR_T*, DBCLEN) {
        return new Stream{Reply()};
    }
    static DBCRETURN Disconnect(DBCHANDLE queue, DBCHANDLE connection) {
        delete static_cast<Stream*>(connection);
        return Code(queue);
    }
    static DBCHANDLE Listen(DBCHANDLE, DBCHANDLE, const KSCHAR_T*, DBCLEN, COMMCLIENTPROC, void*) {
        return nullptr;
    }
    static DBCRETURN Stop(DBCHANDLE queue, DBCHANDLE) { return Code(queue); }
    static DBCRETURN Send(DBCHANDLE queue, DBCHANDLE, const void*, DBCLEN) { return Code(queue); }
    static DBCRETURN Receive(DBCHANDLE queue, DBCHANDLE connection, void* buffer, DBCLEN max,
                             DBCLEN* count) {
        auto* stream = static_cast<Stream*>(connection);
        const std::size_t left = stream->bytes.size() - stream->next;
        const std::size_t taken = std::min(left, static_cast<std::size_t>(std::max(max, 0)));
        std::memcpy(buffer, stream->bytes.data() + stream->next, taken);
        stream->next += taken;
        if (taken == 0) {
            DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
        }
        if (count != nullptr) {
            *count = static_cast<DBCLEN>(taken);
        }
        return Code(queue);
    }

    static constexpr ks::comm::ProtocolModule kModule = {AllocEnv, FreeEnv, Connect, Disconnect,
                                                         Listen,   Stop,    Send,    Receive};
    std::string connect_ = "Protocol=TCP;Host=127.0.0.1;Port=1";
};

}  // namespace ks::fuzz
