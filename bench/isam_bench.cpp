// The ISAM back end over the stand-in D-ISAM library beside GnuCOBOL's own
// indexed file (a COBOL program compiled with cobc) doing the same work:
// 100,000 records of 100 bytes written in a scattered key order, read back
// in key order, and read 100,000 times by key. The same work on a C-ISAM
// file of the test file server (loopback TCP, one request per call) shows
// what the remote protocol costs. Beside the wall times each side's user
// and system time: the calls' own work, and what they ask of the kernel.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/process/process.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/backends/isam_backend.h"
#include "tests/peers/fileserver.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

constexpr int kRecords = 100000;
constexpr std::uint32_t kRecordLength = 100;

struct Timer {
    std::chrono::steady_clock::time_point begin = std::chrono::steady_clock::now();
    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
};

// Record i of a phase: its 8-digit key, as the COBOL program computes it.
std::vector<char> Record(int i, int factor) {
    std::vector<char> record(kRecordLength, '.');
    char key[9];
    std::snprintf(key, sizeof key, "%08d",
                  static_cast<int>((static_cast<long long>(i) * factor) % kRecords));
    std::copy(key, key + 8, record.begin());
    return record;
}

struct Figures {
    double write = 0, read = 0, random = 0;
    double user = 0, system = 0;
    int read_count = 0, random_count = 0;
};

// User and system seconds of this process (`children` false) or of its
// waited-for children; zero where the system does not tell.
struct CpuTimes {
    double user = 0, system = 0;
};
CpuTimes CpuNow(bool children) {
    CpuTimes times;
#ifndef _WIN32
    rusage usage{};
    if (getrusage(children ? RUSAGE_CHILDREN : RUSAGE_SELF, &usage) == 0) {
        times.user = static_cast<double>(usage.ru_utime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec) / 1e6;
        times.system = static_cast<double>(usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_stime.tv_usec) / 1e6;
    }
#else
    (void)children;
#endif
    return times;
}

void AddCpuSince(const CpuTimes& before, bool children, Figures& f) {
    CpuTimes after = CpuNow(children);
    f.user += after.user - before.user;
    f.system += after.system - before.system;
}

Figures RunBackEnd(FHFILETYPE type, const std::string& name) {
    const ks::files::BackEnd* be = ks::files::BackEndOf(type);
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    be->initialize(queue);
    const char* attrs = "MaxRecLen=100;Keys={{Offset=0;Length=8}}";
    Figures f;
    CpuTimes cpu = CpuNow(false);
    be->create_file(queue, name.c_str(), attrs);
    DBCHANDLE file = be->open_file(queue, name.c_str(), "Mode=IO;Lock=Exclusive", attrs);
    if (file == nullptr) {
        std::fprintf(stderr, "cannot open the bench file through the ISAM back end\n");
        std::exit(1);
    }
    Timer write;
    for (int i = 0; i < kRecords; ++i) {
        std::vector<char> record = Record(i, 7919);
        be->write(queue, file, 0, kRecordLength, record.data());
    }
    f.write = write.Seconds();
    std::vector<char> buffer(kRecordLength);
    std::uint32_t length = 0;
    Timer read;
    for (DBCRETURN code = be->read_first(queue, file, 0, 0, &length, buffer.data());
         code == DBC_SUCCESS; code = be->read_next(queue, file, 0, &length, buffer.data())) {
        ++f.read_count;
    }
    f.read = read.Seconds();
    DBCFreeMsgsS(queue);
    Timer random;
    for (int i = 0; i < kRecords; ++i) {
        std::vector<char> key = Record(i, 3331);
        if (be->read_random(queue, file, 1, 0, &length, key.data()) == DBC_SUCCESS) {
            ++f.random_count;
        }
    }
    f.random = random.Seconds();
    be->close_file(queue, file);
    be->terminate(queue);
    DBCDestroyMsgQueueS(queue);
    AddCpuSince(cpu, false, f);
    return f;
}

// The COBOL program's phases, each a run of its own; false without cobc.
bool RunCobol(const std::string& dir, Figures& f) {
#ifdef _WIN32
    (void)dir;
    (void)f;
    return false;
#else
    std::string program = dir + "/isambench";
    std::string compile = "cobc -x -O2 -o '" + program + "' '" KS_ISAM_BENCH_COBOL "'";
    if (std::system(compile.c_str()) != 0) {
        return false;
    }
    double* times[] = {&f.write, &f.read, &f.random};
    const char* phases[] = {"write", "read", "random"};
    CpuTimes cpu = CpuNow(true);
    for (int i = 0; i < 3; ++i) {
        std::string run = "'" + program + "' " + phases[i] + " '" + dir + "/cobol.dat' >/dev/null";
        Timer timer;
        if (std::system(run.c_str()) != 0) {
            return false;
        }
        *times[i] = timer.Seconds();
    }
    AddCpuSince(cpu, true, f);
    return true;
#endif
}

}  // namespace

int main() {
    ks::os::ScopedTempDirectory dir("isambench");
    std::string program = ks::os::ProgramFileName();
    program.erase(program.find_last_of("\\/") + 1);
    ks::os::SetEnv("KESTRUM_LIBRARY_WRAP32", program + KS_ISAM_DISAM_FILE);
    Figures isam = RunBackEnd(FH_DISAM, dir.path() + "/bench.dat");
    // The server "SRV" of a private "kestrum.ini" serves a root of its own.
    ks::os::ScopedTempDirectory windir("isambenchwin");
    ks::os::ScopedTempDirectory root("isambenchroot");
    ks::os::SetEnv("KESTRUM_WINDIR", windir.path());
    ks::peers::TestFileServer server(root.path());
    if (std::FILE* ini = std::fopen(windir.File("kestrum.ini").c_str(), "w")) {
        std::fprintf(ini, "[SRV]\nConnect='%s'\n", server.ConnectString().c_str());
        std::fclose(ini);
    }
    Figures remote = RunBackEnd(FH_CISAM, "//SRV/bench.dat");
    Figures cobol;
    bool with_cobol = RunCobol(dir.path(), cobol);
    std::printf("%-32s %12s %12s %12s\n", "100,000 records of 100 bytes", "ISAM back end",
                "on a server", with_cobol ? "GnuCOBOL" : "(no cobc)");
    std::printf("%-32s %12.3f %12.3f %12.3f\n", "write, scattered keys (s)", isam.write,
                remote.write, cobol.write);
    std::printf("%-32s %12.3f %12.3f %12.3f\n", "read all in key order (s)", isam.read, remote.read,
                cobol.read);
    std::printf("%-32s %12.3f %12.3f %12.3f\n", "100,000 random keyed reads (s)", isam.random,
                remote.random, cobol.random);
    std::printf("%-32s %5.2f / %4.2f %5.2f / %4.2f %5.2f / %4.2f\n", "user / system time (s)",
                isam.user, isam.system, remote.user, remote.system, cobol.user, cobol.system);
    std::printf("records read: %d in order, %d at random; on the server %d and %d\n",
                isam.read_count, isam.random_count, remote.read_count, remote.random_count);
    const bool all = isam.read_count == kRecords && isam.random_count == kRecords &&
                     remote.read_count == kRecords && remote.random_count == kRecords;
    return all ? 0 : 1;
}
