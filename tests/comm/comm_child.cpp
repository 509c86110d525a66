// A server program that the detached-server tests start as a child. It
// serves on its standard streams through the transport's listening side.
//   comm_child echo     sends back every byte until its input ends
//   comm_child stderr   writes a line to standard error first, then echoes
//   comm_child busy     reports its process id, then never reads again
//   comm_child exit     ends at once
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "lib/base/process.h"
#include "lib/comm/comm.h"
#include "lib/dbc/msgqueue.h"

namespace {

void Echo(DBCHANDLE hConnect, void*) {
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    char buffer[COMM_BUFFER_SIZE];
    DBCLEN count = 0;
    while (COMMRawReceiveS(queue, hConnect, buffer, sizeof buffer, &count) == DBC_SUCCESS &&
           count > 0) {
        COMMSendS(queue, hConnect, buffer, count);
        COMMSendS(queue, hConnect, nullptr, 0);
    }
    DBCDestroyMsgQueueS(queue);
}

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
    COMMCLIENTPROC serve = mode == "busy" ? Busy : Echo;
    DBCHANDLE listener =
        COMMListenS(queue, env, "Protocol=DetachedServer", DBC_NTS, serve, nullptr);
    COMMStopS(queue, listener);
    COMMFreeEnvS(queue, env);
    DBCDestroyMsgQueueS(queue);
    return listener != nullptr ? 0 : 1;
}
