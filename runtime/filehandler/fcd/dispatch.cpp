// The operations of the file handler entry: one handler per operation code, answered in the FCD.
#include "runtime/filehandler/fcd/dispatch.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/base/platform/process/process.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/mf/opcodes.h"
#include "runtime/filehandler/fcd/dispatch_gnucobol.h"
#include "runtime/filehandler/fcd/fcdfile.h"
#include "runtime/filehandler/fcd/processenv.h"
#include "runtime/filehandler/messages/errorlog.h"
#include "runtime/filehandler/settings/environment.h"
#include "runtime/filehandler/settings/filespec.h"

namespace ks::fh {

namespace {

namespace op = mf::op;
using mf::Fcd;
using mf::FileStatus;

constexpr FileStatus kOk = FileStatus::Of("00");
// Done, and the record repeats a key declared with duplicates.
constexpr FileStatus kDuplicate = FileStatus::Of("02");
constexpr FileStatus kNotOpen = FileStatus::Nine(2);
constexpr FileStatus kOpenFailed = FileStatus::Nine(13);
constexpr FileStatus kLocked = FileStatus::Nine(68);
constexpr FileStatus kUnknownOperation = FileStatus::Nine(100);
constexpr FileStatus kNoRecord = FileStatus::Nine(105);
constexpr FileStatus kNoPosition = FileStatus::Nine(146);
constexpr FileStatus kNoTable = FileStatus::Nine(161);
constexpr FileStatus kSqlFailed = FileStatus::Of("30");

// Names in messages are copied into 1024 bytes.
constexpr size_t kMessageNameCapacity = 1024;

// The direction of a sequential read. Read compares it with that of the last operation to refuse
// going on the same way after a failure.
enum class Group { kNone, kForward, kBackward };
// The key a read follows: the table's key 0, the FCD's key when the organization is indexed (else
// 0), or the FCD's key.
enum class KeyChoice { kZero, kFcdKeyIfIndexed, kFcdKey };
// What follows once the row is in the record area: a lock test, or a lock step that takes a lock
// or not. The last two values are settled from the FCD's lock and open modes in UsesLockTest and
// TakesLock.
enum class Step { kLockTest, kNoLock, kLock, kLockIfManual, kByOpenMode };

// What sets one read operation apart; Read is shared and takes its differences from here and from
// the code itself. The no_row status is the answer when the table has no row to give.
struct ReadKind {
    std::uint16_t code;
    ReadType type;
    KeyChoice key;
    Step step;
    FileStatus no_row;
    Group group;
};

constexpr FileStatus k10 = FileStatus::Of("10");
constexpr FileStatus k23 = FileStatus::Of("23");
using K = KeyChoice;
constexpr Group kFwd = Group::kForward;
constexpr Group kBack = Group::kBackward;

// The step to the first record has no group, so an earlier end of file or other failure does not
// refuse it. Keyed reads have none either, and answer "23" instead of "10".
constexpr std::array<ReadKind, 14> kReads = {{
    {op::kReadPreviousNoLock, kReadPrevious, K::kZero, Step::kLockTest, k10, kBack},
    {op::kReadNextNoLock, kReadNext, K::kFcdKeyIfIndexed, Step::kLockTest, k10, kFwd},
    {op::kReadKeyNoLock, kReadKey, K::kFcdKey, Step::kLockTest, k23, Group::kNone},
    {op::kStepNext, kReadNext, K::kZero, Step::kNoLock, k10, kFwd},
    {op::kStepFirst, kReadFirst, K::kZero, Step::kNoLock, k10, Group::kNone},
    {op::kReadNextWithLock, kReadNext, K::kFcdKeyIfIndexed, Step::kLock, k10, kFwd},
    {op::kReadNextKeptLock, kReadNext, K::kFcdKeyIfIndexed, Step::kLockIfManual, k10, kFwd},
    {op::kReadKeyWithLock, kReadKey, K::kFcdKey, Step::kLock, k23, Group::kNone},
    {op::kReadKeyKeptLock, kReadKey, K::kFcdKey, Step::kLockIfManual, k23, Group::kNone},
    {op::kReadPreviousWithLock, kReadPrevious, K::kZero, Step::kLock, k10, kBack},
    {op::kReadPreviousKeptLock, kReadPrevious, K::kZero, Step::kLockIfManual, k10, kBack},
    {op::kReadNext, kReadNext, K::kFcdKeyIfIndexed, Step::kByOpenMode, k10, kFwd},
    {op::kReadKey, kReadKey, K::kFcdKey, Step::kByOpenMode, k23, Group::kNone},
    {op::kReadPrevious, kReadPrevious, K::kZero, Step::kByOpenMode, k10, kBack},
}};

const ReadKind* FindRead(std::uint16_t code) {
    for (const ReadKind& read : kReads) {
        if (read.code == code) {
            return &read;
        }
    }
    return nullptr;
}

Group GroupOf(std::uint16_t code) {
    const ReadKind* read = FindRead(code);
    return read != nullptr ? read->group : Group::kNone;
}

// Pairs an operation code with the relation handed to the table layer's Start.
struct StartKind {
    std::uint16_t code;
    int relation;
};
// Relations 1 to 5 are kRelEqual to kRelGreater of cursor.h; 8 and 9 belong to START alone and ask
// for the first and the last row.
constexpr StartKind kStarts[] = {
    {op::kStartEqualAnyLength, 1}, {op::kStartEqual, 1},          {op::kStartLessOrEqual, 2},
    {op::kStartLess, 3},           {op::kStartGreaterOrEqual, 4}, {op::kStartGreater, 5},
    {op::kStartFirst, 8},          {op::kStartLast, 9},
};

// A range test: it holds only while the open codes lie together between these two.
bool IsOpen(std::uint16_t code) {
    return code >= op::kOpenInput && code <= op::kOpenOutputNoRewind;
}
bool IsOutput(std::uint16_t code) {
    return code == op::kOpenOutput || code == op::kOpenOutputNoRewind;
}

// Entry 0 of the keys is passed over: with four entries, key id 2 gives entry 3, while key id 3
// would be entry 4 and falls back to key 0. The sum is made in size_t so that a high key id does
// not wrap.
std::uint16_t TableKey(const FCDFILE& file, const Fcd& fcd) {
    size_t index = size_t{fcd.keyid()} + 1;
    return index < file.keys.size() ? file.keys[index] : 0;
}

// One byte less than the capacity, which leaves room for the terminating zero.
std::string MessageName(std::string_view name) {
    return std::string(name.substr(0, kMessageNameCapacity - 1));
}

// ---- open and close ----

void Open(std::uint16_t code, Fcd& fcd) {
    // GnuCOBOL hands a file that CLOSE (or a failed OPEN) left closed to the
    // next OPEN with its old open mode; the handle, which names no open file
    // then, tells.
    if (fcd.openmode() != mf::kOpenModeClosed && FindFcdFile(fcd.handle()) != nullptr) {
        fcd.set_status(FileStatus::Of("41"));
        return;
    }
    // Cleared before anything can fail, so that a failed OPEN does not leave an old handle in the
    // FCD.
    fcd.set_handle(nullptr);
    FCDFILE* file = CreateFcdFile();
    if (file == nullptr) {
        fcd.set_status(kNoRecord);
        return;
    }
    std::string name = OpenName(fcd);
    TableLayer& layer = ActiveTableLayer();
    // Each failure after this point leaves through here. The messages go to the log first, because
    // the queue and the environment are reached through the file that is freed next.
    auto fail = [&](FileStatus status, bool log) {
        if (log) {
            PassQueueMessages(file->queue, *file->env);
        }
        FreeFcdFile(file);
        fcd.set_status(status);
    };
    if (name.empty()) {
        return fail(kOpenFailed, false);
    }
    file->table = layer.OpenFile(file->queue, *file->env, name);
    // GnuCOBOL's file that is not there: "35", or an OPTIONAL one that reads
    // as empty for input and is made by its script for I-O and extend.
    bool absent = false;
    // A missing table is no failure for OUTPUT, which creates it further down.
    if (file->table == nullptr && !IsOutput(code)) {
        if (!fcd.from_gnucobol() || !QueueHoldsState(file->queue, kStateNoTable)) {
            return fail(kOpenFailed, true);
        }
        if (!IsOptional(fcd)) {
            return fail(kNotPresent, true);
        }
        absent = true;
        // Opened for input, the absent file keeps a null table, which Read and Start answer as
        // empty. The other modes need a real table, so the script creates it and it is opened
        // again.
        if (code != op::kOpenInput && code != op::kOpenInputNoRewind) {
            if (!layer.RunScript(file->queue, *file->env, name, nullptr, Script::kCreate)) {
                return fail(kOpenFailed, true);
            }
            file->table = layer.OpenFile(file->queue, *file->env, name);
            if (file->table == nullptr) {
                return fail(kOpenFailed, true);
            }
        }
        // The message about the missing table has been dealt with; left in the queue it would pass
        // for an error in the later queue_failed tests.
        DBCFreeMsgsS(file->queue);
    }
    auto queue_failed = [&] { return DBCGetMsgCodeS(file->queue) == DBC_ERROR; };
    // OUTPUT starts with an empty table. A script that returns false with no error in the queue is
    // not a failure: for an existing table the layer then drops or creates it itself.
    if (IsOutput(code)) {
        if (file->table == nullptr) {
            // With no table there is no layout to create one from, so a script that did nothing
            // leaves the decision to the OpenFile below, which fails if there is still no table.
            if (!layer.RunScript(file->queue, *file->env, name, nullptr, Script::kCreate) &&
                queue_failed()) {
                return fail(kOpenFailed, true);
            }
        } else {
            if (!layer.RunScript(file->queue, *file->env, name, file->table, Script::kDelete)) {
                if (queue_failed()) {
                    return fail(kOpenFailed, true);
                }
                // DropTable's outcome is read from the queue, as its result is not tested here.
                layer.DropTable(file->queue, file->table);
                if (queue_failed()) {
                    return fail(kOpenFailed, true);
                }
            }
            if (!layer.RunScript(file->queue, *file->env, name, file->table, Script::kCreate)) {
                if (queue_failed()) {
                    return fail(kOpenFailed, true);
                }
                if (!layer.CreateTable(file->queue, file->table)) {
                    return fail(kOpenFailed, true);
                }
            }
            // The old table object goes only now, since the scripts and CreateTable above still
            // take it. Setting it to null keeps a failing reopen from leaving a dangling pointer
            // to be freed.
            layer.CloseFile(file->queue, file->table);
            file->table = nullptr;
        }
        file->table = layer.OpenFile(file->queue, *file->env, name);
        if (file->table == nullptr) {
            return fail(kOpenFailed, true);
        }
    }
    // Also fills the file's key list, which TableKey reads later. An absent OPTIONAL file opened
    // for input has no table and skips this.
    if (file->table != nullptr && !layer.CheckLayout(file->queue, *file->env, file->table, fcd,
                                                     name, file->simulate_indexes, file->keys)) {
        return fail(FileStatus::Of("39"), false);
    }
    // The remaining modes follow from the code's distance to kOpenInput, so plain input gives 0.
    // The NO REWIND variants and OUTPUT are mapped by name.
    fcd.set_openmode(static_cast<KSBYTE_T>(code == op::kOpenInputNoRewind ? mf::kOpenModeInput
                                           : IsOutput(code)               ? mf::kOpenModeOutput
                                                                          : code - op::kOpenInput));
    // The handle is stored only after each check has passed; from here on the FCD refers to the
    // file, and Close frees it.
    fcd.set_handle(file);
    file->saved = kOk;
    fcd.set_status(absent ? kOptionalNotPresent : kOk);
}

void OpenInputReversed(Fcd& fcd) {
    // The file is made only to reach the settings the log needs and is freed at once; the answer
    // is "37" even when it cannot be made.
    if (FCDFILE* file = CreateFcdFile()) {
        WriteLogLine(file->env->settings,
                     "Unsupported open mode \"INPUT REVERSED\": ", MessageName(OpenName(fcd)));
        FreeFcdFile(file);
    }
    fcd.set_status(FileStatus::Of("37"));
}

void QueryFile(Fcd& fcd) {
    FCDFILE* file = CreateFcdFile();
    if (file == nullptr) {
        fcd.set_status(kNoRecord);
        return;
    }
    // Stands for a wrong organization as well as for a table that cannot be opened.
    FileStatus status = kNoTable;
    if (fcd.organization() == mf::kOrganizationIndexed ||
        fcd.organization() == mf::kOrganizationUnknown) {
        TableLayer& layer = ActiveTableLayer();
        file->table = layer.OpenFile(file->queue, *file->env, OpenName(fcd));
        if (file->table != nullptr) {
            status = layer.QueryFile(file->queue, *file->env, file->table, fcd);
        }
    }
    // The query opens a file of its own and lets it go, so the FCD's handle and open mode stay
    // untouched.
    FreeFcdFile(file);
    fcd.set_status(status);
}

void Close(std::uint16_t code, Fcd& fcd) {
    if (fcd.openmode() == mf::kOpenModeClosed) {
        fcd.set_status(FileStatus::Of("42"));
        return;
    }
    if (auto status = StatusWhenNotOpened(code, fcd)) {
        fcd.set_status(*status);
        return;
    }
    // A handle that names no open file is not an error here: the FCD is still marked closed and
    // answers "00".
    if (FCDFILE* file = FindFcdFile(fcd.handle())) {
        FreeFcdFile(file);
    }
    fcd.set_handle(nullptr);
    fcd.set_openmode(mf::kOpenModeClosed);
    if (code == op::kCloseWithLock) {
        fcd.set_miscflags(fcd.miscflags() | mf::kMiscClosedWithLock);
    }
    fcd.set_status(kOk);
}

// ---- operations on an open file ----

FCDFILE* OpenFile(std::uint16_t code, Fcd& fcd) {
    // The handle is looked up only when the FCD is not marked closed. A null result means that the
    // status is already set, so callers just return.
    FCDFILE* file = nullptr;
    if (fcd.openmode() != mf::kOpenModeClosed) {
        file = FindFcdFile(fcd.handle());
    }
    if (file == nullptr) {
        fcd.set_status(StatusWhenNotOpened(code, fcd).value_or(kNotOpen));
    }
    return file;
}

// The modes OUTPUT and EXTEND answer "47" to READ and START.
bool OpenForReading(Fcd& fcd) {
    if (fcd.openmode() == mf::kOpenModeInput || fcd.openmode() == mf::kOpenModeInputOutput) {
        return true;
    }
    fcd.set_status(FileStatus::Of("47"));
    return false;
}

// Asked only after UsesLockTest has said no. A read by open mode therefore arrives here only for a
// file not opened for input with automatic locking, which is why it takes a lock without a further
// test.
bool TakesLock(const ReadKind& read, const Fcd& fcd) {
    switch (read.step) {
        case Step::kLock:
        case Step::kByOpenMode:
            return true;
        case Step::kLockIfManual:
            return (fcd.lockmode() & mf::kLockManual) != 0;
        default:
            return false;
    }
}

// A read by open mode merely tests when the file is open for input or locking is not automatic.
bool UsesLockTest(const ReadKind& read, const Fcd& fcd) {
    if (read.step == Step::kLockTest) {
        return true;
    }
    return read.step == Step::kByOpenMode &&
           (fcd.openmode() == mf::kOpenModeInput || (fcd.lockmode() & mf::kLockAutomatic) == 0);
}

// An empty result means that there is nothing to report; Read turns it into "00".
std::optional<FileStatus> AfterRead(FCDFILE& file, const ReadKind& read, Fcd& fcd,
                                    KSBYTE_T* record) {
    if (UsesLockTest(read, fcd)) {
        return LockTest(file, fcd, record);
    }
    return LockStep(file, fcd, record, TakesLock(read, fcd));
}

void Read(const ReadKind& read, FCDFILE& file, Fcd& fcd) {
    if (!OpenForReading(fcd)) {
        return;
    }
    KSBYTE_T* record = fcd.recordaddress();
    // A sequential read after a failed one: a lost position answers 9/146 and goes on doing so,
    // because saved is set to it again. A locked record is left out, since it is tried again
    // below.
    if (read.group != Group::kNone && file.saved != kOk && file.saved != kLocked) {
        if (file.saved == k23 || file.saved == kNoPosition) {
            file.saved = kNoPosition;
            fcd.set_status(kNoPosition);
            return;
        }
        // After READ NEXT met the end with "10", another READ NEXT answers "46", but READ PREVIOUS
        // has the other group and goes on.
        if (GroupOf(file.last_operation) == read.group) {
            file.saved = FileStatus::Of("46");
            fcd.set_status(file.saved);
            return;
        }
    }
    std::uint16_t key = 0;
    if (read.key == K::kFcdKey ||
        (read.key == K::kFcdKeyIfIndexed && fcd.organization() == mf::kOrganizationIndexed)) {
        key = TableKey(file, fcd);
    }
    if (file.table == nullptr) {
        // An OPTIONAL file that is not there reads as empty.
        fcd.set_status(read.no_row);
        file.saved = read.no_row;
        return;
    }
    ReadType type = read.type;
    fcd.set_status(kOk);
    // The last read found its row but could not get past the lock. The cursor already stands on
    // that row, so a plain sequential read would skip it; the cases below stay on it instead.
    if ((fcd.configflags() & mf::kConfigNoLockDetection) == 0 && file.saved == kLocked) {
        switch (read.code) {
            case op::kReadPreviousNoLock:
            case op::kReadNextNoLock:
            case op::kReadNext:
            case op::kReadPrevious:
                if (LockTest(file, fcd, record) == kLocked) {
                    fcd.set_status(kLocked);
                    return;
                }
                // The lock is gone, so the same row is read again in its present state rather than
                // the one after it.
                type = kReadAgain;
                break;
            case op::kReadNextWithLock:
            case op::kReadNextKeptLock:
            case op::kReadPreviousWithLock:
            case op::kReadPreviousKeptLock:
                // Only the lock step is repeated, on the record area as it stands; the table is
                // not read again.
                fcd.set_status(AfterRead(file, read, fcd, record).value_or(kOk));
                file.saved = fcd.status();
                return;
            default:
                break;
        }
    }
    // With automatic locking, a read in a mode other than input gives up the locks held before it
    // looks for its row.
    if (fcd.openmode() != mf::kOpenModeInput && (fcd.lockmode() & mf::kLockAutomatic) != 0) {
        ReleaseAllLocks(file);
    }
    TableLayer& layer = ActiveTableLayer();
    TableResult result = layer.Read(file.queue, file.table, key, type, record);
    if (result == kResultOk) {
        fcd.set_status(AfterRead(file, read, fcd, record).value_or(kOk));
    } else if (result == kResultLockConflict) {
        // Returns without touching saved, so the next read does not take the path for a row
        // already found but locked.
        fcd.set_status(kLocked);
        return;
    } else if (result == kResultNoRow) {
        fcd.set_status(read.no_row);
    } else {
        // A failed statement costs the file its locks, as it does in Change.
        ReleaseAllLocks(file);
        fcd.set_status(kSqlFailed);
    }
    // Kept for the next sequential read, which decides by it whether it may go on, must refuse or
    // tries the lock again.
    file.saved = fcd.status();
}

void Start(int relation, FCDFILE& file, Fcd& fcd) {
    if (!OpenForReading(fcd)) {
        return;
    }
    // An absent OPTIONAL file has no table and answers "23", like a START that finds no row.
    TableResult result =
        file.table == nullptr
            ? kResultNoRow
            : ActiveTableLayer().Start(file.queue, file.table, TableKey(file, fcd), fcd.keylength(),
                                       relation, fcd.recordaddress());
    fcd.set_status(result == kResultOk ? kOk : result == kResultNoRow ? k23 : kSqlFailed);
    // A "23" saved here makes the next sequential read answer 9/146; a "00" clears an earlier end
    // of file.
    file.saved = fcd.status();
}

void Write(FCDFILE& file, Fcd& fcd) {
    if (fcd.openmode() == mf::kOpenModeInput) {
        fcd.set_status(FileStatus::Of("48"));
        return;
    }
    KSBYTE_T* record = fcd.recordaddress();
    // A lock held on this record answers "22" at once, without trying the INSERT.
    if (HeldLockOn(file, record) != nullptr) {
        fcd.set_status(FileStatus::Of("22"));
        return;
    }
    // Empty when the order of keys is not to be checked. Otherwise each key must be above the last
    // one written, so a repeated key is refused as well. The first WRITE has nothing to compare
    // with.
    auto key = KeyOrderKey(fcd);
    if (key && !file.last_key.empty() && *key <= file.last_key) {
        fcd.set_status(kOutOfKeyOrder);
        return;
    }
    // The table is set here: only an open for input can leave it null, and that was answered with
    // "48" above.
    TableResult result = ActiveTableLayer().InsertRow(file.queue, file.table, record);
    if (result == kResultOk || result == kResultDoneDuplicate) {
        // Remembered only after the row went in, so a refused WRITE does not raise the limit for
        // the next one.
        if (key) {
            file.last_key = std::move(*key);
        }
        if ((fcd.fsflags() & mf::kFsKeepLocks) == 0) {
            ReleaseAllLocks(file);
        }
        fcd.set_status(result == kResultOk ? kOk : kDuplicate);
    } else {
        // From an INSERT, "no row" means that the key is already there.
        fcd.set_status(result == kResultNoRow ? FileStatus::Of("22") : kSqlFailed);
    }
}

// The sequential reads that allow a REWRITE or DELETE in sequential access. Keyed reads and the
// two step operations are not among them.
bool FollowsRead(std::uint16_t code) {
    constexpr std::uint16_t kReadsBefore[] = {
        op::kReadPreviousNoLock, op::kReadNextNoLock,       op::kReadNextWithLock,
        op::kReadNextKeptLock,   op::kReadPreviousWithLock, op::kReadPreviousKeptLock,
        op::kReadNext,           op::kReadPrevious};
    return std::find(std::begin(kReadsBefore), std::end(kReadsBefore), code) !=
           std::end(kReadsBefore);
}

void Change(bool rewrite, FCDFILE& file, Fcd& fcd) {
    if (fcd.openmode() != mf::kOpenModeInputOutput) {
        fcd.set_status(FileStatus::Of("49"));
        return;
    }
    // Dispatch stores the operation only after it has run, so this is still the one before. READ
    // NEXT, REWRITE, REWRITE thus gives "43" for the second REWRITE.
    if (fcd.sequential_access() && !FollowsRead(file.last_operation)) {
        fcd.set_status(FileStatus::Of("43"));
        return;
    }
    KSBYTE_T* record = fcd.recordaddress();
    // Sequential access changes the record last read and uses its lock; otherwise the lock is
    // looked up by the record area. It may be null, and the table layer is then called without
    // one.
    FHLOCK* lock = fcd.sequential_access() ? file.current : HeldLockOn(file, record);
    bool wait = (fcd.lockmode() & mf::kLockWait) != 0;
    TableLayer& layer = ActiveTableLayer();
    TableResult result = rewrite ? layer.UpdateRow(file.queue, file.table, lock, wait, record)
                                 : layer.DeleteRow(file.queue, file.table, lock, wait, record);
    if (result == kResultOk || result == kResultDoneDuplicate) {
        if ((fcd.fsflags() & mf::kFsKeepLocks) == 0) {
            if (lock != nullptr) {
                // The lock is released before current is cleared, as in sequential access both
                // name the same lock.
                ReleaseLock(file, lock);
            }
            file.current = nullptr;
        }
        fcd.set_status(result == kResultOk ? kOk : kDuplicate);
    } else if (result == kResultLockConflict) {
        fcd.set_status(kLocked);
    } else if (result == kResultNoRow) {
        fcd.set_status(k23);
    } else {
        ReleaseAllLocks(file);
        fcd.set_status(kSqlFailed);
    }
}

// ---- transactions ----

// COMMIT and ROLLBACK: the process's transactions end, every open file's locks go.
void CommitOrRollBack(bool commit, Fcd& fcd) {
    // Only an environment that exists has transactions; looking it up never
    // creates one with the wrong type mapping.
    if (FHENV* env = FindEnvironment(os::ProcessId())) {
        // The transactions end before the locks are given up, so that the records are not free to
        // others while their changes are still pending.
        EndTransactions(*env, commit);
    }
    for (FCDFILE* file : OpenFiles()) {
        ReleaseAllLocks(*file);
    }
    fcd.set_status(kOk);
}

const char* OperationName(std::uint16_t code) {
    if (FindRead(code) != nullptr) {
        return "READ";
    }
    switch (code) {
        case op::kWrite:
            return "WRITE";
        case op::kRewrite:
            return "REWRITE";
        case op::kDelete:
            return "DELETE";
        case op::kUnlock:
            return "UNLOCK";
        // OnOpenFile lets only reads, the four codes above and the START codes through to the log,
        // so what remains is a START.
        default:
            return "START";
    }
}

// A status "30" or 9/nnn gets its reasons into the error log, each line
// naming the file; a failure that left no reason of its own gets one line
// that says what failed.
void LogFailure(std::uint16_t code, FCDFILE& file, Fcd& fcd) {
    FileStatus status = fcd.status();
    if (status.first != '3' && status.first != '9') {
        // Ordinary answers such as "10" or "23" are not logged; their messages are dropped so that
        // they do not turn up with a later failure.
        DBCFreeMsgsS(file.queue);
        return;
    }
    std::string name = MessageName(OpenName(fcd));
    // A count above zero means that the queue gave its own reasons, and the general line below is
    // not needed.
    if (PassQueueMessages(file.queue, *file.env, name) > 0) {
        return;
    }
    std::string what = std::string(OperationName(code)) + " answered " + status.ToString();
    if (status == kLocked) {
        what += ": another program holds the record (SQLite: writes the database) beyond the "
                "lock time-out";
    } else if (status == kNoPosition) {
        what += ": no record is current after the failed START or READ";
    } else if (status == kSqlFailed) {
        what += ": the database refused the statement (its message is above)";
    }
    WriteLogLine(file.env->settings, what + ", file ", name);
}

// Runs the operation on an open file; false when the code names none.
bool OnOpenFile(std::uint16_t code, Fcd& fcd) {
    const ReadKind* read = FindRead(code);
    const StartKind* start = std::find_if(std::begin(kStarts), std::end(kStarts),
                                          [&](const StartKind& s) { return s.code == code; });
    bool other =
        code == op::kWrite || code == op::kRewrite || code == op::kDelete || code == op::kUnlock;
    // Checked before the handle, so an unknown code is reported as such even on a closed file.
    if (read == nullptr && start == std::end(kStarts) && !other) {
        return false;
    }
    FCDFILE* file = OpenFile(code, fcd);
    if (file == nullptr) {
        // True, because OpenFile has set the status; false would make Run overwrite it with the
        // one for an unknown operation.
        return true;
    }
    // Messages left from before would otherwise be logged as the reasons of this operation.
    DBCFreeMsgsS(file->queue);
    if (read != nullptr) {
        Read(*read, *file, fcd);
    } else if (start != std::end(kStarts)) {
        Start(start->relation, *file, fcd);
    } else if (code == op::kWrite) {
        Write(*file, fcd);
    } else if (code == op::kUnlock) {
        ReleaseAllLocks(*file);
        fcd.set_status(kOk);
    } else {
        Change(code == op::kRewrite, *file, fcd);
    }
    LogFailure(code, *file, fcd);
    return true;
}

void Run(std::uint16_t code, Fcd& fcd) {
    if (IsOpen(code)) {
        return Open(code, fcd);
    }
    switch (code) {
        case op::kQueryFile:
            return QueryFile(fcd);
        case op::kOpenInputReversed:
            return OpenInputReversed(fcd);
        case op::kClose:
        case op::kCloseWithLock:
        case op::kCloseNoRewind:
            return Close(code, fcd);
        case op::kCommit:
            return CommitOrRollBack(true, fcd);
        case op::kRollback:
            return CommitOrRollBack(false, fcd);
        case op::kDeleteFile:
            // Not carried out: answered as an operation the handler lacks,
            // never with a status an earlier call left behind.
            return fcd.set_status(kUnknownOperation);
        default:
            break;
    }
    // Codes not handled above belong to an open file or are unknown.
    if (!OnOpenFile(code, fcd)) {
        fcd.set_status(kUnknownOperation);
    }
}

}  // namespace

// One quote is taken off each end, independently of the other. A name of a single quote is empty
// after the first step, which is why the second tests for that again.
std::string OpenName(const Fcd& fcd) {
    std::string_view name = TrimFileName(fcd.filename());
    if (!name.empty() && name.front() == '"') {
        name.remove_prefix(1);
    }
    if (!name.empty() && name.back() == '"') {
        name.remove_suffix(1);
    }
    return std::string(name);
}

void Dispatch(std::uint16_t code, Fcd& fcd) {
    Run(code, fcd);
    // COMMIT and ROLLBACK are not recorded as the last operation, so a READ NEXT before them still
    // counts for a following REWRITE.
    if (code == op::kCommit || code == op::kRollback) {
        return;
    }
    if (fcd.openmode() == mf::kOpenModeClosed) {
        return;
    }
    if (FCDFILE* file = FindFcdFile(fcd.handle())) {
        // Recorded whatever the status was, since Read needs to know the direction of a failed
        // read.
        file->last_operation = code;
    }
}

void FreeProcess() {
    // Ends only because FreeFcdFile takes the file off the list. The environment goes last, as the
    // files still refer to it.
    while (!OpenFiles().empty()) {
        FreeFcdFile(OpenFiles().back());
    }
    FreeEnvironment(os::ProcessId());
}

}  // namespace ks::fh
