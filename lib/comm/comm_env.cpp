// Environments, connections and pooling of the facade.
#include <string_view>

#include "lib/comm/comm_space.h"
#include "lib/comm/detsrv.h"
#include "lib/comm/inet.h"
#include "lib/comm/local.h"
#include "lib/dbc/strings/attr.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::comm {

namespace {

// Closes a connection whatever its use count.
void CloseConnection(DBCHANDLE hMsgQueue, int number) {
    // A free number ends here with nothing done, so closing an entry that is already gone is
    // harmless to the rest of the table.
    HS_SHMSPACE<CommData>& space = CommSpace();
    CommData* data = HandlePointer(hMsgQueue, space, number);
    if (data == nullptr) {
        return;
    }
    // The parent tells the two kinds of connection apart: COMMConnectS stores the environment's
    // number there, AcceptClient the listener's.
    const CommData* parent = HandlePointer(nullptr, space, data->parent);
    if (parent != nullptr && parent->type == kListener) {
        return;  // an accepted connection ends when its client procedure returns
    }
    // The module must disconnect before the entry is freed, because HandleFree resets the data and
    // with it `protocol` and `native`, which this call reads.
    ModuleOf(*data).Disconnect(hMsgQueue, data->native);
    HandleFree(hMsgQueue, space, number);
}

// The first open connection of the environment made with an equal
// connection string, or 0. Stopped connections are never handed out again.
int PooledConnection(int env, const BufferState& wanted) {
    HS_SHMSPACE<CommData>& space = CommSpace();
    // The selection runs under the space's lock and in ascending order, so the front is the lowest
    // matching number. `state` is null until COMMConnectS has its native handle, which keeps a
    // connection that is still being opened out of the result. Clients accepted by a listener drop
    // out because their parent is the listener.
    const std::vector<int> found = FindHandles(space, [&](const CommData& data) {
        return data.type == kConnection && data.parent == env && data.state != nullptr &&
               !data.state->fstopped &&
               DBCEqualAttributeListsS(data.state->attributes.list(), wanted.attributes.list()) !=
                   0;
    });
    return found.empty() ? 0 : found.front();
}

}  // namespace
}  // namespace ks::comm

using namespace ks::comm;

// Attaches to the facade's space, takes an entry and lets each of the three protocol modules make
// its own environment, so that one facade handle serves whatever protocol a later connection
// string names. The attach is paired with the detach in COMMFreeEnvS, or with the one at the end
// here when no entry was free.
DBCHANDLE COMMAllocEnvS(DBCHANDLE hMsgQueue, const KSCHAR_T* AttrStr, DBCLEN cAttrStr) {
    HS_SHMSPACE<CommData>& space = CommSpace();
    HandleAttach(space);
    CommData environment;
    environment.type = kEnvironment;
    const int number = HandleAlloc(hMsgQueue, space, environment);
    if (number != 0) {
        CommData* env = HandlePointer(hMsgQueue, space, number);
        env->localenv = LOCALAllocEnvS(hMsgQueue);
        env->inetenv = INETAllocEnvS(hMsgQueue);
        env->detsrvenv = DETSRVAllocEnvS(hMsgQueue);
        ParsedAttributes attributes;
        // Pooling is on unless the attributes say otherwise. The comparison is exact and the last
        // value wins: "Yes" leaves it on, while "No" or "yes" turns it off.
        env->pooling = true;
        if (AttrStr != nullptr && attributes.Parse(hMsgQueue, 2048, AttrStr, cAttrStr)) {
            attributes.ForEachValue([env](std::string_view keyword, std::string_view value) {
                if (keyword == "ConnectionPooling") {
                    env->pooling = value == "Yes";
                }
            });
        }
        // Success is judged by the queue's code, so an error registered by a module's environment
        // or by the attribute parse undoes the whole allocation.
        if (DBCGetMsgCodeS(hMsgQueue) >= 0) {
            return ToHandle(number);
        }
        // COMMFreeEnvS also detaches, so this path must not reach the HandleDetach below. The
        // caller's queue is not passed on, which leaves the messages of the failure as they are.
        COMMFreeEnvS(nullptr, ToHandle(number));
        return nullptr;
    }
    HandleDetach(hMsgQueue, space);
    return nullptr;
}

