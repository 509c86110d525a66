// unity: alone
// Operations on files the handler does not map, passed on to the COBOL run time's own handler.
#include "runtime/filehandler/fcd/runtimefiles.h"

#include <atomic>
#include <mutex>
#include <set>
#include <string>

#include "lib/base/platform/process/dynlib.h"
#include "lib/mf/fcd.h"
#include "lib/mf/opcodes.h"
#include "runtime/filehandler/fcd/dispatch.h"
#include "runtime/filehandler/messages/errorlog.h"
#include "runtime/filehandler/settings/filespec.h"
#include "runtime/filehandler/settings/settings.h"

namespace ks::fh {

namespace {

namespace op = mf::op;

using FileHandlerEntry = int (*)(KSBYTE_T*, MFFCD3*);

FileHandlerEntry RunTimeFileHandler() {
    static const FileHandlerEntry entry =
        reinterpret_cast<FileHandlerEntry>(os::ProcessSymbol("EXTFH"));
    return entry;
}

bool IsOpen(std::uint16_t code) {
    return (code >= op::kOpenInput && code <= op::kOpenOutputNoRewind) ||
           code == op::kOpenInputReversed;
}

bool IsClose(std::uint16_t code) {
    return code == op::kClose || code == op::kCloseWithLock || code == op::kCloseNoRewind;
}

// The FCDs of files open in the run time's own handler, and how many there
// are: while there are none, an operation other than OPEN is the file
// handler's own without a look under the lock (an FCD enters the set in its
// own OPEN, so the caller that later operates on it has seen it counted).
struct RunTimeFiles {
    std::mutex mutex;
    std::set<const MFFCD3*> fcds;
    std::atomic<std::size_t> count{0};

    void Insert(const MFFCD3* fcd) {
        fcds.insert(fcd);
        count.store(fcds.size(), std::memory_order_release);
    }
    void Erase(const MFFCD3* fcd) {
        fcds.erase(fcd);
        count.store(fcds.size(), std::memory_order_release);
    }
};

RunTimeFiles& Files() {
    static RunTimeFiles files;
    return files;
}

}  // namespace

bool PassedToRunTime(std::uint16_t code, KSBYTE_T* opcode, MFFCD3* fcd) {
    FileHandlerEntry entry = RunTimeFileHandler();
    if (entry == nullptr) {
        return false;
    }
    RunTimeFiles& files = Files();
    if (!IsOpen(code) && files.count.load(std::memory_order_acquire) == 0) {
        return false;
    }
    std::unique_lock lock(files.mutex);
    if (IsOpen(code)) {
        lock.unlock();
        std::string name = OpenName(mf::Fcd(fcd));
        FHSETTINGS settings = ReadSettings();
        bool mapped = ResolveFileName(name, settings).has_value();
        if (!mapped) {
            WriteLogLine(settings,
                         "The file name stands for no file specification (" +
                             WhyNoSpecification(settings) +
                             "); the COBOL run time's own file handler takes the file: ",
                         name);
        }
        lock.lock();
        if (mapped) {
            files.Erase(fcd);
            return false;
        }
        files.Insert(fcd);
    } else if (!files.fcds.contains(fcd)) {
        return false;
    }
    lock.unlock();
    entry(opcode, fcd);
    mf::Fcd view(fcd);
    bool done = view.status().first == '0';
    if (IsOpen(code) && !done) {
        // GnuCOBOL leaves the open mode of a failed OPEN in the FCD, and its
        // handler would then take the file for open (and crash on a WRITE).
        view.set_openmode(mf::kOpenModeClosed);
    }
    if (IsClose(code) && done) {
        lock.lock();
        files.Erase(fcd);
    }
    return true;
}

}  // namespace ks::fh
