// The "MicroFocus" service's replies as a file server might send them: every
// connection of the handler layer gets the fuzzer's bytes as its replies to
// an open, keyed, sequential and bulk reads, a write, a start and a close,
// then a file query and a record count. The record area is exactly the
// file's length and the key buffer exactly what a query may fill, so any
// write past them shows.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "lib/base/environment.h"
#include "lib/base/tempfile.h"
#include "lib/comm/comm.h"
#include "lib/dbc/msgqueue.h"
#include "lib/mf/fcd.h"
#include "lib/mf/handler.h"
#include "lib/mf/handler_remote.h"
#include "lib/mf/opcodes.h"

namespace {

namespace op = ks::mf::op;

constexpr std::uint16_t kRecordLength = 16;

std::mutex reply_lock;
std::string reply;

// Takes the client's first request (so that closing with it unread does not
// reset the connection before the reply is read), sends the reply and
// closes: the client's later requests find the connection ended.
void SendReply(DBCHANDLE connection, void*) {
    const std::string bytes = [] {
        std::lock_guard guard(reply_lock);
        return reply;
    }();
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    std::vector<char> request(1 << 16);
    DBCLEN got = 0;
    COMMRawReceiveS(queue, connection, request.data(), static_cast<DBCLEN>(request.size()), &got);
    COMMSendS(queue, connection, bytes.data(), static_cast<DBCLEN>(bytes.size()));
    COMMSendS(queue, connection, nullptr, 0);
    DBCDestroyMsgQueueS(queue);
}

// A loopback server known to the profile as "SRV".
struct Server {
    ks::os::ScopedTempDirectory windir{"ksfuzz"};
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    DBCHANDLE env = COMMAllocEnvS(queue, "ConnectionPooling=No", DBC_NTS);
    DBCHANDLE listener =
        COMMListenS(queue, env, "Protocol=TCP;Host=127.0.0.1;Port=0", DBC_NTS, SendReply, nullptr);
    Server() {
        int port = 0;
        COMMGetListenPortS(queue, listener, &port);
        std::ofstream(windir.File("kestrum.ini"))
            << "[SRV]\nConnect='Protocol=TCP;Host=127.0.0.1;Port=" << port << "'\n";
        ks::os::SetEnv("KESTRUM_WINDIR", windir.path());
    }
};

struct File {
    std::string name = "//SRV/f.dat";
    MFFCD3 fcd{};
    std::vector<KSBYTE_T> record = std::vector<KSBYTE_T>(kRecordLength, 'r');
    std::vector<KSBYTE_T> keys = std::vector<KSBYTE_T>(ks::mf::kKeyBlockMax, 0);

    File() {
        ks::mf::Fcd view(&fcd);
        view.set_header();
        view.set_organization(ks::mf::kOrganizationIndexed);
        view.set_maxreclength(kRecordLength);
        MFPtrToMfDataPtr(name.data(), &fcd.filenameaddress);
        view.set_namelength(static_cast<std::uint16_t>(name.size()));
        view.set_recordaddress(record.data());
        keys[1] = 14;  // a key block of its global part alone
        view.set_keydefaddress(keys.data());
    }
    void Call(std::uint16_t code) {
        KSBYTE_T opcode[2];
        MfSetBinaryValue(code, opcode, 2);
        ks::mf::Fcd(&fcd).set_currentreclen(kRecordLength);
        ks_mfextfh(opcode, &fcd);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Server server;
    {
        std::lock_guard guard(reply_lock);
        reply.assign(reinterpret_cast<const char*>(data), size);
    }
    ks_mfinit();
    File file;
    file.Call(op::kOpenInput);
    const KSBYTE_T option = 1, on = 1;
    ks_mfsetopt(&option, &on, &file.fcd);
    for (std::uint16_t code :
         {op::kReadKey, op::kReadNext, op::kReadNext, op::kReadNext, op::kReadNext, op::kReadNext,
          op::kWrite, op::kStartEqual, op::kClose}) {
        file.Call(code);
    }
    File query;
    query.Call(op::kQueryFile);
    File counted;
    ks_mfgetrecords(&counted.fcd);
    ks_mfterm();
    return 0;
}
