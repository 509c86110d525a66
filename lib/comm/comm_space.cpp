// The facade's handle space and what its environment and listening sides
// share: the protocol of a connection string, the protocol module's
// environment, and stopping a listener.
#include "lib/comm/comm_space.h"

#include <string_view>

#include "lib/comm/detsrv.h"
#include "lib/comm/inet.h"
#include "lib/comm/local.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::comm {

// The first call creates the space, and the language guarantees that this happens once even with
// several threads. It is never deleted, so no destructor can run at exit under a listener thread.
HS_SHMSPACE<CommData>& CommSpace() {
    static auto* space = new HS_SHMSPACE<CommData>;  // lives as long as the process
    return *space;
}

namespace {

// Codes 1 to 3 map to indexes 0 to 2. Code 0, the default of a CommData, has no slot, so
// `protocol` must be set before ModuleOf is used on an entry. The slots are atomic because
// connections look modules up while another thread may install one.
std::atomic<const ProtocolModule*>& Slot(std::uint8_t protocol) {
    static std::atomic<const ProtocolModule*> slots[] = {&kLocalModule, &kInetModule,
                                                         &kDetsrvModule};
    return slots[protocol - 1];
}

// Takes the first "Protocol" with a known value, compared exactly. With the values "UDP" and then
// "TCP" the first matches no name and the second gives 2; any later one is ignored, as `protocol`
// is no longer 0. The value "tcp" alone leaves 0.
std::uint8_t ProtocolOf(DBCHANDLE hMsgQueue, const KSCHAR_T* ConnStr, DBCLEN cConnStr) {
    ParsedAttributes attributes;
    std::uint8_t protocol = 0;
    if (attributes.Parse(hMsgQueue, 2048, ConnStr, cConnStr)) {
        attributes.ForEachValue([&](std::string_view keyword, std::string_view value) {
            static constexpr std::string_view kNames[] = {"Local", "TCP", "DetachedServer"};
            for (std::uint8_t code = 1; protocol == 0 && code <= 3; ++code) {
                if (keyword == "Protocol" && value == kNames[code - 1]) {
                    protocol = code;
                }
            }
        });
    }
    // Also reached when the string did not parse, so this message can follow those of the parser.
    if (protocol == 0) {
        RegisterCommError(hMsgQueue, "Missing communication protocol within the connection string");
    }
    return protocol;
}

}  // namespace

const ProtocolModule* ProtocolModuleOf(std::uint8_t protocol) {
    return Slot(protocol).load();
}

const ProtocolModule* InstallProtocolModule(std::uint8_t protocol, const ProtocolModule* module) {
    // The exchange is one atomic step, so the returned module is exactly the one replaced and can
    // be installed again later.
    return Slot(protocol).exchange(module);
}

DBCHANDLE ProtocolEnvironment(const CommData& env, std::uint8_t protocol) {
    switch (protocol) {
        case kProtocolLocal:
            return env.localenv;
        case kProtocolTcp:
            return env.inetenv;
        default:
            return env.detsrvenv;
    }
}

const CommData* ProtocolFront(DBCHANDLE hMsgQueue, DBCHANDLE hEnv, const KSCHAR_T* ConnStr,
                              DBCLEN cConnStr, std::uint8_t& protocol) {
    // HandlePointer with a separate type check is used here, since CheckHandle would register
    // "Invalid handle" for a free number.
    const CommData* data = HandlePointer(hMsgQueue, CommSpace(), ToNumber(hEnv));
    if (data != nullptr && data->type != kEnvironment) {
        RegisterCommError(hMsgQueue, kInvalidHandleType);
        return nullptr;
    }
    if (data == nullptr) {
        return nullptr;
    }
    protocol = ProtocolOf(hMsgQueue, ConnStr, cConnStr);
    return protocol != 0 ? data : nullptr;
}

void StopListenerEntry(DBCHANDLE hMsgQueue, int number) {
    HS_SHMSPACE<CommData>& space = CommSpace();
    CommData* data = CheckHandle(hMsgQueue, space, number, kListener);
    if (data != nullptr) {
        // Stop comes first, as HandleFree wipes `native`. Once the entry is free, AcceptClient
        // finds no owner and starts no further client procedure.
        ModuleOf(*data).Stop(hMsgQueue, data->native);
        HandleFree(hMsgQueue, space, number);
    }
}

}  // namespace ks::comm
