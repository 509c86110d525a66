// The facade's handle space and per-connection buffer state, shared by the
// files of the facade.
#pragma once

#include <cstdint>
#include <memory>

#include "lib/comm/comm.h"
#include "lib/comm/comm_modules.h"
#include "lib/comm/connstr.h"
#include "lib/comm/handlespace.h"

namespace ks::comm {

// Buffers of a connection, made on first use, with the parsed connection
// string that pooling compares.
struct BufferState {
    ParsedAttributes attributes;
    std::unique_ptr<KSBYTE_T[]> recvbuffer;
    std::unique_ptr<KSBYTE_T[]> sendbuffer;
    DBCLEN iread = 0;
    DBCLEN iwrite = 0;
    DBCLEN isend = 0;
    bool fempty = true;
    bool fstopped = false;
};

struct CommData {
    std::uint8_t type = 0;
    std::uint16_t parent = 0;
    // Environment.
    DBCHANDLE localenv = nullptr;
    DBCHANDLE inetenv = nullptr;
    DBCHANDLE detsrvenv = nullptr;
    bool pooling = false;
    // Connection or listener.
    std::uint8_t protocol = 0;
    DBCHANDLE native = nullptr;
    std::uint32_t usage = 0;
    COMMCLIENTPROC proc = nullptr;
    void* parm = nullptr;
    std::shared_ptr<BufferState> state;
};

HS_SHMSPACE<CommData>& CommSpace();

// The module of an entry's protocol.
inline const ProtocolModule& ModuleOf(const CommData& data) {
    return *ProtocolModuleOf(data.protocol);
}

// The protocol module's environment for a protocol code.
DBCHANDLE ProtocolEnvironment(const CommData& env, std::uint8_t protocol);

// The front of a connect or listen: the environment's entry and the
// protocol named by the first "Protocol" attribute with a known value. Null
// when the handle is free (no message), of another type ("Invalid handle
// type"), or without a protocol ("Missing communication protocol within the
// connection string").
const CommData* ProtocolFront(DBCHANDLE hMsgQueue, DBCHANDLE hEnv, const KSCHAR_T* ConnStr,
                              DBCLEN cConnStr, std::uint8_t& protocol);

// Takes `entry` (type, parent and protocol set) into the space and lets
// `open(module, environment, number)` make its native handle through the
// protocol's module and environment; 0, with the entry freed, when either
// fails.
template <typename Open>
int NativeEntry(DBCHANDLE hMsgQueue, const CommData& env, CommData entry, Open open) {
    HS_SHMSPACE<CommData>& space = CommSpace();
    const int number = HandleAlloc(hMsgQueue, space, std::move(entry));
    if (number == 0) {
        return 0;
    }
    CommData* data = HandlePointer(hMsgQueue, space, number);
    data->native = open(ModuleOf(*data), ProtocolEnvironment(env, data->protocol), number);
    if (data->native == nullptr) {
        HandleFree(hMsgQueue, space, number);
        return 0;
    }
    return number;
}

// Stops the listener `number` through its module and frees its entry; a
// number of another type registers the handle-space message.
void StopListenerEntry(DBCHANDLE hMsgQueue, int number);

}  // namespace ks::comm
