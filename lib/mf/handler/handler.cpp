// The process record of the handler layer: the binding, the transport
// environment of remote files, the slot table of open files and the count
// of uses. A file whose path lies on a server with a "Connect" value goes to
// that server's "MicroFocus" service (lib/mf/handler/handler_remote.h); every other
// file to the bound handler.

#include "lib/mf/handler/handler.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "lib/comm/comm.h"
#include "lib/conffile/confsections.h"
#include "lib/dbc/config/debuglog.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/mf/fcd.h"
#include "lib/mf/filecheck/filecheck.h"
#include "lib/mf/handler/handler_binding.h"
#include "lib/mf/handler/handler_internal.h"
#include "lib/mf/handler/handler_remote.h"
#include "lib/mf/opcodes.h"

namespace ks::mf {
namespace {

constexpr int kHandleSlotBytes = 4;
constexpr const char* kEnvironmentAttributes = "ConnectionPooling=No";

struct LocalFile {
    MFDATAPTR handle{};
    // The path of an indexed file this process opened for writing; its
    // close writes out every page it changed (filecheck.h).
    std::string written;
};

// A file of the slot table: local (the handler's handle) or on a server.
struct FileData {
    std::unique_ptr<RemoteFile> remote;  // null for a local file
    LocalFile local;
};

// The transport environment of remote files: every file a connection of
// its own.
class TransportEnvironment {
  public:
    TransportEnvironment() {
        DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
        env_ = COMMAllocEnvS(queue, kEnvironmentAttributes, DBC_NTS);
        DBCDestroyMsgQueueS(queue);
    }
    ~TransportEnvironment() {
        DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
        COMMFreeEnvS(queue, env_);
        DBCDestroyMsgQueueS(queue);
    }
    TransportEnvironment(const TransportEnvironment&) = delete;
    TransportEnvironment& operator=(const TransportEnvironment&) = delete;
    DBCHANDLE get() const { return env_; }

