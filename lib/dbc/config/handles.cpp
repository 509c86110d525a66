// Per-process handle tables: identifiers by name, and numbered handles with their data blocks.
#include "lib/dbc/config/handles.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <mutex>
#include <new>

#include "lib/base/platform/entryguard.h"
#include "lib/base/platform/process/process.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/dbcmutex.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/dbctable.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

using ks::handles::HANDLEDATA;
using ks::handles::PROCESSDATA;

// The registry of one process id.
struct ProcessState {
    std::uint32_t pid;
    PROCESSDATA data;
};

// Set up once per process, by whichever thread comes first; a child made by
// fork sets up its own, since the handles of its parent are not its own.
// Never destroyed: handles may be used until the process ends.
struct Registry {
    std::atomic<ProcessState*> current{nullptr};
    std::mutex setup;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

ProcessState* SetUp(DBCHANDLE queue, std::uint32_t pid) {
    // A queue that already holds an error makes the operation fail before
    // anything is created, so no failed attempt leaves objects behind.
    if (DBCGetMsgCodeS(queue) < 0) {
        return nullptr;
    }
    auto* state = new (std::nothrow) ProcessState{pid, PROCESSDATA{}};
    if (state == nullptr) {
        ks::dbc::RegisterNoMemory(queue);
        return nullptr;
    }
    PROCESSDATA& data = state->data;
    data.heap = DBCCreateHeapS(queue, ks::handles::kRegistryHeapSize);
    if (data.heap != nullptr) {
        data.mutex = DBCCreateMutexS(queue, 0);
        data.idtable = DBCCreateTableS(queue, data.heap, ks::handles::kRegistryTableArea);
        data.handletable = DBCCreateTableS(queue, data.heap, ks::handles::kRegistryTableArea);
    }
    if (data.mutex == nullptr || data.idtable == nullptr || data.handletable == nullptr) {
        DBCDestroyMutexS(data.mutex);
        DBCDestroyHeapS(data.heap);  // the tables live in it
        delete state;
        return nullptr;
    }
    return state;
}

// The registry of the running process, set up on first use; null when that
// fails. Once set up, the fast path takes no lock. The records a forked child
// inherits stay untouched: another thread of the parent may have held their
// locks at the moment of the fork.
PROCESSDATA* GetProcessData(DBCHANDLE queue) {
    Registry& registry = TheRegistry();
    const std::uint32_t pid = ks::os::ProcessId();
    ProcessState* state = registry.current.load(std::memory_order_acquire);
    if (state != nullptr && state->pid == pid) {
        return &state->data;
    }
    std::lock_guard lock(registry.setup);
    state = registry.current.load(std::memory_order_acquire);
    if (state == nullptr || state->pid != pid) {
        state = SetUp(queue, pid);
        if (state == nullptr) {
            return nullptr;
        }
        registry.current.store(state, std::memory_order_release);
    }
    return &state->data;
}

// Holds the registry's mutex for one operation.
class RegistryLock {
  public:
    RegistryLock(DBCHANDLE queue, PROCESSDATA* data)
        : queue_(queue),
          data_(data),
          held_(data != nullptr && ks::dbc::RequestMutex(queue, data->mutex)) {}
    ~RegistryLock() {
        if (held_) {
            ks::dbc::ReleaseMutex(queue_, data_->mutex);
        }
    }
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;

    explicit operator bool() const { return held_; }

