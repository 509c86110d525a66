// The record operations of the Micro Focus back end: one handler call each,
// the status turned into the layer's codes and messages, lock waits retried
// once a second within the mode string's limits.

#include "lib/files/backends/mf_backend.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "lib/base/platform/threads/oswrap.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/backends/mf_backend_file.h"
#include "lib/files/fhmessages.h"
#include "lib/mf/handler/handler.h"
#include "lib/mf/keyblock.h"
#include "lib/mf/opcodes.h"
#include "lib/mf/readahead.h"

namespace ks::files::mf {
namespace {

using ks::mf::FileStatus;
namespace op = ks::mf::op;

constexpr int kOpenAttempts = 10;
constexpr KSBYTE_T kLockConflict = 68;
constexpr KSBYTE_T kBusy = 70;
constexpr KSBYTE_T kKeysMissing = 43;
// An open for writing of a file with keys its description lacks.
constexpr KSBYTE_T kKeysLacking = 139;
constexpr KSBYTE_T kRecordLockedRead = 20;

constexpr const KSTCHAR_T* kNotOpen = "File is not open.";
constexpr const KSTCHAR_T* kReadError = "Error reading a record from file ";
constexpr const KSTCHAR_T* kOpeningError = "Error opening file ";
// An index at odds with the records, found at open: the whole file was held
// since a writer that died left its mark (the bridge's writermark.h).
constexpr const char* kRebuildIt =
    ". A writer of it died while it wrote: rebuild it with the salvage of \"A writer killed "
    "mid-write\" in docs/sql-over-cobol-files.md";

MfFile* FileOf(DBCHANDLE queue, DBCHANDLE handle) {
    if (handle == nullptr) {
        DBCRegisterMsgS(queue, "HY000", -1, DBC_ERROR, kNotOpen);
    }
    return static_cast<MfFile*>(handle);
}

FileStatus StatusOf(MfFile& file) {
    return file.view().status();
}

bool Succeeded(MfFile& file) {
    return StatusOf(file).first == '0';
}

bool StatusIs(MfFile& file, const char (&text)[3]) {
    return StatusOf(file) == FileStatus::Of(text);
}

bool IsNine(MfFile& file, KSBYTE_T number) {
    return StatusOf(file) == FileStatus::Nine(number);
}

// ", File Status: " and the status: "9/" with three digits after a '9'.
std::string FileStatusToStr(FileStatus status) {
    std::array<char, 30> text{};
    if (status.first == '9') {
        std::snprintf(text.data(), text.size(), ", File Status: 9/%03d", status.second);
    } else {
        std::snprintf(text.data(), text.size(), ", File Status: %c%c", status.first, status.second);
    }
    return text.data();
}

// Status 44: a record of a length the file does not take, or a rewrite in
// sequential access at another length than the record read.
std::string LengthRefused(ks::mf::Fcd fcd) {
    const std::uint32_t length = fcd.currentreclen();
    std::string reason = ": a record of " + std::to_string(length) + " bytes";
    if (length < fcd.minreclength() || length > fcd.maxreclength()) {
        return reason + ", where the file's records are of " + std::to_string(fcd.minreclength()) +
               " to " + std::to_string(fcd.maxreclength()) + " bytes";
    }
    return reason + ", another length than the record read";
}

}  // namespace

std::string StatusReason(const KSTCHAR_T* text, MfFile& file) {
    std::string status = FileStatusToStr(StatusOf(file));
    if (IsNine(file, ks::mf::kNoHandler)) {
        const std::string problem = ks::mf::HandlerProblem();
        status += problem.empty() ? "" : ": " + problem;
    } else if (IsNine(file, ks::mf::kDamagedFile)) {
        // Refused at open, with the reason the check found; else met by a
        // read going on through the file.
        const std::string found = ks::mf::TakeDamageFound();
        status += !found.empty() ? ": the file is damaged: " + found
                  : text == kReadError || text == kOpeningError
                      ? ": the file is damaged: its index leads back to records read before"
                      : ": the file is damaged";
        status += found.empty() && text == kOpeningError ? kRebuildIt : "";
    } else if (IsNine(file, ks::mf::kEntryWithoutRecord)) {
        status += ": the file is damaged: an index entry has no record";
    } else if (IsNine(file, ks::mf::kRecordWithoutEntry)) {
        status += ": the file is damaged: a record is missing from an index";
    } else if (IsNine(file, ks::mf::kEntryWithOtherValue)) {
        status +=
            ": the file is damaged: an index entry leads to a record that holds another value";
    } else if (StatusIs(file, "44")) {
        status += LengthRefused(file.view());
    }
    if (text == kOpeningError && !IsNine(file, ks::mf::kDamagedFile) && IsDamaged(file)) {
        status += kRebuildIt;
    }
    return status;
}

bool IsDamaged(MfFile& file) {
    return IsNine(file, ks::mf::kDamagedFile) || IsNine(file, ks::mf::kEntryWithoutRecord) ||
           IsNine(file, ks::mf::kRecordWithoutEntry) || IsNine(file, ks::mf::kEntryWithOtherValue);
}

namespace {

// Status 22, a record key or unique alternate key value a record holds
// already, is SQL's integrity violation; every other failure a general error.
// Without a handler the reason goes with the status: which library did not
// load and the setting that names its file.
void RegisterError(DBCHANDLE queue, const KSTCHAR_T* text, MfFile& file) {
    const char* state = StatusIs(file, "22") ? "23000" : "HY000";
    DBCRegisterMsgS(queue, state, -1, DBC_ERROR, text, file.filename.c_str(),
                    StatusReason(text, file).c_str());
}

// Reads that go on from the file's place.
bool GoesOn(std::uint16_t code) {
    switch (code) {
        case op::kReadNext:
        case op::kReadNextNoLock:
        case op::kReadNextWithLock:
        case op::kReadNextKeptLock:
        case op::kReadPrevious:
        case op::kReadPreviousNoLock:
        case op::kReadPreviousWithLock:
        case op::kReadPreviousKeptLock:
            return true;
        default:
            return false;
    }
}

// What every handler call does first: the records read ahead are dropped
// (the call moves the file's place, or reads the next record itself), and
// the draft settles. False, with the status set, where it cannot.
bool BeforeCall(MfFile& file, std::uint16_t code) {
    file.ahead_left = 0;
    file.read_from = nullptr;
    if (code != op::kReadNextNoLock) {
        file.plain_reads = 0;
        file.ahead_room = 0;
    }
    if (!file.Settle()) {
        file.view().set_status(FileStatus::Nine(ks::mf::kNoMemory));
        return false;
    }
    return true;
}

// One handler call, whatever the file holds.
void CallHandler(MfFile& file, std::uint16_t code) {
    if (BeforeCall(file, code)) {
        KSBYTE_T opcode[2] = {static_cast<KSBYTE_T>(code >> 8), static_cast<KSBYTE_T>(code & 0xFF)};
        ks_mfextfh(opcode, file.fcd());
    }
}

// A held pass that `code` does not hand out is dropped. Its file stands
// past the run; a read that goes on from the place finds the keyed read's
// place again first, by the same keyed read, which must read the same
// record. False, with the status "30", where it does not: every read that
// goes on fails so until the file is placed anew.
bool DropHeldPass(MfFile& file, std::uint16_t code) {
    file.held.made = false;
    if (!GoesOn(code)) {
        return true;
    }
    std::vector<KSBYTE_T>& area = file.block->record;
    ks::mf::AheadEntry first;
    if (ks::mf::TakeAheadEntry(file.held.first.data(), file.held.first.size(), first) &&
        first.length <= area.size()) {
        std::memcpy(area.data(), first.record, first.length);
        CallHandler(file, op::kReadKey);
        if (StatusIs(file, "00") && file.view().currentreclen() == first.length &&
            std::memcmp(area.data(), first.record, first.length) == 0) {
            return true;
        }
    }
    file.held.made = true;
    file.held.first.clear();
    file.held.value.clear();
    file.view().set_status(FileStatus::Of("30"));
    return false;
}

// A handler call, after a held pass is dropped.
void Call(MfFile& file, std::uint16_t code) {
    if (!file.held.made || DropHeldPass(file, code)) {
        CallHandler(file, code);
    }
}

// The record a read put into the file's record area (or handed out from
// the records read ahead), into `record`: the components of the key read
// key-only and of the record key its entries name their records by alone
// (the bridge may have read nothing else), else the record's current
// length.
void CopyRead(MfFile& file, KSBYTE_T* record) {
    if (record == nullptr || file.block == nullptr) {
        return;
    }
    const std::vector<KSBYTE_T>& area = file.block->record;
    const KSBYTE_T* from = file.read_from != nullptr ? file.read_from : area.data();
    const std::size_t size = file.read_from != nullptr
                                 ? std::min<std::size_t>(file.read_length, area.size())
                                 : area.size();
    if (file.key_only != 0) {
        const std::vector<ks::mf::KeyDefinition>& keys = file.KeyDefinitions();
        for (const std::uint32_t key : {file.key_only, std::uint32_t{1}}) {
            for (const ks::mf::KeyComponent& component : keys[key - 1].components) {
                if (component.offset + component.length <= size) {
                    std::memcpy(record + component.offset, from + component.offset,
                                component.length);
                }
            }
        }
        return;
    }
    std::memcpy(record, from, std::min<std::size_t>(file.view().currentreclen(), size));
}

// GnuCOBOL's handler takes the record area its file had at open and keeps
// it, so every record passes through the file's own area: the caller's
// `in_length` bytes go in before the call, and after a successful read the
// record comes back, `currentreclen` bytes.
class RecordExchange {
  public:
    RecordExchange(MfFile& file, void* record, std::size_t in_length, bool out)
        : file_(file), record_(static_cast<KSBYTE_T*>(record)), out_(out) {
        if (record_ != nullptr && file_.Settle()) {
            std::memcpy(file_.block->record.data(), record_,
                        std::min(in_length, file_.block->record.size()));
        }
    }
    ~RecordExchange() {
        if (out_ && Succeeded(file_)) {
            CopyRead(file_, record_);
        }
    }
    RecordExchange(const RecordExchange&) = delete;
    RecordExchange& operator=(const RecordExchange&) = delete;