  private:
    DBCHANDLE env_ = nullptr;
};

struct Process {
    TransportEnvironment henv;  // outlives the files' connections
    HandlerBinding binding;
    std::map<int, std::unique_ptr<FileData>> slots;
    // The file of the slot found last: the calls on one file that follow
    // each other find it without a search of `slots`.
    int last_slot = 0;
    FileData* last_file = nullptr;
    int count = 0;
};

// Guards the process record and its slot table (not the handler calls).
std::mutex state_mutex;
std::unique_ptr<Process> process;

Process* GetProcessData() {
    std::lock_guard lock(state_mutex);
    if (!process) {
        process.reset(new (std::nothrow) Process);
        if (!process) {
            return nullptr;
        }
        if (process->henv.get() == nullptr || !process->binding.has_mutex()) {
            process.reset();
            return nullptr;
        }
    }
    process->binding.LoadInterface();
    return process.get();
}

}  // namespace

namespace {

// Why the last open or file query of this thread refused its file as
// damaged. A plain buffer: a thread's variable with a destructor makes every
// thread's end run it, which stalled threads ending at once under Wine.
constexpr std::size_t kDamageRoom = 8192;
thread_local char damage_found[kDamageRoom];

void NoteDamageFound(std::string_view why) {
    constexpr std::string_view kMore = " ...";
    if (why.size() >= kDamageRoom) {
        why = why.substr(0, kDamageRoom - 1 - kMore.size());
        std::memcpy(damage_found + why.size(), kMore.data(), kMore.size());
        damage_found[why.size() + kMore.size()] = '\0';
    } else {
        damage_found[why.size()] = '\0';
    }
    std::memcpy(damage_found, why.data(), why.size());
}

}  // namespace

std::string TakeDamageFound() {
    std::string why(damage_found);
    damage_found[0] = '\0';
    return why;
}

std::string HandlerProblem() {
    std::lock_guard lock(state_mutex);
    return process && !process->binding.bound() ? process->binding.problem() : std::string();
}

namespace {

void SetStatus(MFFCD3* fcd, KSBYTE_T number) {
    Fcd(fcd).set_status(FileStatus::Nine(number));
}

bool Succeeded(const MFFCD3* fcd) {
    return fcd->status[0] == '0';
}

int GetFileHandle(const MFFCD3* fcd) {
    return MfGetBinaryValue(fcd->handle.bytes, kHandleSlotBytes);
}

void PutFileHandle(MFFCD3* fcd, int slot) {
    fcd->handle = {};
    MfSetBinaryValue(slot, fcd->handle.bytes, kHandleSlotBytes);
}

// The lowest free slot number from 1, holding a new file record (remote
// when asked); 0 when there is no memory for it.
int AllocFileData(Process& data, bool remote) {
    auto file = std::unique_ptr<FileData>(new (std::nothrow) FileData);
    if (!file) {
        return 0;
    }
    if (remote) {
        file->remote.reset(new (std::nothrow) RemoteFile);
        if (!file->remote) {
            return 0;
        }
    }
    std::lock_guard lock(state_mutex);
    int slot = 1;
    for (const auto& entry : data.slots) {
        if (entry.first != slot) {
            break;
        }
        ++slot;
    }
    try {
        data.slots.emplace(slot, std::move(file));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return slot;
}

// Empties the slot; a remote file's connection and queue go with it.
void FreeFileHandle(Process& data, int slot) {
    std::unique_ptr<FileData> file;
    std::lock_guard lock(state_mutex);
    if (const auto found = data.slots.find(slot); found != data.slots.end()) {
        file = std::move(found->second);
        data.slots.erase(found);
    }
    if (slot == data.last_slot) {
        data.last_file = nullptr;
    }
}

// The file of `slot`; the caller holds the lock.
FileData* SlotFile(Process& data, int slot) {
    if (data.last_file != nullptr && slot == data.last_slot) {
        return data.last_file;
    }
    const auto found = data.slots.find(slot);
    if (found == data.slots.end()) {
        return nullptr;
    }
    data.last_slot = slot;
    data.last_file = found->second.get();
    return data.last_file;
}

FileData* FindFileData(Process& data, int slot) {
    std::lock_guard lock(state_mutex);
    return SlotFile(data, slot);
}

// The file of `slot` and the process record holding it, under one hold of
// the lock; null where no file has the slot (or there is no process record
// yet, so no file at all).
FileData* FindOpenFile(int slot, Process*& data) {
    std::lock_guard lock(state_mutex);
    data = process.get();
    return data == nullptr ? nullptr : SlotFile(*data, slot);
}

// Runs `call` with the handler's own handle of `file` in the description.
template <typename Call>
auto WithLocalHandle(LocalFile* file, MFFCD3* fcd, Call call) {
    const MFDATAPTR kept = fcd->handle;
    if (file != nullptr) {
        fcd->handle = file->handle;
    }
    const auto result = call();
    if (file != nullptr) {
        file->handle = fcd->handle;
        fcd->handle = kept;
    }
    return result;
}

// One handler call; with a file, the handler sees its own handle.
void MfLocal(Process& data, LocalFile* file, KSBYTE_T* opcode, MFFCD3* fcd) {
    WithLocalHandle(file, fcd, [&] {
        data.binding.Call(opcode, fcd);
        return true;
    });
}

// Connects `remote` to the server of `name` and makes `request`, which
// answers false when the exchange failed; a failure's status is set.
template <typename Request>
void ConnectAndRequest(Process& data, RemoteFile& remote, MFFCD3* fcd, const char* name,
                       Request request) {
    if (const KSBYTE_T failure = remote.Connect(data.henv.get(), name); failure != 0) {
        SetStatus(fcd, failure);
    } else if (!request(remote)) {
        SetStatus(fcd, kNoConnection);
    }
}

// A remote file for one request: a slot and a connection of its own, both
// gone afterwards.
template <typename Request>
void WithTemporaryRemote(Process& data, MFFCD3* fcd, const char* name, Request request) {
    const int slot = AllocFileData(data, true);
    if (slot == 0) {
        SetStatus(fcd, kNoMemory);
        return;
    }
    ConnectAndRequest(data, *FindFileData(data, slot)->remote, fcd, name, request);
    FreeFileHandle(data, slot);
}

FileForm FormOf(Fcd view) {
    if (view.organization() == kOrganizationIndexed) {
        return FileForm::kIndexed;
    }
    const bool fixed = view.recordingmode() == 0 && view.minreclength() == view.maxreclength();
    return view.organization() == kOrganizationSequential && fixed ? FileForm::kFixedRecords
                                                                   : FileForm::kOther;
}

bool IsOpenOutput(std::uint16_t code) {
    return code == op::kOpenOutput || code == op::kOpenOutputNoRewind;
}

bool IsOpenForWriting(std::uint16_t code) {
    return IsOpenOutput(code) || code == op::kOpenInputOutput || code == op::kOpenExtend;
}

// The path of the local file `name` the checks read, without quotes; empty
// for a relative name, which the handler may find elsewhere.
std::string CheckedPath(std::string_view name) {
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        name = name.substr(1, name.size() - 2);
    }
    std::string path(name);
    return std::filesystem::path(path).is_absolute() ? path : std::string();
}

// The handlers read a local file cut short as one with fewer records and say
// nothing, and go round for ever or stop short at a page of zeros; a file
// that is plainly damaged (`form` says how it is read) is refused before
// they open or query it, with the reason in the debug log and for the
// message (TakeDamageFound). Opening for output makes the file anew, and a
// relative name may be found elsewhere by the handler: both are left alone.
bool RefusedAsDamaged(std::uint16_t code, MFFCD3* fcd, const std::string& path, FileForm form) {
    if (IsOpenOutput(code) || path.empty()) {
        return false;
    }
    std::string why = FileDamage(path, form, Fcd(fcd).maxreclength());
    if (why.empty()) {
        return false;
    }
    DBCDebugLogS("MicroFocus", ("Damaged file refused: " + why).c_str());
    NoteDamageFound(why);
    SetStatus(fcd, kDamagedFile);
    return true;
}

void Open(Process& data, std::uint16_t code, KSBYTE_T* opcode, MFFCD3* fcd, FileName& name) {
    damage_found[0] = '\0';
    const int slot = AllocFileData(data, name.remote);
    if (slot == 0) {
        SetStatus(fcd, kNoMemory);
        return;
    }
    PutFileHandle(fcd, slot);
    FileData* file = FindFileData(data, slot);
    if (file->remote) {
        ConnectAndRequest(data, *file->remote, fcd, name.text.data(), [&](RemoteFile& remote) {
            return remote.Open(opcode, fcd, name.text.data());
        });
    } else {
        data.binding.Locate(name.text.data());
        std::string path = CheckedPath(name.text.data());
        if (!RefusedAsDamaged(code, fcd, path, FormOf(Fcd(fcd)))) {
            MfLocal(data, &file->local, opcode, fcd);
            if (Succeeded(fcd) && IsOpenForWriting(code) &&
                FormOf(Fcd(fcd)) == FileForm::kIndexed) {
                file->local.written = std::move(path);
            }
        }
    }
    if (!Succeeded(fcd)) {
        FreeFileHandle(data, slot);
    }
}

// Delete file and file query: the handler without a file record, or one
// request to the file's server.
void WithoutFile(Process& data, std::uint16_t code, KSBYTE_T* opcode, MFFCD3* fcd, FileName& name) {
    damage_found[0] = '\0';
    const bool query = code == op::kQueryFile;
    if (name.remote) {
        WithTemporaryRemote(data, fcd, name.text.data(), [&](RemoteFile& remote) {
            return query ? remote.Query(opcode, fcd, name.text.data())
                         : remote.DeleteFile(opcode, fcd, name.text.data());
        });
        return;
    }
    // The query reads an indexed file's trees through.
    if (query) {
        data.binding.Locate(name.text.data());
        if (RefusedAsDamaged(code, fcd, CheckedPath(name.text.data()), FileForm::kIndexed)) {
            return;
        }
    }
    MfLocal(data, nullptr, opcode, fcd);
}

bool IsOpen(std::uint16_t code) {
    return (code >= op::kOpenInput && code <= op::kOpenOutputNoRewind) ||
           code == op::kOpenInputReversed;
}

bool IsClose(std::uint16_t code) {
    return code == op::kClose || code == op::kCloseWithLock || code == op::kCloseNoRewind;
}

}  // namespace

bool TakeFileName(MFFCD3* fcd, FileName& name) {
    if (MfGetDataPointer(&fcd->filenameaddress) == nullptr) {
        SetStatus(fcd, kNoFileName);
        return false;
    }
    const std::string_view given = Fcd(fcd).filename();
    name.text.fill('\0');
    given.copy(name.text.data(), std::min(given.size(), name.text.size() - 1));
    name.remote = CONFIsLocalFileS(name.text.data(), DBC_NTS) == 0;
    return true;
}

std::int32_t RemoteRecordCount(MFFCD3* fcd, const FileName& name) {
    Process* data = GetProcessData();
    if (data == nullptr) {
        SetStatus(fcd, kNoMemory);
        return 0;
    }
    std::int32_t count = 0;
    WithTemporaryRemote(*data, fcd, name.text.data(), [&](RemoteFile& remote) {
        return remote.CountRecords(fcd, name.text.data(), count);
    });
    return Succeeded(fcd) ? count : 0;
}

}  // namespace ks::mf

