// The test file server as a detached child: serves one client on its
// standard input and output.
//   fileserver_child ROOT [FAULT SERVICE CODE]
// FAULT is close, oversized, slow, garbage, silent, trickle or none; CODE -1 hits every
// request of SERVICE.
// Or as a server of its own for programs that cannot start one in their
// process: listens on a free loopback port (--tcp) or on the local channel
// (--local, in KESTRUM_LOCAL_DIR), writes the connection string a client
// uses as one line, and serves until its standard input ends; when it
// cannot listen, writes why to its standard error and ends with 1.
//   fileserver_child ROOT --tcp|--local
#include <cstdlib>
#include <iostream>
#include <string>

#include "lib/comm/comm.h"
#include "lib/dbc/messages/msgqueue.h"
#include "tests/peers/fileserver.h"

namespace {

struct Setting {
    std::filesystem::path root;
    ks::peers::FaultPlan faults;
};

void Serve(DBCHANDLE connection, void* parm) {
    const auto* setting = static_cast<const Setting*>(parm);
    ks::peers::ServeConnection(connection, setting->root, setting->faults);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    if (argc == 3 && (std::string(argv[2]) == "--tcp" || std::string(argv[2]) == "--local")) {
        ks::peers::TestFileServer server(argv[1], std::string(argv[2]) == "--tcp"
                                                      ? ks::peers::Transport::kTcp
                                                      : ks::peers::Transport::kLocal);
        if (!server.failure().empty()) {
            std::cerr << server.failure() << std::endl;
            return 1;
        }
        std::cout << server.ConnectString() << std::endl;
        std::string ignored;
        while (std::getline(std::cin, ignored)) {
        }
        return 0;
    }
    Setting setting;
    setting.root = argv[1];
    if (argc >= 5) {
        setting.faults.Set(ks::peers::FaultFromName(argv[2]), argv[3], std::atoi(argv[4]));
    }
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    DBCHANDLE env = COMMAllocEnvS(queue, nullptr, 0);
    DBCHANDLE listener =
        COMMListenS(queue, env, "Protocol=DetachedServer", DBC_NTS, Serve, &setting);
    COMMStopS(queue, listener);
    COMMFreeEnvS(queue, env);
    DBCDestroyMsgQueueS(queue);
    return listener != nullptr ? 0 : 1;
}
