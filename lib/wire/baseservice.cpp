// One request to a file server's service on a connection of its own; the "Base" service's end code.
#include "lib/wire/baseservice.h"

#include "lib/comm/comm.h"
#include "lib/wire/dbccomm.h"
#include "lib/wire/wire_io.h"
#include "lib/conffile/confsections.h"

namespace ks::wire {

namespace {

// A "Connect" value of a server's section is read up to 511 characters.
constexpr DBCLEN kConnectMax = 512;

}  // namespace

ServiceCall::ServiceCall(DBCHANDLE queue, const std::string& server, std::string_view service,
                         unsigned char code)
    : queue_(queue) {
    KSTCHAR_T connect[kConnectMax] = {};
    if (CONFGetLocationConnectS(server.c_str(), DBC_NTS, connect, kConnectMax) != 1 ||
        connect[0] == '\0') {
        return;
    }
    table_ = CONFGetLocationCodeTableS(server.c_str(), DBC_NTS);
    env_ = COMMAllocEnvS(queue_, nullptr, 0);
    if (env_ == nullptr) {
        return;
    }
    connection_ = DBCConnectS(queue_, env_, table_, connect, DBC_NTS);
    if (connection_ != nullptr) {
        DBCSendStringS(queue_, connection_, table_, service.data(),
                       static_cast<DBCLEN>(service.size()));
        SendCode(code);
    }
}

ServiceCall::~ServiceCall() {
    if (connection_ != nullptr) {
        COMMDisconnectS(queue_, connection_);
    }
    if (env_ != nullptr) {
        COMMFreeEnvS(queue_, env_);
    }
}

void ServiceCall::Flush() {
    COMMSendS(queue_, connection_, nullptr, 0);
}

void ServiceCall::SendCode(unsigned char code) {
    SendBytes(queue_, connection_, &code, 1);
}

BaseServiceCall::~BaseServiceCall() {
    if (connected()) {
        SendCode(static_cast<unsigned char>(BaseRequest::kEnd));
        Flush();
    }
}

}  // namespace ks::wire
