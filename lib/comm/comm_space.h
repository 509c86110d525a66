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

HandleSpace<CommData>& CommSpace();

// The module of an entry's protocol.
inline const ProtocolModule& ModuleOf(const CommData& data) {
    return *ModuleSlot(data.protocol).load();
}

// The protocol code named by the first "Protocol" attribute with a known
// value, or 0 with "Missing communication protocol within the connection
// string".
std::uint8_t ProtocolOf(DBCHANDLE hMsgQueue, const KSCHAR_T* ConnStr, DBCLEN cConnStr);

// The protocol module's environment for a protocol code.
DBCHANDLE ProtocolEnvironment(const CommData& env, std::uint8_t protocol);

// The environment's entry: a free entry is null without a message, another
// type null with "Invalid handle type".
CommData* EnvironmentEntry(DBCHANDLE hMsgQueue, int number);

}  // namespace ks::comm
