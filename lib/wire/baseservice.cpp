#include "lib/wire/baseservice.h"

#include "lib/comm/comm.h"
#include "lib/wire/dbccomm.h"
#include "lib/wire/wire_io.h"
#include "remote/conffile/confsections.h"

namespace ks::wire {

namespace {

constexpr DBCLEN kConnectMax = 255;

void SendCode(DBCHANDLE queue, DBCHANDLE connection, BaseRequest code) {
    const auto byte = static_cast<unsigned char>(code);
    SendBytes(queue, connection, &byte, 1);
}

}  // namespace

BaseServiceCall::BaseServiceCall(DBCHANDLE queue, const std::string& server, BaseRequest code)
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
        DBCSendStringS(queue_, connection_, table_, "Base", DBC_NTS);
        SendCode(queue_, connection_, code);
    }
}

BaseServiceCall::~BaseServiceCall() {
    if (connection_ != nullptr) {
        SendCode(queue_, connection_, BaseRequest::kEnd);
        Flush();
        COMMDisconnectS(queue_, connection_);
    }
    if (env_ != nullptr) {
        COMMFreeEnvS(queue_, env_);
    }
}

void BaseServiceCall::Flush() {
    COMMSendS(queue_, connection_, nullptr, 0);
}

}  // namespace ks::wire
