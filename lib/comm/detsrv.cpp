// The detached-server protocol module: a child program spoken to over its standard streams.
#include "lib/comm/detsrv.h"

#include <memory>
#include <string>

#include "lib/base/platform/process/childprocess.h"
#include "lib/base/platform/syserror.h"
#include "lib/comm/connstr.h"
#include "lib/comm/modulespace.h"
#include "lib/dbc/strings/dbcstring.h"

namespace ks::comm {
namespace {

// A connection talks to its child, or (in a started server program) to the
// process's own standard streams.
struct DetsrvData {
    // One of kEnvironment, kConnection or kListener; CheckHandle compares it before a handle is
    // used.
    std::uint8_t type = 0;
    std::uint16_t parent = 0;
    COMMCLIENTPROC proc = nullptr;
    void* parm = nullptr;
    // Set once the program has started. It stays null in environments, listeners and the
    // connection made by DETSRVListenS, so code that uses it must look at `standard_streams` or
    // test for null.
    std::shared_ptr<ks::os::ChildProcess> child;
    bool standard_streams = false;
    SharedFlag fterminate;
};

// A table separate from the facade's, with numbers of its own: a facade connection 5 may hold 2 as
// its `native` handle, and only that 2 is valid here.
HS_SHMSPACE<DetsrvData>& Space() {
    static auto* space = new HS_SHMSPACE<DetsrvData>;  // lives as long as the process
    return *space;
}

// Builds the detail from the step and the system's text, of which at most 1024 characters are
// kept. A failed start gives "(connect): " followed by that text.
void RegisterDetsrvError(DBCHANDLE hMsgQueue, const char* step, int error) {
    const std::string detail = std::string(step) + ks::os::SystemErrorText(error).substr(0, 1024);
    RegisterCommError(hMsgQueue, "Connection error ", detail.c_str());
}

// Connection data: the command line, the last "Command", at most 1999
// characters ("01004" when cut).
struct CONNECT_DATA {
    std::string command;
};

bool ReadConnectData(DBCHANDLE hMsgQueue, const KSCHAR_T* ConnStr, DBCLEN cConnStr,
                     CONNECT_DATA& conn) {
    return LastAttributeValue(
        hMsgQueue, ConnStr, cConnStr,
        [](std::string_view keyword) {
            // The keyword comes as a view, so its length is passed explicitly, while "Command" is
            // measured by its terminator.
            return DBCStrCmpS(keyword.data(), static_cast<DBCLEN>(keyword.size()), "Command",
                              DBC_NTS) == 0;
        },
        2000, conn.command);
}

// Functions here report through the queue: the returned code reflects what was registered there,
// and a negative one means an error.
DBCRETURN Code(DBCHANDLE hMsgQueue) {
    return DBCGetMsgCodeS(hMsgQueue);
}

}  // namespace

// Initialised by position, so the order must match the members of ProtocolModule. The facade
// reaches these functions through this table.
const ProtocolModule kDetsrvModule = {DETSRVAllocEnvS,   DETSRVFreeEnvS, DETSRVConnectS,
                                      DETSRVDisconnectS, DETSRVListenS,  DETSRVStopS,
                                      DETSRVSendS,       DETSRVReceiveS};

}  // namespace ks::comm

using namespace ks::comm;

DBCHANDLE DETSRVAllocEnvS(DBCHANDLE hMsgQueue) {
    return AllocEnvironment(Space(), hMsgQueue);
}

DBCRETURN DETSRVFreeEnvS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv) {
    FreeEnvironment(Space(), hMsgQueue, hEnv, kDetsrvModule);
    return Code(hMsgQueue);
}

// Reserves an entry and reads the command line, then starts the program and attaches it to the
// entry. The handle is returned only when all of that worked.
DBCHANDLE DETSRVConnectS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv, const KSCHAR_T* ConnStr,
                         DBCLEN cConnStr) {
    HS_SHMSPACE<DetsrvData>& space = Space();
    CONNECT_DATA conn;
    // The connection string is read inside ChildEntry, into `conn`. A result of 0 means there is
    // no entry, and no program is started.
    const int number = ChildEntry(space, hMsgQueue, hEnv, kConnection, [&] {
        return ReadConnectData(hMsgQueue, ConnStr, cConnStr, conn);
    });
    if (number == 0) {
        return nullptr;
    }
    auto child = std::make_shared<ks::os::ChildProcess>();
    int error = 0;
    if (!child->Start(conn.command, error)) {
        RegisterDetsrvError(hMsgQueue, "(connect): ", error);
    }
    // Checks the queue and not just the result of Start, so an error registered before the start
    // fails the connect too.
    if (Code(hMsgQueue) < 0) {
        // Whatever was started does not outlive the failed connect.
        child->Terminate(0);
        // The number was taken before the start and has to be given back, or each failed connect
        // would use up one of the 500 entries.
        HandleFree(hMsgQueue, space, number);
        return nullptr;
    }
    // The entry is completed before its handle leaves the function, so DETSRVSendS and
    // DETSRVReceiveS can rely on `child` for a connection made here.
    HandlePointer(hMsgQueue, space, number)->child = std::move(child);
    return ToHandle(number);
}

