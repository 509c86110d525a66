// unity: alone
#include "lib/comm/local.h"

#include <memory>
#include <string>
#include <utility>

#include "lib/base/localchannel.h"
#include "lib/base/syserror.h"
#include "lib/comm/connstr.h"
#include "lib/comm/modulespace.h"
#include "lib/dbc/dbcstring.h"

namespace ks::comm {
namespace {

using ks::os::kNoChannel;

// `channel` is the pipe; a listener also owns its serving side.
struct LocalData : ChannelEntry {
    std::shared_ptr<ks::os::LocalChannelListener> server;
};

HandleSpace<LocalData>& Space() {
    static auto* space = new HandleSpace<LocalData>;  // lives as long as the process
    return *space;
}

const ChannelOps kChannelOps = {ks::os::WakeLocalChannel, ks::os::CloseLocalChannel};

void RegisterLocalError(DBCHANDLE hMsgQueue, const char* step, int error) {
    const std::string detail = std::string(step) + ks::os::SystemErrorText(error).substr(0, 1024);
    RegisterCommError(hMsgQueue, "Local connection error ", detail.c_str());
}

// The pipe name: the last "Path", at most 1023 characters ("01004" when cut).
bool PipeName(DBCHANDLE hMsgQueue, const KSCHAR_T* ConnStr, DBCLEN cConnStr, std::string& name) {
    return LastAttributeValue(
        hMsgQueue, ConnStr, cConnStr, [](std::string_view keyword) { return keyword == "Path"; },
        1024, name);
}

DBCRETURN Code(DBCHANDLE hMsgQueue) {
    return DBCGetMsgCodeS(hMsgQueue);
}

}  // namespace

const ProtocolModule kLocalModule = {LOCALAllocEnvS, LOCALFreeEnvS, LOCALConnectS, LOCALDisconnectS,
                                     LOCALListenS,   LOCALStopS,    LOCALSendS,    LOCALReceiveS};

}  // namespace ks::comm

using namespace ks::comm;

DBCHANDLE LOCALAllocEnvS(DBCHANDLE hMsgQueue) {
    return AllocEnvironment(Space(), hMsgQueue);
}

DBCRETURN LOCALFreeEnvS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv) {
    FreeEnvironment(Space(), hMsgQueue, hEnv, kLocalModule);
    return Code(hMsgQueue);
}

DBCHANDLE LOCALConnectS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv, const KSCHAR_T* ConnStr,
                        DBCLEN cConnStr) {
    HandleSpace<LocalData>& space = Space();
    std::string name;
    const int number = ChildEntry(space, hMsgQueue, hEnv, kConnection,
                                  [&] { return PipeName(hMsgQueue, ConnStr, cConnStr, name); });
    if (number == 0) {
        return nullptr;
    }
    int error = 0;
    const ks::os::ChannelHandle channel = ks::os::OpenLocalChannel(name, kLocalBusyWaitMs, error);
    if (channel == kNoChannel) {
        RegisterLocalError(hMsgQueue, "(connect): ", error);
        space.Free(hMsgQueue, number);
        return nullptr;
    }
    space.Pointer(hMsgQueue, number)->channel = channel;
    return ToHandle(number);
}

DBCRETURN LOCALDisconnectS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect) {
    HandleSpace<LocalData>& space = Space();
    LocalData* data = space.Check(hMsgQueue, ToNumber(hConnect), kConnection);
    if (data != nullptr) {
        data->fterminate.Set();
        ks::os::CloseLocalChannel(std::exchange(data->channel, kNoChannel));
        space.Free(hMsgQueue, ToNumber(hConnect));
    }
    return Code(hMsgQueue);
}

DBCHANDLE LOCALListenS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv, const KSCHAR_T* ConnStr,
                       DBCLEN cConnStr, COMMCLIENTPROC ClientProc, void* Parm) {
    HandleSpace<LocalData>& space = Space();
    auto server = std::make_shared<ks::os::LocalChannelListener>();
    const int number = ChildEntry(space, hMsgQueue, hEnv, kListener, [&] {
        std::string name;
        int error = 0;
        if (!PipeName(hMsgQueue, ConnStr, cConnStr, name)) {
            return false;
        }
        if (!server->Create(name, 0, error)) {
            RegisterLocalError(hMsgQueue, "(listen): ", error);
            return false;
        }
        return true;
    });
    if (number == 0) {
        return nullptr;
    }
    LocalData* data = space.Pointer(hMsgQueue, number);
    data->proc = ClientProc;
    data->parm = Parm;
    data->server = server;
    data->listener = std::make_shared<Listener>();
    Listener& listener = *data->listener;
    const bool started = listener.Start(
        [server](const std::atomic<bool>& stopping, Listener::Client& client) {
            int ignored = 0;
            client.handle = server->Accept(stopping, ignored);
            return client.handle != kNoChannel;
        },
        [number, ClientProc, Parm, &listener](const Listener::Client& client) {
            LocalData entry;
            entry.type = kConnection;
            entry.parent = static_cast<std::uint16_t>(number);
            entry.channel = client.handle;
            entry.proc = ClientProc;
            entry.parm = Parm;
            ServeAccepted(Space(), listener, entry, kChannelOps);
        },
        [](const Listener::Client& client) { ks::os::CloseLocalChannel(client.handle); });
    if (!started) {
        RegisterLocalError(hMsgQueue, "Unable to start the local listener process: ", 0);
        space.Free(hMsgQueue, number);
        return nullptr;
    }
    return ToHandle(number);
}

DBCRETURN LOCALStopS(DBCHANDLE hMsgQueue, DBCHANDLE hListen) {
    StopListener(Space(), hMsgQueue, ToNumber(hListen), kChannelOps,
                 [](LocalData& data) { data.server->Close(); });
    return Code(hMsgQueue);
}

DBCRETURN LOCALSendS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, const void* pBuffer,
                     DBCLEN cbBuffer) {
    LocalData* data = Space().Check(hMsgQueue, ToNumber(hConnect), kConnection);
    if (data == nullptr || data->fterminate.set() || data->channel == kNoChannel ||
        pBuffer == nullptr || cbBuffer <= 0) {
        return Code(hMsgQueue);
    }
    int error = 0;
    if (!ks::os::WriteLocalChannel(data->channel, pBuffer, static_cast<std::size_t>(cbBuffer),
                                   error) &&
        !data->fterminate.set()) {
        RegisterLocalError(hMsgQueue, "(send): ", error);
    }
    return Code(hMsgQueue);
}

DBCRETURN LOCALReceiveS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, void* pBuffer, DBCLEN cbBufferMax,
                        DBCLEN* pcbBuffer) {
    DBCLEN count = 0;
    LocalData* data = Space().Check(hMsgQueue, ToNumber(hConnect), kConnection);
    if (data == nullptr) {
        return Code(hMsgQueue);
    }
    std::ptrdiff_t received = 0;
    int error = 0;
    if (!data->fterminate.set() && data->channel != kNoChannel && cbBufferMax > 0) {
        received = ks::os::ReadLocalChannel(data->channel, pBuffer,
                                            static_cast<std::size_t>(cbBufferMax), error);
    }
    if (received > 0) {
        count = static_cast<DBCLEN>(received);
    } else if (received < 0 && !data->fterminate.set()) {
        RegisterLocalError(hMsgQueue, "(recv): ", error);
    } else {
        DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
    }
    if (pcbBuffer != nullptr) {
        *pcbBuffer = count;
    }
    return Code(hMsgQueue);
}