using namespace ks::mf;

int ks_mfinit() {
    Process* data = GetProcessData();
    if (data == nullptr) {
        return 0;
    }
    std::lock_guard lock(state_mutex);
    ++data->count;
    return 1;
}

int ks_mfterm() {
    std::unique_ptr<Process> ended;
    std::lock_guard lock(state_mutex);
    if (!process) {
        return 0;
    }
    if (process->count > 0) {
        --process->count;
    }
    if (process->count == 0) {
        ended = std::move(process);
    }
    return 1;
}

void ks_mfextfh(const KSBYTE_T* Opcode, MFFCD3* Fcd) {
    std::array<KSBYTE_T, 2> opcode = {Opcode[0], Opcode[1]};
    const auto code = static_cast<std::uint16_t>(MfGetBinaryValue(opcode.data(), 2));
    if (IsOpen(code) || code == op::kDeleteFile || code == op::kQueryFile) {
        Process* data = GetProcessData();
        if (data == nullptr) {
            SetStatus(Fcd, kNoMemory);
            return;
        }
        FileName name;
        if (!TakeFileName(Fcd, name)) {
            return;
        }
        if (IsOpen(code)) {
            Open(*data, code, opcode.data(), Fcd, name);
        } else {
            WithoutFile(*data, code, opcode.data(), Fcd, name);
        }
        return;
    }
    // A file opened through a slot: its process record and binding were
    // made by the open.
    Process* data = nullptr;
    const int slot = GetFileHandle(Fcd);
    FileData* file = FindOpenFile(slot, data);
    if (file == nullptr) {
        SetStatus(Fcd, kNoSlot);
        return;
    }
    if (file->remote) {
        if (!file->remote->Operate(code, opcode.data(), Fcd)) {
            FreeFileHandle(*data, slot);
            SetStatus(Fcd, kNoConnection);
        } else if (IsClose(code)) {
            FreeFileHandle(*data, slot);
        }
        return;
    }
    MfLocal(*data, &file->local, opcode.data(), Fcd);
    if (IsClose(code)) {
        if (Succeeded(Fcd) && !file->local.written.empty()) {
            FileWrittenWhole(file->local.written);
        }
        FreeFileHandle(*data, slot);
    }
}

