// The Micro Focus back end over GnuCOBOL's file handler through mfbridge32,
// beside a COBOL program doing the same work with its own file handler:
// 100,000 writes of an indexed file, one full read, 100,000 random keyed
// reads. Then the same work on a file of the test file server (loopback TCP,
// its handler the test double, which keeps files in memory), with and
// without bulk reads, beside the local back end.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/backends/mf_backend.h"
#include "lib/files/backends/mf_backend_file.h"
#include "lib/mf/handler/handler.h"
#include "tests/peers/fileserver.h"
#include "tests/peers/mf_service.h"

namespace {

constexpr int kRecords = 100000;
constexpr const char* kAttributes = "Organization=Indexed;MaxRecLen=30;Keys={{Offset=0;Length=8}}";

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string Record(int key, const char* data) {
    char record[31];
    std::snprintf(record, sizeof record, "%08d%-22s", key, data);
    return record;
}

int RandomKey(int i) {
    return static_cast<int>(static_cast<long long>(i) * 7919 % kRecords) + 1;
}

struct Figures {
    double write = 0, scan = 0, random = 0;
};

// `bulk`: the full read asks the server for blocks of records.
Figures RunBackEnd(const std::string& name, bool bulk = false) {
    const ks::files::BackEnd& be = ks::files::kMicroFocusBackEnd;
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    be.initialize(queue);
    Figures figures;
    auto start = Clock::now();
    DBCHANDLE file = be.open_file(queue, name.c_str(), "Mode=Output", kAttributes);
    for (int i = 1; i <= kRecords && file != nullptr; ++i) {
        std::string record = Record(i, "WRITTEN BY KESTRUM");
        be.write(queue, file, 0, 30, record.data());
    }
    be.close_file(queue, file);
    figures.write = Seconds(start);

    std::string record(30, ' ');
    std::uint32_t length = 0;
    int read = 0;
    start = Clock::now();
    file = be.open_file(queue, name.c_str(), "Mode=Input", kAttributes);
    if (bulk) {
        // The handler's own read next (the back end reads without locks,
        // which bulk reads do not serve).
        MFFCD3* fcd = static_cast<ks::files::mf::MfFile*>(file)->fcd();
        const KSBYTE_T option = 1, on = 1, read_next[2] = {0xFA, 0xF5};
        ks_mfsetopt(&option, &on, fcd);
        for (ks_mfextfh(read_next, fcd); fcd->status[0] == '0'; ks_mfextfh(read_next, fcd)) {
            ++read;
        }
    }
    for (DBCRETURN rc = bulk ? DBC_NO_DATA
                             : be.read_first(queue, file, 1, 0, &length, record.data());
         rc == DBC_SUCCESS; rc = be.read_next(queue, file, 0, &length, record.data())) {
        ++read;
    }
    figures.scan = Seconds(start);
    DBCFreeMsgsS(queue);

    int found = 0;
    start = Clock::now();
    for (int i = 1; i <= kRecords; ++i) {
        std::snprintf(record.data(), 9, "%08d", RandomKey(i));
        record[8] = ' ';
        found += be.read_random(queue, file, 1, 0, &length, record.data()) == DBC_SUCCESS;
    }
    be.close_file(queue, file);
    figures.random = Seconds(start);
    be.terminate(queue);
    DBCDestroyMsgQueueS(queue);
    if (read != kRecords || found != kRecords) {
        std::printf("back end: read %d, found %d of %d\n", read, found, kRecords);
    }
    return figures;
}

double RunCobol(const char* mode, const std::string& name) {
    const std::string command = std::string(KS_RECORDS_PROGRAM) + " " + mode + " " + name + " " +
                                std::to_string(kRecords) + " > /dev/null";
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) {
        std::printf("%s failed\n", command.c_str());
    }
    return Seconds(start);
}

void Print(const char* what, double ours, double peer) {
    std::printf("%-28s %8.3f s  %8.3f s  %5.2fx\n", what, ours, peer, ours / peer);
}

}  // namespace

int main() {
    ks::os::SetEnv("KESTRUM_LIBRARY_MFBRIDGE32", KS_BRIDGE);
    ks::os::ScopedTempDirectory dir("ksbench");
    const Figures ours = RunBackEnd(dir.File("backend.dat"));
    const std::string cobol = dir.File("cobol.dat");
    const Figures peer = {RunCobol("W", cobol), RunCobol("S", cobol), RunCobol("R", cobol)};
    std::printf("%-28s %10s  %10s  %6s\n", "100,000 records, indexed", "back end", "COBOL",
                "ratio");
    Print("writes", ours.write, peer.write);
    Print("full read", ours.scan, peer.scan);
    Print("random keyed reads", ours.random, peer.random);

    // A file server in this process, known to the profile as "SRV".
    ks::os::ScopedTempDirectory windir("ksbenchwin");
    ks::os::ScopedTempDirectory root("ksbenchroot");
    ks::peers::TestFileServer server(root.path());
    std::ofstream(windir.File("kestrum.ini"))
        << "[SRV]\nConnect='" << server.ConnectString() << "'\n";
    ks::os::SetEnv("KESTRUM_WINDIR", windir.path());
    const Figures remote = RunBackEnd("//SRV/remote.dat");
    ks::peers::TakeMfRequests();
    const Figures bulk = RunBackEnd("//SRV/bulk.dat", true);
    ks::peers::TakeMfRequests();
    std::printf("%-28s %10s  %10s  %6s\n", "100,000 records, indexed", "server", "local", "ratio");
    Print("writes", remote.write, ours.write);
    Print("full read", remote.scan, ours.scan);
    Print("full read, handler, bulk", bulk.scan, ours.scan);
    Print("random keyed reads", remote.random, ours.random);
    return 0;
}
