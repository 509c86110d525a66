// Writes of an indexed file with an alternate key that allows duplicates,
// through the Micro Focus back end over GnuCOBOL's handler, beside a COBOL
// program writing the same records in the same order to its own file. Each
// write of a duplicate makes GnuCOBOL's handler step through every record
// that already holds the value, so a key with few values (a region) costs
// each write time in proportion to the file; a key with many values (a
// customer number) does not. The growth slope (log-log, 1.0 is linear)
// shows whether the back end adds anything that grows with the file.

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/backends/mf_backend.h"

namespace {

constexpr const char* kAttributes =
    "Organization=Indexed;MaxRecLen=58;"
    "Keys={{Offset=0;Length=9},{Offset=9;Length=9;Unique=No}}";

// Processor time of this process, or of its waited-for children.
double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long AlternateOf(long i, long values) {
    return i * 7919 % values;
}

// Seconds of processor time for `records` writes; negative on a failure.
double RunBackEnd(const std::string& name, long records, long values) {
    const ks::files::BackEnd& be = ks::files::kMicroFocusBackEnd;
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    be.initialize(queue);
    const double start = CpuSeconds(RUSAGE_SELF);
    DBCHANDLE file = be.open_file(queue, name.c_str(), "Mode=Output", kAttributes);
    bool ok = file != nullptr;
    std::string record(58, '.');
    for (long i = 1; i <= records && ok; ++i) {
        char keys[40];
        std::snprintf(keys, sizeof keys, "%09ld%09ld", i % 1000000000,
                      AlternateOf(i, values) % 1000000000);
        record.replace(0, 18, keys);
        const DBCRETURN rc = be.write(queue, file, 0, 58, record.data());
        ok = rc >= 0 && rc != DBC_NO_DATA;
    }
    if (file != nullptr) {
        be.close_file(queue, file);
    }
    const double seconds = CpuSeconds(RUSAGE_SELF) - start;
    be.terminate(queue);
    DBCDestroyMsgQueueS(queue);
    return ok ? seconds : -1;
}

double RunCobol(const std::string& name, long records, long values) {
    const std::string command = std::string(KS_DUPKEY_PROGRAM) + " " + name + " " +
                                std::to_string(records) + " " + std::to_string(values);
    const double start = CpuSeconds(RUSAGE_CHILDREN);
    if (std::system(command.c_str()) != 0) {
        return -1;
    }
    return CpuSeconds(RUSAGE_CHILDREN) - start;
}

double Slope(double from, double to, long n_from, long n_to) {
    return std::log(to / from) / std::log(static_cast<double>(n_to) / static_cast<double>(n_from));
}

}  // namespace

int main(int argc, char** argv) {
    ks::os::SetEnv("KESTRUM_LIBRARY_MFBRIDGE32", KS_BRIDGE);
    const long base = argc > 1 ? std::max(100L, std::atol(argv[1])) : 5000;
    const long sizes[] = {base, base * 2, base * 4};
    ks::os::ScopedTempDirectory dir("ksdupkeybench");
    std::printf("processor seconds of the writes; alternate key with duplicates\n");
    std::printf("%-26s %9s %9s %9s %7s\n", "alternate key values", "records", "back end", "COBOL",
                "ratio");
    bool failed = false;
    for (const bool few : {true, false}) {
        double ours[3] = {}, peer[3] = {};
        for (int s = 0; s < 3; ++s) {
            const long records = sizes[s];
            const long values = few ? 10 : records / 10;
            const std::string tag = std::to_string(records) + (few ? "few" : "many");
            ours[s] = RunBackEnd(dir.File("backend" + tag + ".dat"), records, values);
            peer[s] = RunCobol(dir.File("cobol" + tag + ".dat"), records, values);
            failed = failed || ours[s] < 0 || peer[s] < 0;
            std::printf("%-26s %9ld %8.3fs %8.3fs %6.2fx\n",
                        few ? "10 (a region)" : "records / 10 (a customer)", records, ours[s],
                        peer[s], ours[s] / peer[s]);
        }
        std::printf("%-26s %9s %9.2f %9.2f\n", "growth slope", "",
                    Slope(ours[0], ours[2], sizes[0], sizes[2]),
                    Slope(peer[0], peer[2], sizes[0], sizes[2]));
    }
    if (failed) {
        std::printf("a run failed\n");
        return 1;
    }
    return 0;
}
