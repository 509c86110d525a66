// The open-file records (FCDFILE) an FCD's handle names, their process-wide list and record locks.
#include "runtime/filehandler/fcd/fcdfile.h"

#include <algorithm>
#include <memory>
#include <new>

#include "lib/base/platform/process/process.h"
#include "lib/base/registry/registry.h"
#include "lib/dbc/messages/msgqueue.h"
#include "runtime/filehandler/fcd/processenv.h"
#include "runtime/filehandler/settings/environment.h"

namespace ks::fh {

namespace {

// Keeps one process-wide list of open-file records, and for each record the queue, table and locks
// it owns. CreateFcdFile adds a record, FindFcdFile checks a handle against the list, and
// FreeFcdFile removes and dismantles it. A row lock moves between two vectors: LockStep puts it in
// held, and ReleaseLock moves it to released, from where the next LockStep takes it again. The
// separate lock_test serves only LockTest and is let go straight after each try.
std::vector<FCDFILE*>& List() {
    static std::vector<FCDFILE*> files;
    return files;
}

// A missing value, or one that is not a DWORD, counts as 0. It is read once per record, so a later
// change reaches only files opened afterwards.
std::uint32_t SimulateIndexes() {
    auto value = reg::ActiveStore()->QueryValue(reg::Hive::kLocalMachine, kSimulateIndexesKey,
                                                kSimulateIndexesValue);
    return value.ok() ? value.value.AsDword().value_or(0) : 0;
}

// Either flag is enough. LockTest then skips its try altogether, while LockStep still tries to
// lock and only keeps quiet about a conflict.
bool LockDetectionOff(const mf::Fcd& fcd) {
    return (fcd.otherflags() & mf::kOtherNoLockDetection) != 0 ||
           (fcd.configflags() & mf::kConfigNoLockDetection) != 0;
}

}  // namespace

FCDFILE* CreateFcdFile() {
    std::unique_ptr<FCDFILE> file(new (std::nothrow) FCDFILE);
    if (!file) {
        return nullptr;
    }
    file->queue = DBCCreateMsgQueueS(nullptr);
    if (file->queue == nullptr) {
        return nullptr;
    }
    file->env = GetEnvironment(os::ProcessId(), file->queue, kHandlerKindMicroFocus);
    if (file->env == nullptr) {
        // The unique_ptr deletes only the record itself, so the queue has to be destroyed by hand
        // here.
        DBCDestroyMsgQueueS(file->queue);
        return nullptr;
    }
    file->simulate_indexes = SimulateIndexes();
    List().push_back(file.get());
    return file.release();
}

void FreeFcdFile(FCDFILE* file) {
    auto& list = List();
    // Taken off the list first, so FindFcdFile no longer finds a record that is being dismantled.
    list.erase(std::remove(list.begin(), list.end(), file), list.end());
    TableLayer& layer = ActiveTableLayer();
    // Moves the held locks to released, where the loops below free them. Locks go before the table
    // they were created on, and the queue goes last because all those calls use it.
    ReleaseAllLocks(*file);
    for (FHLOCK* lock : file->held) {
        layer.FreeLock(file->queue, lock);
    }
    for (FHLOCK* lock : file->released) {
        layer.FreeLock(file->queue, lock);
    }
    if (file->lock_test != nullptr) {
        layer.FreeLock(file->queue, file->lock_test);
    }
    if (file->table != nullptr) {
        layer.CloseFile(file->queue, file->table);
    }
    DBCDestroyMsgQueueS(file->queue);
    delete file;
}

FCDFILE* FindFcdFile(void* handle) {
    const auto& list = List();
    // Compares addresses without dereferencing the handle, so a null or stale one simply gives
    // null unless its address is in use again.
    auto found = std::find(list.begin(), list.end(), static_cast<FCDFILE*>(handle));
    return found != list.end() ? *found : nullptr;
}

const std::vector<FCDFILE*>& OpenFiles() {
    return List();
}

FHLOCK* HeldLockOn(FCDFILE& file, const KSBYTE_T* record) {
    TableLayer& layer = ActiveTableLayer();
    for (FHLOCK* lock : file.held) {
        if (layer.LocksRecord(file.table, lock, record)) {
            return lock;
        }
    }
    return nullptr;
}

void ReleaseLock(FCDFILE& file, FHLOCK* lock) {
    auto found = std::find(file.held.begin(), file.held.end(), lock);
    if (found == file.held.end()) {
        return;
    }
    ActiveTableLayer().ReleaseLock(file.queue, lock);
    // The lock leaves held as it enters released, so it is in one vector at a time and is freed
    // once.
    file.held.erase(found);
    file.released.push_back(lock);
    if (file.current == lock) {
        file.current = nullptr;
    }
}

void ReleaseAllLocks(FCDFILE& file) {
    if (file.lock_test != nullptr) {
        ActiveTableLayer().ReleaseLock(file.queue, file.lock_test);
    }
    while (!file.held.empty()) {
        ReleaseLock(file, file.held.front());
    }
    file.current = nullptr;
}

std::optional<mf::FileStatus> LockTest(FCDFILE& file, const mf::Fcd& fcd, KSBYTE_T* record) {
    if (LockDetectionOff(fcd) || HeldLockOn(file, record) != nullptr) {
        return std::nullopt;
    }
    TableLayer& layer = ActiveTableLayer();
    // A test that cannot be made is an error, never a free record.
    if (file.lock_test == nullptr) {
        // Made at the first test and kept for later ones until FreeFcdFile frees it.
        file.lock_test = layer.CreateLock(file.queue, file.table, false);
        if (file.lock_test == nullptr) {
            return mf::FileStatus::Of("30");
        }
    }
    TableResult result = layer.LockRow(file.queue, file.lock_test, record, false);
    // Let go before the result is judged, so no outcome leaves the row locked by the test.
    layer.ReleaseLock(file.queue, file.lock_test);
    if (result == kResultLockConflict) {
        return mf::FileStatus::Nine(68);
    }
    if (result != kResultOk && result != kResultNoRow) {
        return mf::FileStatus::Of("30");
    }
    return std::nullopt;
}

std::optional<mf::FileStatus> LockStep(FCDFILE& file, const mf::Fcd& fcd, KSBYTE_T* record,
                                       bool take) {
    // A row this file already holds needs no second lock, and returning here also spares it from
    // the release below.
    if (HeldLockOn(file, record) != nullptr) {
        return std::nullopt;
    }
    // Without multiple locking, moving to another record gives up the earlier locks even when take
    // is false: with A held, a plain read of B leaves nothing locked.
    if ((fcd.lockmode() & mf::kLockMultiple) == 0) {
        ReleaseAllLocks(file);
    }
    file.current = nullptr;
    if (!take) {
        return std::nullopt;
    }
    TableLayer& layer = ActiveTableLayer();
    FHLOCK* lock = nullptr;
    if (!file.released.empty()) {
        lock = file.released.back();
        file.released.pop_back();
    } else {
        lock = layer.CreateLock(file.queue, file.table, true);
        if (lock == nullptr) {
            return mf::FileStatus::Of("30");
        }
    }
    // Entered in held before the attempt, because ReleaseLock ignores a lock it does not find
    // there and the failure paths rely on it.
    file.held.push_back(lock);
    bool wait = (fcd.lockmode() & mf::kLockWait) != 0;
    TableResult result = layer.LockRow(file.queue, lock, record, wait);
    if (result == kResultLockConflict) {
        // A lock that holds no row goes back for reuse.
        ReleaseLock(file, lock);
        if (!LockDetectionOff(fcd)) {
            return mf::FileStatus::Nine(68);
        }
        // With detection off, the read succeeds although the file has no lock on the row.
        return std::nullopt;
    }
    if (result != kResultOk && result != kResultNoRow) {
        // A lock that failed holds nothing.
        ReleaseLock(file, lock);
        return mf::FileStatus::Of("30");
    }
    // Set only once the lock is obtained, so current always names a lock in held; ReleaseLock
    // clears it when that lock goes.
    if (fcd.sequential_access()) {
        file.current = lock;
    }
    return std::nullopt;
}

}  // namespace ks::fh
