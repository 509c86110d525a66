/*
 * Runs the test server and the loop that serves one connection. The server listens over TCP or a
 * local pipe, or only composes the command line of a child program, and leaves in connect_ the
 * string a client connects with. Each accepted connection gets a fresh set of services, from which
 * the client picks one by name. The fault plan is shared by all connections and may change while
 * they run.
 */
#include "tests/peers/fileserver.h"

#include <atomic>
#include <functional>
#include <map>
#include <vector>

#include "lib/base/platform/process/process.h"
#include "lib/comm/comm.h"
#include "lib/dbc/messages/msgqueue.h"
#include "tests/peers/service.h"

namespace ks::peers {

namespace {

constexpr const char* kGreeting = "KESTRUM";

using ServiceMaker = std::unique_ptr<Service> (*)();
// Makers rather than services, so that ServeConnection can build new ones for each connection. The
// lambdas capture nothing and so convert to the plain function pointer.
constexpr ServiceMaker kServices[] = {
    MakeBaseService,
    MakeStdIOService,
    MakeMicroFocusService,
    [] { return MakeIsamService("mbp-1K"); },
    [] { return MakeIsamService("mbp-4K"); },
    [] { return MakeIsamService("C-ISAM"); },
    [] { return MakeIsamService("D-ISAM"); },
    MakeDatabaseService,
    MakeDataSourceService,
    MakeBrisantService,
};

// Looks beside the running program: "/out/bin/tests" gives "/out/bin/fileserver_child". A path
// without a separator leaves the bare name.
std::string ChildProgram() {
    std::string program = ks::os::ProgramFileName();
    program.erase(program.find_last_of("/\\") + 1);
#ifdef _WIN32
    return program + "fileserver_child.exe";
#else
    return program + "fileserver_child";
#endif
}

const char* FaultName(Fault fault) {
    switch (fault) {
        case Fault::kCloseMidReply:
            return "close";
        case Fault::kOversizedCount:
            return "oversized";
        case Fault::kSlowReply:
            return "slow";
        case Fault::kGarbage:
            return "garbage";
        case Fault::kSilent:
            return "silent";
        case Fault::kTrickle:
            return "trickle";
        default:
            return "none";
    }
}

// The process id separates test programs running at once, the counter the servers within one:
// process 4120 gets "-4120-1", then "-4120-2".
std::string LocalPipeName() {
    static std::atomic<int> counter{0};
    return "\\\\.\\pipe\\ksfileserver-" + std::to_string(ks::os::ProcessId()) + "-" +
           std::to_string(++counter);
}

}  // namespace

void ServeConnection(DBCHANDLE connection, const std::filesystem::path& root,
                     const FaultPlan& faults) {
    Session session(connection, root, faults);
    std::map<std::string, std::unique_ptr<Service>, std::less<>> services;
    for (ServiceMaker make : kServices) {
        std::unique_ptr<Service> service = make();
        // Copied into a string before the service is moved into the map, where it serves as the
        // key.
        const std::string name(service->name());
        services.emplace(name, std::move(service));
    }
    while (session.ok()) {
        const std::string name = session.ReceiveString();
        if (!session.ok()) {
            return;
        }
        if (name == kGreeting) {
            continue;
        }
        const auto found = services.find(name);
        // A service that returns true hands the connection back for another service name; false,
        // or an unknown name, ends it.
        if (found == services.end() || !found->second->Serve(session)) {
            return;
        }
    }
}

TestFileServer::TestFileServer(std::filesystem::path root, Transport transport)
    : root_(std::move(root)), queue_(DBCCreateMsgQueueS(nullptr)), transport_(transport) {
    if (transport_ == Transport::kDetached) {
        // Nothing listens in this mode; the call is made for its effect on connect_, which
        // SetFault composes.
        SetFault(Fault::kNone, "");
        return;
    }
    env_ = COMMAllocEnvS(queue_, nullptr, 0);
    const std::string listen = transport_ == Transport::kTcp
                                   ? "Protocol=TCP;Host=127.0.0.1;Port=0"
                                   : "Protocol=Local;Path=" + LocalPipeName();
    // The callback gets this object's address, so the server must not move while it listens.
    listener_ = COMMListenS(queue_, env_, listen.c_str(), DBC_NTS, &Serve, this);
    if (listener_ == nullptr) {
        failure_ = "cannot listen on " + listen;
        DBCRETURN code = 0;
        KSTCHAR_T state[6] = {};
        std::int32_t native = 0;
        KSTCHAR_T text[1024] = {};
        DBCLEN length = 0;
        while (DBCQueryMsgS(queue_, &code, state, &native, text, sizeof text, &length) ==
               DBC_SUCCESS) {
            failure_ += std::string("\n") + text;
        }
    }
    if (transport_ == Transport::kTcp) {
        int port = 0;
        // Port 0 let the system choose a free port, so the listening string is no use to a client
        // and the real port is asked for.
        COMMGetListenPortS(queue_, listener_, &port);
        connect_ = "Protocol=TCP;Host=127.0.0.1;Port=" + std::to_string(port);
    } else {
        connect_ = listen;
    }
}

// Goes from the user to the used: the listener stops before its environment is freed, and the
// queue that both calls write to goes last.
TestFileServer::~TestFileServer() {
    if (listener_ != nullptr) {
        COMMStopS(queue_, listener_);
    }
    if (env_ != nullptr) {
        COMMFreeEnvS(queue_, env_);
    }
    DBCDestroyMsgQueueS(queue_);
}

void TestFileServer::SetFault(Fault fault, std::string_view service, int code) {
    faults_.Set(fault, service, code);
    if (transport_ == Transport::kDetached) {
        // A child process cannot see faults_, so the fault travels on its command line, as in
        // "slow StdIO 3". An empty service is written "-" to keep the code in its place.
        connect_ = "Protocol=DetachedServer;Command=\"" + ChildProgram() + "\" \"" +
                   root_.string() + "\" " + FaultName(fault) + " " +
                   (service.empty() ? "-" : std::string(service)) + " " + std::to_string(code);
    }
}

// Passes faults_ by reference, so a later SetFault also reaches connections already being served.
void TestFileServer::Serve(DBCHANDLE connection, void* self) {
    auto* server = static_cast<TestFileServer*>(self);
    ServeConnection(connection, server->root_, server->faults_);
}

}  // namespace ks::peers
