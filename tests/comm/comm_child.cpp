// A server program that the detached-server tests start as a child. It
// serves on its standard streams through the transport's listening side.
//   comm_child echo     serves the tests' echo requests until its input ends
//   comm_child stderr   writes a line to standard error first, then serves echoes
//   comm_child busy     reports its process id, then never reads again
//   comm_child exit     ends at once
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "lib/base/platform/process/process.h"
#include "lib/comm/comm.h"
#include "lib/dbc/messages/msgqueue.h"
#include "tests/comm/comm_support.h"

namespace {

void Busy(DBCHANDLE hConnect, void*) {
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    const std::string pid = std::to_string(ks::os::ProcessId()) + "\n";
    COMMSendS(queue, hConnect, pid.data(), static_cast<DBCLEN>(pid.size()));
    COMMSendS(queue, hConnect, nullptr, 0);
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "exit") {
        return 0;
    }
    if (mode == "stderr") {
        std::fputs("from standard error\n", stderr);
        std::fflush(stderr);
    }
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    DBCHANDLE env = COMMAllocEnvS(queue, nullptr, 0);
    COMMCLIENTPROC serve = mode == "busy" ? Busy : ks::test::EchoClient;
    DBCHANDLE listener =
        COMMListenS(queue, env, "Protocol=DetachedServer", DBC_NTS, serve, nullptr);
    COMMStopS(queue, listener);
    COMMFreeEnvS(queue, env);
    DBCDestroyMsgQueueS(queue);
    return listener != nullptr ? 0 : 1;
}