DBCRETURN DETSRVDisconnectS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect) {
    HS_SHMSPACE<DetsrvData>& space = Space();
    DetsrvData* data = CheckHandle(hMsgQueue, space, ToNumber(hConnect), kConnection);
    if (data != nullptr) {
        data->fterminate.Set();
        // A connection over the process's own streams has no child to end.
        if (data->child != nullptr) {
            // Gives the child up to 500 ms to end by itself. It comes before HandleFree, which
            // resets the entry and drops its reference to the child.
            data->child->Terminate(kChildGraceMs);
        }
        HandleFree(hMsgQueue, space, ToNumber(hConnect));
    }
    return Code(hMsgQueue);
}

// Serves exactly one client, the process's own standard streams, and calls ClientProc before
// returning. Through COMMListenS that procedure is the facade's AcceptClient, which calls the
// user's procedure in turn.
DBCHANDLE DETSRVListenS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv, const KSCHAR_T*, DBCLEN,
                        COMMCLIENTPROC ClientProc, void* Parm) {
    HS_SHMSPACE<DetsrvData>& space = Space();
    // The connection string is not read when listening, so the callback has nothing to check.
    const int listener = ChildEntry(space, hMsgQueue, hEnv, kListener, [] { return true; });
    if (listener == 0) {
        return nullptr;
    }
    const int connection = AllocChild(space, hMsgQueue, kConnection, listener);
    if (connection != 0) {
        DetsrvData* data = HandlePointer(hMsgQueue, space, connection);
        data->proc = ClientProc;
        data->parm = Parm;
        // Must be set before ClientProc runs: the procedure may send or receive at once, and
        // without the flag both would go to a child that does not exist.
        data->standard_streams = true;
        ClientProc(ToHandle(connection), Parm);
        // The session is over, so its handle ends here, as it does for clients of the facade.
        HandleFree(hMsgQueue, space, connection);
    }
    // The listener's entry outlives the session, so that the caller gets a handle it can pass to
    // DETSRVStopS.
    DetsrvData* data = HandlePointer(hMsgQueue, space, listener);
    data->proc = ClientProc;
    data->parm = Parm;
    return ToHandle(listener);
}

// Only the entry has to go: the session ran inside DETSRVListenS, so there is no thread or child
// to stop.
DBCRETURN DETSRVStopS(DBCHANDLE hMsgQueue, DBCHANDLE hListen) {
    if (CheckHandle(hMsgQueue, Space(), ToNumber(hListen), kListener) != nullptr) {
        HandleFree(hMsgQueue, Space(), ToNumber(hListen));
    }
    return Code(hMsgQueue);
}

DBCRETURN DETSRVSendS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, const void* pBuffer,
                      DBCLEN cbBuffer) {
    DetsrvData* data = CheckHandle(hMsgQueue, Space(), ToNumber(hConnect), kConnection);
    // A null buffer or a length of 0 or less writes nothing and adds no message; the code of the
    // queue is returned as it stands.
    if (data == nullptr || pBuffer == nullptr || cbBuffer <= 0) {
        return Code(hMsgQueue);
    }
    int error = 0;
    const auto count = static_cast<std::size_t>(cbBuffer);
    const bool written = data->standard_streams ? ks::os::WriteStandardOutput(pBuffer, count, error)
                                                : data->child->Write(pBuffer, count, error);
    if (!written) {
        RegisterDetsrvError(hMsgQueue, "(send): ", error);
    }
    return Code(hMsgQueue);
}

DBCRETURN DETSRVReceiveS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, void* pBuffer, DBCLEN cbBufferMax,
                         DBCLEN* pcbBuffer) {
    // Stays 0 on every path that reads nothing, so `*pcbBuffer` is defined even for a bad handle
    // or a failed read.
    DBCLEN count = 0;
    DetsrvData* data = CheckHandle(hMsgQueue, Space(), ToNumber(hConnect), kConnection);
    if (data != nullptr && cbBufferMax > 0) {
        // Preset for a read that returns 0 without giving an error, so that the end of the stream
        // is reported with a meaningful text.
        int error = ks::os::kBrokenPipe;
        const auto limit = static_cast<std::size_t>(cbBufferMax);
        const std::ptrdiff_t received = data->standard_streams
                                            ? ks::os::ReadStandardInput(pBuffer, limit, error)
                                            : data->child->Read(pBuffer, limit, error);
        // A positive result is passed on as it is, even when it is below the limit: 10 bytes read
        // into a buffer of 4096 give a count of 10. Callers that need more have to call again.
        if (received > 0) {
            count = static_cast<DBCLEN>(received);
        } else {
            // The child's end closed (it ended) reads as a broken pipe.
            RegisterDetsrvError(hMsgQueue, "(receive): ", error);
        }
    }
    if (pcbBuffer != nullptr) {
        *pcbBuffer = count;
    }
    return Code(hMsgQueue);
}
