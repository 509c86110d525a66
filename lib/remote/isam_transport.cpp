// The remote ISAM wire on a transport connection of its own, and the connector in place.
#include "lib/remote/isam_transport.h"

#include <string>
#include <utility>
#include <vector>

#include "lib/comm/comm.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/wire/dbccomm.h"
#include "lib/wire/wire_io.h"
#include "lib/conffile/confsections.h"

namespace ks::remote {

namespace {

constexpr DBCLEN kConnectMax = 512;
constexpr const char* kEnvironmentAttributes = "ConnectionPooling=No";

// The transport calls report into queue_, and ok() reads the outcome there, so a run of sends or
// receives can be tested once at its end. The object owns the queue, the environment and, through
// the environment, the connection.
class TransportWire final : public IsamWire {
  public:
    TransportWire() : queue_(DBCCreateMsgQueueS(nullptr)) {}
    ~TransportWire() override {
        // The environment was allocated with this queue, so it is freed first, while the queue
        // still exists.
        if (env_ != nullptr) {
            COMMFreeEnvS(nullptr, env_);  // closes the connection
        }
        DBCDestroyMsgQueueS(queue_);
    }
    TransportWire(const TransportWire&) = delete;
    TransportWire& operator=(const TransportWire&) = delete;

    // The path yields the connect text and the code table, which must be known before DBCConnectS
    // and the first string. The handler name is the first thing sent, ahead of any request code.
    // After a failure the destructor releases whatever was already allocated.
    bool Connect(const char* path, const char* handler_name) {
        char connect[kConnectMax] = {};
        if (queue_ == nullptr || CONFGetFileConnectS(path, DBC_NTS, connect, kConnectMax) == 0) {
            return false;
        }
        table_ = CONFGetFileCodeTableS(path, DBC_NTS);
        env_ = COMMAllocEnvS(queue_, kEnvironmentAttributes, DBC_NTS);
        if (env_ == nullptr) {
            return false;
        }
        connection_ = DBCConnectS(queue_, env_, table_, connect, DBC_NTS);
        if (connection_ == nullptr) {
            return false;
        }
        SendString(handler_name);
        return ok();
    }

    // A request begins with an empty queue: warnings of the last reply go.
    void SendCode(unsigned char code) override {
        // Once the exchange has failed, the messages stay in the queue, so the error that caused
        // it is not lost.
        if (ok()) {
            DBCFreeMsgsS(queue_);
        }
        ks::wire::SendBytes(queue_, connection_, &code, 1);
    }
    void SendString(std::string_view text) override {
        DBCSendStringS(queue_, connection_, table_, text.data(), static_cast<DBCLEN>(text.size()));
    }
    void SendLong(std::int32_t value) override { DBCSendLongS(queue_, connection_, table_, value); }
    void SendRaw(const char* bytes, std::size_t size) override {
        ks::wire::SendBytes(queue_, connection_, bytes, static_cast<DBCLEN>(size));
    }
    void Flush() override { COMMSendS(queue_, connection_, nullptr, 0); }
    void ReceiveString(std::string& text, std::size_t max) override {
        // One character more than `max` leaves room for the terminator: a limit of 31 gives a
        // buffer of 32. The text then ends at the first null character.
        std::vector<char> buffer(max + 1, '\0');
        DBCReceiveStringS(queue_, connection_, table_, buffer.data(),
                          static_cast<DBCLEN>(buffer.size()));
        text = buffer.data();
    }
    std::int32_t ReceiveLong() override { return DBCReceiveLongS(queue_, connection_, table_); }
    void ReceiveRaw(char* bytes, std::size_t size) override {
        ks::wire::ReceiveBytes(queue_, connection_, bytes, static_cast<DBCLEN>(size));
    }
    void Break(const char* what) override {
        ks::wire::ReportProtocolError(queue_, what);
        broken_ = true;
    }
    // An error, or the end of the stream, fails the exchange; so does every
    // later one, since the rest of a broken reply may still be on its way.
    bool ok() const override {
        // The failure is remembered in broken_ and the queue is not asked again, so emptying the
        // queue cannot make the wire usable. The member is mutable because this test is const.
        if (!broken_) {
            const DBCRETURN code = DBCGetMsgCodeS(queue_);
            broken_ = code == DBC_ERROR || code == DBC_NO_DATA;
        }
        return !broken_;
    }

  private:
    DBCHANDLE queue_;
    DBCHANDLE env_ = nullptr;
    DBCHANDLE connection_ = nullptr;
    DBCHANDLE table_ = nullptr;
    mutable bool broken_ = false;
};

}  // namespace

// Gives null for a null argument or a failed connection; the half-built wire is then destroyed on
// return.
std::unique_ptr<IsamWire> ConnectIsamServer(const char* path, const char* handler_name) {
    auto wire = std::make_unique<TransportWire>();
    if (path == nullptr || handler_name == nullptr || !wire->Connect(path, handler_name)) {
        return nullptr;
    }
    return wire;
}

namespace {

// One connector for the whole process, held without a lock, so it should be set before other
// threads connect.
IsamConnector connector_ = ConnectIsamServer;

}  // namespace

// Returns the connector that was in place, so the caller can put it back later.
IsamConnector SetIsamConnector(IsamConnector connector) {
    return std::exchange(connector_, connector);
}

IsamConnector CurrentIsamConnector() {
    return connector_;
}

}  // namespace ks::remote