  private:
    DBCHANDLE queue_;
    PROCESSDATA* data_;
    bool held_;
};

// Handle numbers travel as the value of a DBCHANDLE.
DBCHANDLE ToHandle(int number) {
    return reinterpret_cast<DBCHANDLE>(static_cast<std::intptr_t>(number));
}

// The number of a handle, or 0 for one outside the numbers ever given out.
int ToNumber(DBCHANDLE handle) {
    const auto value = reinterpret_cast<std::intptr_t>(handle);
    return value > 0 && value <= INT_MAX ? static_cast<int>(value) : 0;
}

HANDLEDATA* RecordOf(const PROCESSDATA& data, int number, int id) {
    auto* record = static_cast<HANDLEDATA*>(ks_tbget(data.handletable, number));
    return record != nullptr && record->id == id ? record : nullptr;
}

int HandleId(DBCHANDLE hMsgQueue, const KSTCHAR_T* Identifier) {
    PROCESSDATA* data = GetProcessData(hMsgQueue);
    if (data == nullptr || DBCStrLenS(Identifier, DBC_NTS) == 0) {
        return 0;
    }
    RegistryLock lock(hMsgQueue, data);
    if (!lock) {
        return 0;
    }
    for (int id = 1; id <= data->idmax; ++id) {
        const auto* name = static_cast<const KSTCHAR_T*>(ks_tbget(data->idtable, id));
        if (ks::dbc::SameName(name, DBC_NTS, Identifier, DBC_NTS)) {
            return id;
        }
    }
    if (data->idmax == INT_MAX) {
        return 0;
    }
    KSTCHAR_T* name = DBCStrAllocS(hMsgQueue, data->heap, Identifier, DBC_NTS);
    if (name == nullptr) {
        return 0;
    }
    if (DBCPutTableS(hMsgQueue, data->idtable, data->idmax + 1, name) != DBC_SUCCESS) {
        DBCFreeS(name);
        return 0;
    }
    return ++data->idmax;
}

DBCHANDLE AllocHandle(DBCHANDLE hMsgQueue, int Id, KSSIZE_T Size) {
    PROCESSDATA* data = GetProcessData(hMsgQueue);
    if (data == nullptr || Id == 0) {
        return nullptr;
    }
    RegistryLock lock(hMsgQueue, data);
    if (!lock) {
        return nullptr;
    }
    // Every slot below ifree is taken, and none above imax.
    int slot = std::max(data->ifree, 1);
    while (slot <= data->imax && ks_tbget(data->handletable, slot) != nullptr) {
        ++slot;
    }
    if (slot == INT_MAX) {
        return nullptr;
    }
    auto* record = static_cast<HANDLEDATA*>(DBCAllocS(hMsgQueue, data->heap, sizeof(HANDLEDATA)));
    void* block = record != nullptr ? DBCAllocS(hMsgQueue, data->heap, Size) : nullptr;
    if (block == nullptr ||
        DBCPutTableS(hMsgQueue, data->handletable, slot, record) != DBC_SUCCESS) {
        DBCFreeS(block);
        DBCFreeS(record);
        return nullptr;
    }
    *record = HANDLEDATA{Id, block};
    data->imax = std::max(data->imax, slot);
    data->ifree = slot + 1;
    return ToHandle(slot);
}

DBCRETURN FreeHandle(DBCHANDLE hMsgQueue, DBCHANDLE Handle, int Id) {
    PROCESSDATA* data = GetProcessData(hMsgQueue);
    const int number = ToNumber(Handle);
    if (data == nullptr || number == 0) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    RegistryLock lock(hMsgQueue, data);
    HANDLEDATA* record = lock ? RecordOf(*data, number, Id) : nullptr;
    if (record != nullptr) {
        // The slot exists, so clearing it allocates nothing and cannot fail.
        ks_tbput(data->handletable, number, nullptr);
        DBCFreeS(record->data);
        DBCFreeS(record);
        if (number < std::max(data->ifree, 1)) {
            data->ifree = number;
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

void* HandleData(DBCHANDLE hMsgQueue, DBCHANDLE Handle, int Id) {
    PROCESSDATA* data = GetProcessData(hMsgQueue);
    RegistryLock lock(hMsgQueue, data);
    HANDLEDATA* record = lock ? RecordOf(*data, ToNumber(Handle), Id) : nullptr;
    return record != nullptr ? record->data : nullptr;
}

DBCHANDLE NextHandle(DBCHANDLE hMsgQueue, DBCHANDLE Handle, int Id) {
    PROCESSDATA* data = GetProcessData(hMsgQueue);
    RegistryLock lock(hMsgQueue, data);
    if (!lock) {
        return nullptr;
    }
    const auto start = reinterpret_cast<std::intptr_t>(Handle);
    if (start > data->imax) {
        return nullptr;
    }
    for (int number = start < 1 ? 1 : static_cast<int>(start); number <= data->imax; ++number) {
        if (RecordOf(*data, number, Id) != nullptr) {
            return ToHandle(number);
        }
    }
    return nullptr;
}

}  // namespace

// The registry itself allocates from its heap only, but setting it up and
// locking it may throw.

int DBCGetProcessHandleIdS(DBCHANDLE hMsgQueue, const KSTCHAR_T* Identifier) {
    return ks::GuardEntry(
        0, [&] { return HandleId(hMsgQueue, Identifier); }, ks::dbc::ReportTo(hMsgQueue));
}

DBCHANDLE DBCAllocProcessHandleS(DBCHANDLE hMsgQueue, int Id, KSSIZE_T Size) {
    return ks::GuardEntry(
        nullptr, [&] { return AllocHandle(hMsgQueue, Id, Size); }, ks::dbc::ReportTo(hMsgQueue));
}

DBCRETURN DBCFreeProcessHandleS(DBCHANDLE hMsgQueue, DBCHANDLE Handle, int Id) {
    return ks::GuardEntry(
        DBC_ERROR, [&] { return FreeHandle(hMsgQueue, Handle, Id); }, ks::dbc::ReportTo(hMsgQueue));
}

void* DBCGetProcessHandleDataS(DBCHANDLE hMsgQueue, DBCHANDLE Handle, int Id) {
    return ks::GuardEntry(
        nullptr, [&] { return HandleData(hMsgQueue, Handle, Id); }, ks::dbc::ReportTo(hMsgQueue));
}

DBCHANDLE DBCGetProcessNextHandleS(DBCHANDLE hMsgQueue, DBCHANDLE Handle, int Id) {
    return ks::GuardEntry(
        nullptr, [&] { return NextHandle(hMsgQueue, Handle, Id); }, ks::dbc::ReportTo(hMsgQueue));
}