bool ks::mf::ReadKeysOnly(MFFCD3* Fcd, int Key) {
    Process* data = nullptr;
    FileData* file = Fcd != nullptr ? FindOpenFile(GetFileHandle(Fcd), data) : nullptr;
    if (file == nullptr || file->remote) {
        return false;
    }
    // The bridge knows the file by the address of its description alone.
    return data->binding.ReadKeysOnly(Fcd, Key);
}

bool ks::mf::ReadNextPassing(MFFCD3* Fcd, const KSBYTE_T* Value, std::size_t Length,
                             std::uint64_t& Passed, bool& RunEnded) {
    RunEnded = false;
    Process* data = nullptr;
    FileData* file = Fcd != nullptr ? FindOpenFile(GetFileHandle(Fcd), data) : nullptr;
    if (file == nullptr || file->remote || Length == 0 || Length > 0xFFFF) {
        return false;
    }
    return WithLocalHandle(&file->local, Fcd, [&] {
        return data->binding.ReadPassing(Fcd, Value, static_cast<int>(Length), Passed, RunEnded);
    });
}

ks::mf::KeyedPass ks::mf::ReadByKeyPassing(MFFCD3* Fcd, const KSBYTE_T* Value, std::size_t Length,
                                           std::uint64_t& Passed, KSBYTE_T* First,
                                           std::size_t Room) {
    Process* data = nullptr;
    FileData* file = Fcd != nullptr ? FindOpenFile(GetFileHandle(Fcd), data) : nullptr;
    if (file == nullptr || file->remote || Length == 0 || Length > 0xFFFF || First == nullptr ||
        Room > INT_MAX) {
        return KeyedPass::kNotMade;
    }
    return WithLocalHandle(&file->local, Fcd, [&] {
        return data->binding.ReadByKeyPassing(Fcd, Value, static_cast<int>(Length), Passed, First,
                                              static_cast<int>(Room));
    });
}

int ks::mf::ReadAhead(MFFCD3* Fcd, KSBYTE_T* Room, std::size_t Capacity) {
    Process* data = nullptr;
    FileData* file = Fcd != nullptr ? FindOpenFile(GetFileHandle(Fcd), data) : nullptr;
    if (file == nullptr || file->remote || Room == nullptr || Capacity == 0) {
        return 0;
    }
    const int room = static_cast<int>(std::min<std::size_t>(Capacity, INT_MAX));
    return WithLocalHandle(&file->local, Fcd,
                           [&] { return data->binding.ReadAhead(Fcd, Room, room); });
}

int ks_mfsetopt(const KSBYTE_T* Option, const KSBYTE_T* Value, MFFCD3* Fcd) {
    constexpr KSBYTE_T kBulkOption = 1;
    if (Option == nullptr || Value == nullptr || Fcd == nullptr || *Option != kBulkOption) {
        return 0;
    }
    Process* data = GetProcessData();
    if (data == nullptr) {
        return 0;
    }
    FileData* file = FindFileData(*data, GetFileHandle(Fcd));
    if (file == nullptr || !file->remote) {
        return 0;
    }
    return file->remote->OptionBulkRead(*Value, Fcd) ? 1 : 0;
}
