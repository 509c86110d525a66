// Environment handling shared by the protocol modules: an environment is an
// entry of type 1 that holds one attach of the module's space, and freeing
// it stops its listeners and closes its connections first.
#pragma once

#include "lib/comm/handlespace.h"
#include "lib/comm/protocol.h"

namespace ks::comm {

template <typename Data>
DBCHANDLE AllocEnvironment(HandleSpace<Data>& space, DBCHANDLE hMsgQueue) {
    space.Attach();
    const int number = space.Alloc(hMsgQueue);
    if (number == 0) {
        space.Detach(hMsgQueue);
        return nullptr;
    }
    space.Pointer(hMsgQueue, number)->type = kEnvironment;
    return ToHandle(number);
}

// The entries of `type` whose parent is `parent`.
template <typename Data>
std::vector<int> Children(HandleSpace<Data>& space, int parent, std::uint8_t type) {
    return space.Find([&](const Data& data) { return data.type == type && data.parent == parent; });
}

// Stops the environment's listeners, closes its connections, frees it and
// detaches; false (with the type-check message) when it is no environment.
template <typename Data>
bool FreeEnvironment(HandleSpace<Data>& space, DBCHANDLE hMsgQueue, DBCHANDLE hEnv,
                     const ProtocolModule& module) {
    const int env = ToNumber(hEnv);
    if (space.Check(hMsgQueue, env, kEnvironment) == nullptr) {
        return false;
    }
    for (int number : Children(space, env, kListener)) {
        module.Stop(hMsgQueue, ToHandle(number));
    }
    for (int number : Children(space, env, kConnection)) {
        module.Disconnect(hMsgQueue, ToHandle(number));
    }
    space.Free(hMsgQueue, env);
    space.Detach(hMsgQueue);
    return true;
}

// Takes an entry of `type` under `parent`; 0 when none is free.
template <typename Data>
int AllocChild(HandleSpace<Data>& space, DBCHANDLE hMsgQueue, std::uint8_t type, int parent) {
    const int number = space.Alloc(hMsgQueue);
    if (number != 0) {
        Data* data = space.Pointer(hMsgQueue, number);
        data->type = type;
        data->parent = static_cast<std::uint16_t>(parent);
    }
    return number;
}

}  // namespace ks::comm
