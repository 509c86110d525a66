// The process record of the handler layer: the binding, the slot table of
// open files and the count of uses. Files on a file server (a path whose
// server section has a "Connect" value) need the remote protocol, which this
// build does not carry: they answer 9/27, as an unreachable server does.

#include "lib/mf/handler.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "lib/mf/fcd.h"
#include "lib/mf/handler_binding.h"
#include "lib/mf/opcodes.h"
#include "remote/conffile/confsections.h"

namespace ks::mf {
namespace {

constexpr std::size_t kNameBuffer = 512;
constexpr int kSlotBytes = 4;

struct LocalFile {
    MFDATAPTR handle{};
};

struct Process {
    HandlerBinding binding;
    std::map<int, LocalFile> slots;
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
    }
    process->binding.Bind();
    return process.get();
}

void SetStatus(MFFCD3* fcd, KSBYTE_T number) {
    Fcd(fcd).set_status(FileStatus::Nine(number));
}

bool Succeeded(const MFFCD3* fcd) {
    return fcd->status[0] == '0';
}

int SlotOf(const MFFCD3* fcd) {
    return MfGetBinaryValue(fcd->handle.bytes, kSlotBytes);
}

void PutSlot(MFFCD3* fcd, int slot) {
    fcd->handle = {};
    MfSetBinaryValue(slot, fcd->handle.bytes, kSlotBytes);
}

// The lowest free slot number from 1, taken for a new local file; 0 when
// there is no memory for it.
int AllocFileData(Process& data) {
    std::lock_guard lock(state_mutex);
    int slot = 1;
    for (const auto& [taken, file] : data.slots) {
        if (taken != slot) {
            break;
        }
        ++slot;
    }
    try {
        data.slots.emplace(slot, LocalFile{});
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return slot;
}

void FreeFileHandle(Process& data, int slot) {
    std::lock_guard lock(state_mutex);
    data.slots.erase(slot);
}

LocalFile* FindFileData(Process& data, int slot) {
    std::lock_guard lock(state_mutex);
    const auto found = data.slots.find(slot);
    return found == data.slots.end() ? nullptr : &found->second;
}

// One handler call; with a file, the handler sees its own handle.
void MfLocal(Process& data, LocalFile* file, KSBYTE_T* opcode, MFFCD3* fcd) {
    const MFDATAPTR kept = fcd->handle;
    if (file != nullptr) {
        fcd->handle = file->handle;
    }
    data.binding.Call(opcode, fcd);
    if (file != nullptr) {
        file->handle = fcd->handle;
        fcd->handle = kept;
    }
}

// The file name of `fcd` in a terminated buffer, or false with 9/4.
bool CopyFileName(MFFCD3* fcd, std::array<KSCHAR_T, kNameBuffer>& name) {
    if (MfGetDataPointer(&fcd->filenameaddress) == nullptr) {
        SetStatus(fcd, kNoFileName);
        return false;
    }
    const std::string_view given = Fcd(fcd).filename();
    name.fill('\0');
    given.copy(name.data(), std::min(given.size(), name.size() - 1));
    return true;
}

// True for a local file; a file on a server gets 9/27.
bool LocalName(MFFCD3* fcd, std::array<KSCHAR_T, kNameBuffer>& name) {
    if (!CopyFileName(fcd, name)) {
        return false;
    }
    if (CONFIsLocalFileS(name.data(), DBC_NTS) == 0) {
        SetStatus(fcd, kNoConnection);
        return false;
    }
    return true;
}

void Open(Process& data, KSBYTE_T* opcode, MFFCD3* fcd) {
    std::array<KSCHAR_T, kNameBuffer> name;
    if (!LocalName(fcd, name)) {
        return;
    }
    const int slot = AllocFileData(data);
    if (slot == 0) {
        SetStatus(fcd, kNoMemory);
        return;
    }
    PutSlot(fcd, slot);
    data.binding.Locate(name.data());
    MfLocal(data, FindFileData(data, slot), opcode, fcd);
    if (!Succeeded(fcd)) {
        FreeFileHandle(data, slot);
    }
}

// Delete file and file query: the handler without a file record.
void WithoutFile(Process& data, KSBYTE_T* opcode, MFFCD3* fcd, bool locate) {
    std::array<KSCHAR_T, kNameBuffer> name;
    if (!LocalName(fcd, name)) {
        return;
    }
    if (locate) {
        data.binding.Locate(name.data());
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
    std::lock_guard lock(state_mutex);
    if (!process) {
        return 0;
    }
    if (process->count > 0) {
        --process->count;
    }
    if (process->count == 0) {
        process.reset();
    }
    return 1;
}

void ks_mfextfh(const KSBYTE_T* Opcode, MFFCD3* Fcd) {
    Process* data = GetProcessData();
    if (data == nullptr) {
        SetStatus(Fcd, kNoMemory);
        return;
    }
    std::array<KSBYTE_T, 2> opcode = {Opcode[0], Opcode[1]};
    const auto code = static_cast<std::uint16_t>(MfGetBinaryValue(opcode.data(), 2));
    if (IsOpen(code)) {
        Open(*data, opcode.data(), Fcd);
        return;
    }
    if (code == op::kDeleteFile || code == op::kQueryFile) {
        WithoutFile(*data, opcode.data(), Fcd, code == op::kQueryFile);
        return;
    }
    const int slot = SlotOf(Fcd);
    LocalFile* file = FindFileData(*data, slot);
    if (file == nullptr) {
        SetStatus(Fcd, kNoSlot);
        return;
    }
    MfLocal(*data, file, opcode.data(), Fcd);
    if (IsClose(code)) {
        FreeFileHandle(*data, slot);
    }
}

int ks_mfsetopt(const KSBYTE_T*, const KSBYTE_T*, MFFCD3*) {
    return 0;
}