  private:
    MfFile& file_;
    KSBYTE_T* record_;
    bool out_;
};

std::size_t RecordSize(MfFile& file) {
    return file.view().maxreclength();
}

// Calls `code` again, once a second, while the handler answers "record
// locked", within the time-out and retry count of the mode string.
void RetryWhileLocked(DBCHANDLE queue, MfFile& file, std::uint16_t code) {
    int retries = 0;
    const auto may_retry = [&] {
        if (file.retry_timeout > 0 && retries == file.retry_timeout) {
            DBCRegisterMsgCodeS(queue, DBC_STILL_EXECUTING);
            return false;
        }
        return true;
    };
    if (file.timeout == 0) {
        while (IsNine(file, kLockConflict) && may_retry()) {
            ks_sleep(1);
            Call(file, code);
            ++retries;
        }
        return;
    }
    while (file.remaining_time > 0 && IsNine(file, kLockConflict) && may_retry()) {
        ks_sleep(1);
        Call(file, code);
        ++retries;
        --file.remaining_time;
    }
    if (file.remaining_time == 0 && IsNine(file, kLockConflict)) {
        DBCRegisterMsgS(queue, "HYT00", -1, DBC_ERROR, "Timeout expired when accessing the file ",
                        file.filename.c_str());
    }
    if (ks::dbc::MsgCode(queue) != DBC_STILL_EXECUTING) {
        file.remaining_time = file.timeout;
    }
}

void OperateWithTimeout(DBCHANDLE queue, MfFile& file, std::uint16_t code) {
    Call(file, code);
    RetryWhileLocked(queue, file, code);
}

void EndOfData(DBCHANDLE queue) {
    DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
}

bool Keyed(MfFile& file) {
    return file.view().organization() == ks::mf::kOrganizationIndexed;
}

// The outcome of a read of the next record: its length, or the end of the
// data, or an error naming the file.
void FinishReadNext(DBCHANDLE queue, MfFile& file, std::uint32_t* length) {
    if (Succeeded(file)) {
        *length = file.view().currentreclen();
    } else if (IsNine(file, kRecordLockedRead)) {
        DBCRegisterMsgCodeS(queue, DBC_STILL_EXECUTING);
    } else if (StatusIs(file, "10") || StatusIs(file, "23") || StatusIs(file, "46")) {
        EndOfData(queue);
    } else {
        RegisterError(queue, kReadError, file);
    }
}

// The outcome of a keyed read: its length, or no record, or an error
// naming the file.
DBCRETURN FinishReadByKey(DBCHANDLE queue, MfFile& file, std::uint32_t* length) {
    if (DBCGetMsgCodeS(queue) == DBC_STILL_EXECUTING) {
        return DBCGetMsgCodeS(queue);
    }
    if (StatusIs(file, "00")) {
        *length = file.view().currentreclen();
    } else if (StatusIs(file, "10") || StatusIs(file, "23")) {
        EndOfData(queue);
    } else {
        RegisterError(queue, kReadError, file);
    }
    return DBCGetMsgCodeS(queue);
}

// Reads of the next record without a lock that the handler makes one at a
// time before the ones after them are read ahead, so that a short read (a
// run of equal keys, a short range) reads no record it does not use; and
// the room of the first read ahead and the most, each one after the first
// twice the one before.
constexpr std::uint32_t kSingleReads = 16;
constexpr std::size_t kFirstAhead = 4 << 10;
constexpr std::size_t kMostAhead = 64 << 10;

// Has the bridge read on ahead of reads of the next record without a lock
// of a file open for input, once kSingleReads of them came in a row; true
// with entries to hand out. Where it does not, the handler reads on and the
// reads are counted anew.
bool ReadAhead(MfFile& file) {
    if (file.plain_reads < kSingleReads || file.key_only != 0 || file.block == nullptr ||
        file.view().openmode() != ks::mf::kOpenModeInput) {
        return false;
    }
    const std::size_t longest = ks::mf::AheadEntrySize(file.view().maxreclength());
    file.ahead_room = std::max(
        file.ahead_room == 0 ? kFirstAhead : std::min(file.ahead_room * 2, kMostAhead), longest);
    try {
        if (file.ahead.size() < file.ahead_room) {
            file.ahead.resize(file.ahead_room);
        }
    } catch (const std::bad_alloc&) {
        file.plain_reads = 0;
        return false;
    }
    file.ahead_at = 0;
    file.ahead_left = ks::mf::ReadAhead(file.fcd(), file.ahead.data(), file.ahead_room);
    if (file.ahead_left <= 0) {
        file.ahead_left = 0;
        file.plain_reads = 0;
        return false;
    }
    return true;
}

// A read of the next record without a lock answered from the records read
// ahead: its status, and for a record read its length, in the description,
// its bytes where CopyRead takes them. False where the handler reads.
bool TakeAhead(MfFile& file) {
    if (file.ahead_left == 0 && !ReadAhead(file)) {
        return false;
    }
    --file.ahead_left;
    ks::mf::AheadEntry entry;
    if (!ks::mf::TakeAheadEntry(file.ahead.data() + file.ahead_at,
                                file.ahead.size() - file.ahead_at, entry)) {
        // Entries the bridge wrote always hold whole.
        file.ahead_left = 0;
        file.view().set_status(FileStatus::Of("30"));
        return true;
    }
    file.ahead_at += ks::mf::AheadEntrySize(entry.length);
    file.view().set_status({entry.status[0], entry.status[1]});
    if (entry.status[0] == '0') {
        file.view().set_currentreclen(entry.length);
        file.read_from = entry.record;
        file.read_length = entry.length;
    }
    return true;
}

// A read of the next record without a lock that a record read ahead
// answers, handed out as the steps below would hand it out (status, length,
// CopyRead's bytes) without them: no handler call, no lock to wait for.
// False, with nothing taken, where no such record is in hand.
bool HandOutAhead(DBCHANDLE queue, MfFile& file, std::uint32_t* length, void* record) {
    if (file.ahead_left == 0 && !ReadAhead(file)) {
        return false;
    }
    ks::mf::AheadEntry entry;
    if (file.key_only != 0 ||
        !ks::mf::TakeAheadEntry(file.ahead.data() + file.ahead_at,
                                file.ahead.size() - file.ahead_at, entry) ||
        entry.status[0] != '0' || entry.length > file.block->record.size()) {
        return false;
    }
    --file.ahead_left;
    file.ahead_at += ks::mf::AheadEntrySize(entry.length);
    file.view().set_status({entry.status[0], entry.status[1]});
    file.view().set_currentreclen(entry.length);
    file.read_from = entry.record;
    file.read_length = entry.length;
    if (record != nullptr) {
        std::memcpy(record, entry.record, entry.length);
    }
    if (ks::dbc::MsgCode(queue) != DBC_STILL_EXECUTING) {
        file.remaining_time = file.timeout;
        *length = entry.length;
    }
    return true;
}

void ReadNext(DBCHANDLE queue, MfFile& file, int lock, std::uint32_t* length, void* record) {
    std::uint16_t code =
        file.view().openmode() == ks::mf::kOpenModeInput ? op::kReadNextNoLock : op::kReadNext;
    if (lock == 1) {
        code = file.autocommit == 0 ? op::kReadNextKeptLock : op::kReadNextWithLock;
    } else if (lock == 2) {
        code = op::kReadNextKeptLock;
    }
    {
        RecordExchange exchange(file, record, 0, true);
        file.read_from = nullptr;
        if (code != op::kReadNextNoLock || !TakeAhead(file)) {
            Call(file, code);
            file.plain_reads += code == op::kReadNextNoLock && Succeeded(file) ? 1 : 0;
        }
        RetryWhileLocked(queue, file, code);
    }
    if (ks::dbc::MsgCode(queue) == DBC_STILL_EXECUTING) {
        return;
    }
    FinishReadNext(queue, file, length);
}

// Reading first from a sequential file opens it again. A file opened for
// output or extend is not: opening it again for output would empty it.
bool Rewind(DBCHANDLE queue, MfFile& file) {
    if (file.opcode != op::kOpenInput && file.opcode != op::kOpenInputOutput) {
        RegisterError(queue, kReadError, file);
        return false;
    }
    Call(file, op::kClose);
    if (!StatusIs(file, "00")) {
        RegisterError(queue, kReadError, file);
        return false;
    }
    file.view().set_openmode(ks::mf::kOpenModeClosed);
    Call(file, file.opcode);
    if (!StatusIs(file, "00") && !StatusIs(file, "05")) {
        RegisterError(queue, kReadError, file);
        return false;
    }
    return true;
}

// In the handler's record area, fills the components of key `key` (from 1)
// past their first `kept` bytes with `fill`; answers the key's whole length,
// 0 when the file has no such key.
std::uint32_t FillKey(MfFile& file, std::uint32_t key, std::uint32_t kept, KSBYTE_T fill) {
    const std::vector<ks::mf::KeyDefinition>& keys = file.KeyDefinitions();
    if (key == 0 || key > keys.size() || file.block == nullptr) {
        return 0;
    }
    std::vector<KSBYTE_T>& record = file.block->record;
    std::uint32_t whole = 0;
    for (const ks::mf::KeyComponent& component : keys[key - 1].components) {
        whole += component.length;
        const std::uint32_t own = std::min(kept, component.length);
        kept -= own;
        if (component.offset + component.length <= record.size()) {
            std::fill(record.begin() + component.offset + own,
                      record.begin() + component.offset + component.length, fill);
        }
    }
    return whole;
}

// GnuCOBOL's handler starts on the whole key whatever length it is given.
// So a range start on a key's first `length` bytes fills the rest of the key
// in the handler's record area, and starts on the whole key: high bytes pass
// over (>) or take in (<=) every key that begins with those bytes, low bytes
// take them in (>=) or pass them over (<). An equal start, or one on the
// whole key (length 0), compares the whole key. Answers the length to start
// on.
std::uint32_t FillKeyTail(MfFile& file, std::uint32_t key, std::uint32_t length, int relation) {
    if (relation == FH_EQUAL || length == 0) {
        const std::uint32_t whole = FillKey(file, key, ~std::uint32_t{0}, 0);
        return length == 0 ? whole : length;
    }
    const KSBYTE_T fill = relation == FH_GREATER || relation == FH_LESS_OR_EQUAL ? 0xFF : 0x00;
    const std::uint32_t whole = FillKey(file, key, length, fill);
    return length < whole ? whole : length;
}

DBCRETURN RecordOperation(DBCHANDLE queue, DBCHANDLE handle, std::uint16_t code,
                          const std::uint32_t* length, void* record, const KSTCHAR_T* text,
                          bool with_timeout) {
    MfFile* file = FileOf(queue, handle);
    if (file == nullptr) {
        return DBCGetMsgCodeS(queue);
    }
    if (length != nullptr) {
        file->view().set_currentreclen(*length);
    }
    RecordExchange exchange(*file, record, length == nullptr ? 0 : *length, false);
    if (with_timeout) {
        OperateWithTimeout(queue, *file, code);
        if (DBCGetMsgCodeS(queue) == DBC_STILL_EXECUTING) {
            return DBCGetMsgCodeS(queue);
        }
    } else {
        Call(*file, code);
    }
    if (!Succeeded(*file)) {
        RegisterError(queue, text, *file);
    }
    return DBCGetMsgCodeS(queue);
}

// The relation codes of the layer (equal, less, less or equal, greater,
// greater or equal) as start codes.
constexpr std::uint16_t kStartCodes[] = {op::kStartEqual, op::kStartLess, op::kStartLessOrEqual,
                                         op::kStartGreater, op::kStartGreaterOrEqual};

}  // namespace

void CallWhileBusy(MfFile& file, std::uint16_t code) {
    for (int attempt = 1;; ++attempt) {
        Call(file, code);
        if (attempt == kOpenAttempts || !(IsNine(file, kBusy) || IsNine(file, ks::mf::kNoMemory))) {
            return;
        }
        ks_sleep(1);
    }
}

namespace {

// The open of `file`, waiting while another handle holds it for writing as
// for a locked record; false when it still does.
bool OpenWaiting(DBCHANDLE queue, MfFile& file) {
    CallWhileBusy(file, file.opcode);
    RetryWhileLocked(queue, file, file.opcode);
    return DBCGetMsgCodeS(queue) != DBC_STILL_EXECUTING && !IsNine(file, kLockConflict);
}

}  // namespace

DBCRETURN MFInitializeS(DBCHANDLE hMsgQueue) {
    ks_mfinit();
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN MFTerminateS(DBCHANDLE hMsgQueue) {
    ks_mfterm();
    return DBCGetMsgCodeS(hMsgQueue);
}

std::int32_t MFGetRecordCountS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName,
                               const KSTCHAR_T* Attributes) {
    auto file = PrepareFile(hMsgQueue, FileName, Attributes);
    if (!file) {
        return 0;
    }
    SetMode(hMsgQueue, *file, "Mode=Input;Access=Sequential;Lock=Manual");
    if (DBCGetMsgCodeS(hMsgQueue) == DBC_ERROR) {
        return 0;
    }
    if (!file->Settle()) {
        DBCRegisterMsgS(hMsgQueue, "HY000", -1, DBC_ERROR, "Not enough memory");
        return 0;
    }
    const std::int32_t count = ks_mfgetrecords(file->fcd());
    // A count that a damaged file cut short is no count.
    if (IsDamaged(*file)) {
        RegisterError(hMsgQueue, kReadError, *file);
        return 0;
    }
    return count;
}

DBCHANDLE MFOpenFileS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName, const KSTCHAR_T* Mode,
                      const KSTCHAR_T* Attributes) {
    auto file = PrepareFile(hMsgQueue, FileName, Attributes);
    if (!file) {
        return nullptr;
    }
    SetMode(hMsgQueue, *file, Mode);
    if (DBCGetMsgCodeS(hMsgQueue) == DBC_ERROR) {
        return nullptr;
    }
    if (Keyed(*file) && file->keys().empty()) {
        file->view().set_status(FileStatus::Nine(kKeysMissing));
    } else {
        // A file with keys its description lacks opens again with the
        // file's keys.
        if (!OpenWaiting(hMsgQueue, *file) ||
            (IsNine(*file, kKeysLacking) &&
             (!TakeFileKeys(hMsgQueue, *file) || !OpenWaiting(hMsgQueue, *file)))) {
            return nullptr;
        }
    }
    if (StatusIs(*file, "00") || StatusIs(*file, "05")) {
        return file.release();
    }
    RegisterError(hMsgQueue, StatusIs(*file, "35") ? "File does not exist " : kOpeningError, *file);
    return nullptr;
}

