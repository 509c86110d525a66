// The open-file record (FCDFILE) that an FCD's handle names while the file
// is open, the process-wide list of them, and the file's record locks.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "lib/dbc/messages/types.h"
#include "lib/mf/fcd.h"
#include "runtime/filehandler/fcd/tablelayer.h"
#include "runtime/settingrows/settingrows.h"

namespace ks::fh {

inline constexpr std::string_view kSimulateIndexesKey = settingrows::kMicroFocusKey;
inline constexpr std::string_view kSimulateIndexesValue = settingrows::kSimulateIndexesName;

struct FCDFILE {
    DBCHANDLE queue = nullptr;
    FHENV* env = nullptr;
    FHFILE* table = nullptr;
    KeyMap keys;
    std::vector<FHLOCK*> held;
    std::vector<FHLOCK*> released;
    FHLOCK* current = nullptr;  // last locking read in sequential access
    std::uint16_t last_operation = 0;
    mf::FileStatus saved;
    std::uint32_t simulate_indexes = 0;
    FHLOCK* lock_test = nullptr;
    // The prime key of the last WRITE that keeps to ascending key order.
    std::vector<KSBYTE_T> last_key;
};

// A new record in the open-file list, with its queue and the process's
// environment; null when either cannot be made.
FCDFILE* CreateFcdFile();
// Releases its locks, frees them, closes its table and its queue, and takes
// it out of the list.
void FreeFcdFile(FCDFILE* file);
// The record `handle` names, when it is one of the open-file list.
FCDFILE* FindFcdFile(void* handle);
// Every record of the list, oldest first.
const std::vector<FCDFILE*>& OpenFiles();

// The first held lock on the record, or null.
FHLOCK* HeldLockOn(FCDFILE& file, const KSBYTE_T* record);
// Ends the lock's transaction and keeps it for reuse.
void ReleaseLock(FCDFILE& file, FHLOCK* lock);
// Ends the lock test's transaction, releases every held lock and clears the
// current lock.
void ReleaseAllLocks(FCDFILE& file);

// After a read that takes no lock: 9/68 when another holds the row.
std::optional<mf::FileStatus> LockTest(FCDFILE& file, const mf::Fcd& fcd, KSBYTE_T* record);
// After a locking read: takes the lock when `take` says so; 9/68 on a
// conflict, "30" when no lock record can be made.
std::optional<mf::FileStatus> LockStep(FCDFILE& file, const mf::Fcd& fcd, KSBYTE_T* record,
                                       bool take);

}  // namespace ks::fh
