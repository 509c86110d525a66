// Environment handling shared by the protocol modules: an environment is an
// entry of type 1 that holds one attach of the module's space, and freeing
// it stops its listeners and closes its connections first.
#pragma once

#include <memory>
#include <mutex>

#include "lib/comm/handlespace.h"
#include "lib/comm/listener.h"
#include "lib/comm/protocol.h"
#include "lib/comm/replydeadline.h"

namespace ks::comm {

// What the socket and local-channel modules keep in every entry.
struct ChannelEntry {
    std::uint8_t type = 0;
    std::uint16_t parent = 0;
    std::intptr_t channel = -1;  // socket or pipe; -1 when closed
    COMMCLIENTPROC proc = nullptr;
    void* parm = nullptr;
    SharedFlag fterminate;               // set once the handle is being closed
    std::shared_ptr<Listener> listener;  // of a listening entry
    // A client connection's receive time-out (seconds; 0: no limit) and the
    // time its awaited reply must be complete by.
    std::int32_t receive_timeout = 0;
    ReplyDeadline reply_deadline;
};

// How a module ends a channel: waking a blocked call, and closing.
struct ChannelOps {
    void (*wake)(std::intptr_t channel);
    void (*close)(std::intptr_t channel);
};

template <typename Data>
DBCHANDLE AllocEnvironment(HS_SHMSPACE<Data>& space, DBCHANDLE hMsgQueue) {
    HandleAttach(space);
    Data environment;
    environment.type = kEnvironment;
    const int number = HandleAlloc(hMsgQueue, space, environment);
    if (number == 0) {
        HandleDetach(hMsgQueue, space);
        return nullptr;
    }
    return ToHandle(number);
}

// The entries of `type` whose parent is `parent`.
template <typename Data>
std::vector<int> Children(HS_SHMSPACE<Data>& space, int parent, std::uint8_t type) {
    return FindHandles(
        space, [&](const Data& data) { return data.type == type && data.parent == parent; });
}

// Stops the environment's listeners, closes its connections, frees it and
// detaches; false (with the type-check message) when it is no environment.
template <typename Data>
bool FreeEnvironment(HS_SHMSPACE<Data>& space, DBCHANDLE hMsgQueue, DBCHANDLE hEnv,
                     const ProtocolModule& module) {
    const int env = ToNumber(hEnv);
    if (CheckHandle(hMsgQueue, space, env, kEnvironment) == nullptr) {
        return false;
    }
    for (int number : Children(space, env, kListener)) {
        module.Stop(hMsgQueue, ToHandle(number));
    }
    for (int number : Children(space, env, kConnection)) {
        module.Disconnect(hMsgQueue, ToHandle(number));
    }
    HandleFree(hMsgQueue, space, env);
    HandleDetach(hMsgQueue, space);
    return true;
}

// Takes an entry of `type` under `parent`; 0 when none is free.
template <typename Data>
int AllocChild(HS_SHMSPACE<Data>& space, DBCHANDLE hMsgQueue, std::uint8_t type, int parent) {
    Data entry;
    entry.type = type;
    entry.parent = static_cast<std::uint16_t>(parent);
    return HandleAlloc(hMsgQueue, space, std::move(entry));
}

// The front every connect and listen of a module shares: the environment is
// checked, `read` takes what the call needs from the connection string (and
// may make what the entry will hold), then an entry of `type` is taken under
// the environment. 0 when a step fails, with its message.
template <typename Data, typename Read>
int ChildEntry(HS_SHMSPACE<Data>& space, DBCHANDLE hMsgQueue, DBCHANDLE hEnv, std::uint8_t type,
               Read read) {
    const int env = ToNumber(hEnv);
    if (CheckHandle(hMsgQueue, space, env, kEnvironment) == nullptr || !read()) {
        return 0;
    }
    return AllocChild(space, hMsgQueue, type, env);
}

// Serves one accepted client: `entry` (type, parent and channel set by the
// caller) becomes a connection entry for the time of the client procedure,
// then its channel is closed. Runs on the client's thread.
template <typename Data>
void ServeAccepted(HS_SHMSPACE<Data>& space, Listener& owner, const Data& entry,
                   const ChannelOps& ops) {
    HandleAttach(space);
    const int number = HandleAlloc(nullptr, space, entry);
    if (number == 0) {
        ops.close(entry.channel);
        HandleDetach(nullptr, space);
        return;
    }
    Data* data = HandlePointer(nullptr, space, number);
    if (owner.stopping()) {
        data->fterminate.Set();
        ops.wake(data->channel);
    }
    data->proc(ToHandle(number), data->parm);
    {
        std::lock_guard lock(owner.closing());
        data->fterminate.Set();
        ops.close(data->channel);
        HandleFree(nullptr, space, number);
    }
    HandleDetach(nullptr, space);
}

// Stops a listener: its clients are woken and waited for, then the
// listening channel is closed (`close_listener`) and the entry freed.
template <typename Data, typename CloseListener>
bool StopListener(HS_SHMSPACE<Data>& space, DBCHANDLE hMsgQueue, int number, const ChannelOps& ops,
                  CloseListener close_listener) {
    Data* data = CheckHandle(hMsgQueue, space, number, kListener);
    if (data == nullptr) {
        return false;
    }
    data->fterminate.Set();
    data->listener->Stop([&space, &ops, number] {
        for (int client : Children(space, number, kConnection)) {
            Data* connection = HandlePointer(nullptr, space, client);
            if (connection != nullptr) {
                connection->fterminate.Set();
                ops.wake(connection->channel);
            }
        }
    });
    close_listener(*data);
    // Released after the entry, outside the space's lock.
    const std::shared_ptr<Listener> stopped = std::move(data->listener);
    HandleFree(hMsgQueue, space, number);
    return true;
}

}  // namespace ks::comm