DBCRETURN MFCloseFileS(DBCHANDLE hMsgQueue, DBCHANDLE hFile) {
    std::unique_ptr<MfFile> file(static_cast<MfFile*>(hFile));
    if (file && file->view().openmode() != ks::mf::kOpenModeClosed) {
        Call(*file, op::kClose);
        if (!StatusIs(*file, "00")) {
            RegisterError(hMsgQueue, "Error closing file ", *file);
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN MFCreateFileS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName,
                        const KSTCHAR_T* Attributes) {
    auto file = PrepareFile(hMsgQueue, FileName, Attributes);
    if (!file) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // GnuCOBOL's handler keeps each value of a file's first key once, whatever
    // the key says: a file made so would refuse the second equal value of a
    // key its table declares to allow them.
    const std::vector<ks::mf::KeyDefinition>& keys = file->KeyDefinitions();
    if (!keys.empty() && !keys.front().unique) {
        DBCRegisterMsgS(hMsgQueue, "HY000", -1, DBC_ERROR, "Error creating file ",
                        file->filename.c_str(), ks::files::kFirstKeyWithDuplicates);
        return DBCGetMsgCodeS(hMsgQueue);
    }
    file->view().set_openmode(ks::mf::kOpenModeClosed);
    file->view().set_otherflags(ks::mf::kOtherOptional);
    file->view().set_statustype(0x80);
    Call(*file, op::kOpenInputOutput);
    // A file with more keys than these is there all the same.
    if (StatusIs(*file, "00") || IsNine(*file, kKeysLacking)) {
        DBCRegisterMsgS(hMsgQueue, "HY000", -1, DBC_ERROR, "File already exists ",
                        file->filename.c_str());
    } else if (!StatusIs(*file, "05")) {
        RegisterError(hMsgQueue, "Error creating file ", *file);
    }
    return MFCloseFileS(hMsgQueue, file.release());
}

DBCRETURN MFDeleteFileS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName,
                        const KSTCHAR_T* Attributes) {
    auto file = PrepareFile(hMsgQueue, FileName, Attributes);
    if (file) {
        file->view().set_openmode(ks::mf::kOpenModeClosed);
        file->view().set_statustype(0x80);
        Call(*file, op::kDeleteFile);
        if (!StatusIs(*file, "00")) {
            RegisterError(hMsgQueue, "Unable to delete file ", *file);
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN MFReadFirstS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, int Key, int Lock,
                       std::uint32_t* Length, void* Record) {
    MfFile* file = FileOf(hMsgQueue, hFile);
    if (file == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    const KSBYTE_T organization = file->view().organization();
    if (organization == ks::mf::kOrganizationIndexed || organization == kOrganizationRelative) {
        if (Keyed(*file)) {
            file->view().set_keyid(static_cast<std::uint16_t>(Key > 0 ? Key - 1 : 0));
            file->view().set_keylength(0);
        } else {
            // From the first record number, not from the last one used.
            file->view().set_relativekey(1);
        }
        {
            RecordExchange exchange(*file, Record, RecordSize(*file), false);
            // From the lowest key, whatever the caller's record holds.
            if (Keyed(*file)) {
                FillKey(*file, static_cast<std::uint32_t>(Key > 0 ? Key : 1), 0, 0x00);
            }
            Call(*file, op::kStartGreaterOrEqual);
        }
        if (StatusIs(*file, "10") || StatusIs(*file, "23")) {
            EndOfData(hMsgQueue);
            return DBCGetMsgCodeS(hMsgQueue);
        }
        if (!StatusIs(*file, "00")) {
            RegisterError(hMsgQueue, kReadError, *file);
        }
    } else if (!Rewind(hMsgQueue, *file)) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    ReadNext(hMsgQueue, *file, Lock, Length, Record);
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN MFReadNextS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, int Lock, std::uint32_t* Length,
                      void* Record) {
    if (MfFile* file = FileOf(hMsgQueue, hFile)) {
        // Most reads on through a file open for input are handed out of
        // the records read ahead, without the steps of a handler call.
        if (Lock != 0 || file->view().openmode() != ks::mf::kOpenModeInput ||
            !HandOutAhead(hMsgQueue, *file, Length, Record)) {
            ReadNext(hMsgQueue, *file, Lock, Length, Record);
        }
    }
    return ks::dbc::MsgCode(hMsgQueue);
}

DBCRETURN MFStartS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Key, std::uint32_t KeyLength,
                   int Relation, void* Record) {
    MfFile* file = FileOf(hMsgQueue, hFile);
    if (file == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    if (Relation < 0 || Relation >= static_cast<int>(std::size(kStartCodes))) {
        EndOfData(hMsgQueue);
        return DBCGetMsgCodeS(hMsgQueue);
    }
    {
        RecordExchange exchange(*file, Record, RecordSize(*file), false);
        if (Keyed(*file)) {
            file->view().set_keyid(static_cast<std::uint16_t>(Key - 1));
            file->view().set_keylength(
                static_cast<std::uint16_t>(FillKeyTail(*file, Key, KeyLength, Relation)));
        }
        Call(*file, kStartCodes[Relation]);
    }
    if (StatusIs(*file, "10") || StatusIs(*file, "23")) {
        EndOfData(hMsgQueue);
    } else if (!StatusIs(*file, "00")) {
        RegisterError(hMsgQueue, kReadError, *file);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN MFReadRandomS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Key, int Lock,
                        std::uint32_t* Length, void* Record) {
    MfFile* file = FileOf(hMsgQueue, hFile);
    if (file == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    if (Keyed(*file)) {
        file->view().set_keyid(static_cast<std::uint16_t>(Key - 1));
    }
    const std::uint16_t code = Lock == 1   ? op::kReadKeyWithLock
                               : Lock == 2 ? op::kReadKeyKeptLock
                                           : op::kReadKey;
    {
        RecordExchange exchange(*file, Record, RecordSize(*file), true);
        OperateWithTimeout(hMsgQueue, *file, code);
    }
    return FinishReadByKey(hMsgQueue, *file, Length);
}

namespace {

// A write or rewrite of a record that fits the file's records.
DBCRETURN Store(DBCHANDLE queue, DBCHANDLE handle, std::uint16_t code, std::uint32_t length,
                void* record) {
    MfFile* file = FileOf(queue, handle);
    if (file == nullptr ||
        !ks::files::RecordFits(queue, length, static_cast<std::uint32_t>(RecordSize(*file)),
                               file->filename.c_str())) {
        return DBCGetMsgCodeS(queue);
    }
    return RecordOperation(queue, handle, code, &length, record, "Error writing a record to file ",
                           false);
}

}  // namespace

DBCRETURN MFWriteS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t, std::uint32_t Length,
                   void* Record) {
    return Store(hMsgQueue, hFile, op::kWrite, Length, Record);
}

DBCRETURN MFRewriteCurrentS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Length,
                            void* Record) {
    return Store(hMsgQueue, hFile, op::kRewrite, Length, Record);
}

DBCRETURN MFDeleteCurrentS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Length,
                           void* Record) {
    return RecordOperation(hMsgQueue, hFile, op::kDelete, &Length, Record,
                           "Error deleting a record from file ", true);
}

bool MFReadKeysOnly(DBCHANDLE hFile, int Key) {
    auto* file = static_cast<MfFile*>(hFile);
    if (file == nullptr || file->block == nullptr || !Keyed(*file)) {
        return false;
    }
    // The place a held pass left is found again in the reads' old form.
    if (file->held.made) {
        DropHeldPass(*file, op::kReadNextNoLock);
    }
    const auto key = static_cast<std::uint32_t>(Key);
    file->key_only = key <= file->KeyDefinitions().size() ? key : 0;
    // The bridge numbers the keys from 0, the record key; reads by the
    // record key read the record whatever they keep of it.
    return ks::mf::ReadKeysOnly(file->fcd(), file->key_only > 1 ? static_cast<int>(key) - 1 : 0) &&
           file->key_only > 1;
}

namespace {

// Whether the bytes of `spans` are exactly those of `components`: each span
// lies inside one component, and each byte of a component inside a span.
bool SpansAreKey(const RecordSpan* spans, std::size_t count,
                 const std::vector<ks::mf::KeyComponent>& components) {
    const auto inside = [](const RecordSpan& span, const ks::mf::KeyComponent& component) {
        return span.offset >= component.offset &&
               span.offset - component.offset <= component.length &&
               span.length <= component.length - (span.offset - component.offset);
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (std::none_of(components.begin(), components.end(),
                         [&](const ks::mf::KeyComponent& c) { return inside(spans[i], c); })) {
            return false;
        }
    }
    for (const ks::mf::KeyComponent& component : components) {
        // From the component's first byte, on to the end of a span that
        // holds the byte reached, until none does.
        std::uint32_t reached = component.offset;
        const std::uint32_t end = component.offset + component.length;
        while (reached < end) {
            const RecordSpan* holding =
                std::find_if(spans, spans + count, [&](const RecordSpan& span) {
                    return span.offset <= reached && reached - span.offset < span.length;
                });
            if (holding == spans + count) {
                return false;
            }
            reached = holding->offset + holding->length;
        }
    }
    return true;
}

// SpansAreKey for the file's key-only reads, checked once for the spans
// each scan passes by.
bool SpansOfKey(MfFile& file, const RecordSpan* spans, std::size_t count,
                const std::vector<ks::mf::KeyComponent>& components) {
    if (file.passing_key == file.key_only &&
        SameSpanList(spans, count, file.passing_spans.data(), file.passing_spans.size())) {
        return true;
    }
    file.passing_key = 0;
    if (!SpansAreKey(spans, count, components)) {
        return false;
    }
    file.passing_spans.assign(spans, spans + count);
    file.passing_key = file.key_only;
    return true;
}

}  // namespace

namespace {

// The key a passing read compares on `file` read key-only, whose spans
// `spans` must be exactly its bytes; null where they are not.
const std::vector<ks::mf::KeyComponent>* PassedKey(MfFile& file, const RecordSpan* spans,
                                                   std::size_t count) {
    if (file.block == nullptr || file.key_only < 2 || !Keyed(file) ||
        file.view().openmode() != ks::mf::kOpenModeInput || spans == nullptr || count == 0) {
        return nullptr;
    }
    const std::vector<ks::mf::KeyComponent>& components =
        file.KeyDefinitions()[file.key_only - 1].components;
    return SpansOfKey(file, spans, count, components) ? &components : nullptr;
}

// The value of key `components` in `record` (`length` bytes): the record's
// own bytes where the key has one component, else its components joined in
// the file's room for them. Null where a component lies past `length`.
const KSBYTE_T* PassedValue(MfFile& file, const std::vector<ks::mf::KeyComponent>& components,
                            const KSBYTE_T* record, std::size_t length, std::size_t& value_length) {
    for (const ks::mf::KeyComponent& component : components) {
        if (component.offset + component.length > length) {
            return nullptr;
        }
    }
    if (components.size() == 1) {
        value_length = components.front().length;
        return record + components.front().offset;
    }
    std::vector<KSBYTE_T>& joined = file.passing_value;
    joined.clear();
    for (const ks::mf::KeyComponent& component : components) {
        joined.insert(joined.end(), record + component.offset,
                      record + component.offset + component.length);
    }
    value_length = joined.size();
    return joined.data();
}

// The pass held for a passing read of `value`, handed out as the bridge
// gave it: true then, with its outcome in the description (or, where a
// held pass of another value could not find its place again, that
// failure). False where none is held, or one was dropped and the file
// placed again for the read to be made.
bool HandOutHeldPass(MfFile& file, const KSBYTE_T* value, std::size_t length, std::uint64_t& passed,
                     bool& run_ended) {
    if (!file.held.made) {
        return false;
    }
    if (length != file.held.value.size() ||
        std::memcmp(value, file.held.value.data(), length) != 0) {
        return !DropHeldPass(file, op::kReadNextNoLock);
    }
    file.held.made = false;
    file.view().set_status(file.held.status);
    file.view().set_currentreclen(file.held.length);
    passed += file.held.passed;
    run_ended = file.held.run_ended;
    return true;
}

}  // namespace

bool MFReadNextPassing(DBCHANDLE hMsgQueue, DBCHANDLE hFile, const RecordSpan* Spans,
                       std::size_t Count, const void* Current, std::uint32_t CurrentLength,
                       std::uint64_t& Passed, std::uint32_t* Length, void* Record, void* Previous,
                       bool& RunEnded) {
    RunEnded = false;
    auto* file = static_cast<MfFile*>(hFile);
    if (file == nullptr || Current == nullptr || Length == nullptr ||
        CurrentLength != RecordSize(*file)) {
        return false;
    }
    // Reads give the key's components alone: records whose spans hold the
    // current bytes are those whose key is the current one.
    const std::vector<ks::mf::KeyComponent>* components = PassedKey(*file, Spans, Count);
    const auto* current = static_cast<const KSBYTE_T*>(Current);
    std::size_t value_length = 0;
    const KSBYTE_T* value = components != nullptr ? PassedValue(*file, *components, current,
                                                                CurrentLength, value_length)
                                                  : nullptr;
    if (value == nullptr) {
        return false;
    }
    const std::uint64_t before = Passed;
    // Records read ahead stand before the bridge's place.
    if (!HandOutHeldPass(*file, value, value_length, Passed, RunEnded) &&
        (file->ahead_left > 0 ||
         !ks::mf::ReadNextPassing(file->fcd(), value, value_length, Passed, RunEnded))) {
        return false;
    }
    file->read_from = nullptr;
    if (Succeeded(*file)) {
        CopyRead(*file, static_cast<KSBYTE_T*>(Record));
    }
    // The last record passed, as its read gave it: the current key's
    // components.
    if (Passed != before && Previous != nullptr && Previous != Current) {
        for (const ks::mf::KeyComponent& component : *components) {
            std::memcpy(static_cast<KSBYTE_T*>(Previous) + component.offset,
                        current + component.offset, component.length);
        }
    }
    FinishReadNext(hMsgQueue, *file, Length);
    return true;
}

bool MFReadByKeyPassing(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Key,
                        std::uint32_t* Length, void* Record, const RecordSpan* Spans,
                        std::size_t Count) {
    auto* file = static_cast<MfFile*>(hFile);
    const std::vector<ks::mf::KeyComponent>* components =
        file != nullptr && Key == file->key_only ? PassedKey(*file, Spans, Count) : nullptr;
    std::size_t value_length = 0;
    const KSBYTE_T* value = components != nullptr && Record != nullptr && Length != nullptr
                                ? PassedValue(*file, *components, static_cast<KSBYTE_T*>(Record),
                                              RecordSize(*file), value_length)
                                : nullptr;
    if (value == nullptr || (file->held.made && !DropHeldPass(*file, op::kReadKey)) ||
        !BeforeCall(*file, op::kReadKey)) {
        return false;
    }
    HeldPass& held = file->held;
    held.value.assign(value, value + value_length);
    held.first.resize(ks::mf::AheadEntrySize(static_cast<std::uint32_t>(RecordSize(*file))));
    held.passed = 0;
    file->view().set_keyid(static_cast<std::uint16_t>(Key - 1));
    {
        RecordExchange exchange(*file, Record, RecordSize(*file), true);
        const ks::mf::KeyedPass made =
            ks::mf::ReadByKeyPassing(file->fcd(), held.value.data(), value_length, held.passed,
                                     held.first.data(), held.first.size());
        if (made == ks::mf::KeyedPass::kNotMade) {
            return false;
        }
        ks::mf::AheadEntry first;
        if (made == ks::mf::KeyedPass::kReadAlone) {
            RetryWhileLocked(hMsgQueue, *file, op::kReadKey);
        } else if (ks::mf::TakeAheadEntry(held.first.data(), held.first.size(), first)) {
            // The pass's outcome is held; the keyed read's is handed out.
            held.made = true;
            held.run_ended = made == ks::mf::KeyedPass::kRunEnded;
            held.status = StatusOf(*file);
            held.length = file->view().currentreclen();
            file->view().set_status({first.status[0], first.status[1]});
            file->view().set_currentreclen(first.length);
            file->read_from = first.record;
            file->read_length = first.length;
        } else {
            file->view().set_status(FileStatus::Of("30"));  // the bridge wrote it whole
        }
    }
    file->read_from = nullptr;
    FinishReadByKey(hMsgQueue, *file, Length);
    return true;
}

bool MFTakeEndedPass(DBCHANDLE hFile, const RecordSpan* Spans, std::size_t Count,
                     std::uint64_t& Passed) {
    auto* file = static_cast<MfFile*>(hFile);
    // The spans the pass was made for, which SpansOfKey kept.
    if (file == nullptr || !file->held.made || !file->held.run_ended || Spans == nullptr ||
        file->passing_key != file->key_only ||
        !SameSpanList(Spans, Count, file->passing_spans.data(), file->passing_spans.size())) {
        return false;
    }
    file->held.made = false;
    file->view().set_status(file->held.status);
    file->view().set_currentreclen(file->held.length);
    Passed += file->held.passed;
    return true;
}

DBCRETURN MFReleaseS(DBCHANDLE hMsgQueue, DBCHANDLE hFile) {
    return RecordOperation(hMsgQueue, hFile, op::kUnlock, nullptr, nullptr,
                           "Error releasing a record from file ", false);
}

std::int32_t MFGetRelativeKeyS(DBCHANDLE hMsgQueue, DBCHANDLE hFile) {
    MfFile* file = FileOf(hMsgQueue, hFile);
    return file == nullptr ? 0 : static_cast<std::int32_t>(file->view().relativekey());
}

DBCRETURN MFSetRelativeKeyS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::int32_t RecordNumber) {
    if (MfFile* file = FileOf(hMsgQueue, hFile)) {
        file->view().set_relativekey(static_cast<std::uint32_t>(RecordNumber));
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

}  // namespace ks::files::mf

namespace ks::files {

constexpr BackEnd kMicroFocusBackEnd = {
    mf::MFInitializeS,     mf::MFTerminateS,     mf::MFGetRecordCountS, mf::MFOpenFileS,
    mf::MFCloseFileS,      mf::MFCreateFileS,    mf::MFDeleteFileS,     mf::MFReadFirstS,
    mf::MFReadNextS,       mf::MFStartS,         mf::MFReadRandomS,     mf::MFWriteS,
    mf::MFRewriteCurrentS, mf::MFDeleteCurrentS, mf::MFReleaseS,        mf::MFGetFileInfoS,
    mf::MFGetRelativeKeyS, mf::MFSetRelativeKeyS};

}  // namespace ks::files