// Tears down from the inside out: listeners and connections first, then the modules' environments
// they were opened in, then the entry, and the attach last.
DBCRETURN COMMFreeEnvS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv) {
    HS_SHMSPACE<CommData>& space = CommSpace();
    const int env = ToNumber(hEnv);
    CommData* data = CheckHandle(hMsgQueue, space, env, kEnvironment);
    if (data == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // FindHandles returns a list of numbers, so entries can be freed while the loop runs. Use
    // counts don't matter here: a pooled connection with three users is closed as well.
    for (int number : FindHandles(space, [env](const CommData& d) { return d.parent == env; })) {
        if (HandlePointer(nullptr, space, number)->type == kListener) {
            StopListenerEntry(hMsgQueue, number);
        } else {
            CloseConnection(hMsgQueue, number);
        }
    }
    if (data->localenv != nullptr) {
        LOCALFreeEnvS(hMsgQueue, data->localenv);
    }
    if (data->inetenv != nullptr) {
        INETFreeEnvS(hMsgQueue, data->inetenv);
    }
    if (data->detsrvenv != nullptr) {
        DETSRVFreeEnvS(hMsgQueue, data->detsrvenv);
    }
    // Free before detach: the last detach marks the space absent, and HandleFree would then
    // register "Invalid function sequence".
    HandleFree(hMsgQueue, space, env);
    HandleDetach(hMsgQueue, space);
    return DBCGetMsgCodeS(hMsgQueue);
}

// Either shares an open connection with an equal connection string or opens a new one through the
// protocol's module. Each successful call adds one use, which one COMMDisconnectS takes back.
DBCHANDLE COMMConnectS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv, const KSCHAR_T* ConnStr,
                       DBCLEN cConnStr, std::uint32_t* Usage) {
    HS_SHMSPACE<CommData>& space = CommSpace();
    const int env = ToNumber(hEnv);
    std::uint8_t protocol = 0;
    const CommData* envdata = ProtocolFront(hMsgQueue, hEnv, ConnStr, cConnStr, protocol);
    if (envdata == nullptr) {
        return nullptr;
    }
    // Parsed before any lookup, because the pool search compares attribute lists. If a pooled
    // connection is found, this state is dropped and the existing entry keeps its own.
    auto state = std::make_shared<BufferState>();
    if (!state->attributes.Parse(hMsgQueue, 1024, ConnStr, cConnStr)) {
        return nullptr;
    }
    int number = envdata->pooling ? PooledConnection(env, *state) : 0;
    if (number == 0) {
        CommData connection;
        connection.type = kConnection;
        connection.parent = static_cast<std::uint16_t>(env);
        connection.protocol = protocol;
        number = NativeEntry(hMsgQueue, *envdata, std::move(connection),
                             [&](const ProtocolModule& module, DBCHANDLE native_env, int) {
                                 return module.Connect(hMsgQueue, native_env, ConnStr, cConnStr);
                             });
        if (number == 0) {
            return nullptr;
        }
        // Stored only after the native connect has succeeded. From here on the connection can be
        // found by PooledConnection.
        HandlePointer(hMsgQueue, space, number)->state = std::move(state);
    }
    CommData* data = HandlePointer(hMsgQueue, space, number);
    // A new entry starts at 0 and becomes 1; a pooled one goes from 1 to 2, and `Usage` reports
    // that 2 to the caller.
    ++data->usage;
    if (Usage != nullptr) {
        *Usage = data->usage;
    }
    return ToHandle(number);
}

DBCRETURN COMMDisconnectS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect) {
    CommData* data = CheckHandle(hMsgQueue, CommSpace(), ToNumber(hConnect), kConnection);
    // With two users the first call lowers the count to 1 and leaves the connection open. The
    // second finds 1 and closes it without decrementing, so the unsigned count can't wrap below 0.
    if (data != nullptr && (data->usage <= 1 || --data->usage == 0)) {
        CloseConnection(hMsgQueue, ToNumber(hConnect));
    }
    return DBCGetMsgCodeS(hMsgQueue);
}
