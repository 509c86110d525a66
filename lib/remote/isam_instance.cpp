/*
 * Runs ISAM file calls through a bound library and hands callers process handles in place of the
 * library's own file descriptors. An open allocates a handle with a FILEDATA block, keeps the
 * descriptor in it and returns the handle as an int; later calls find the block by that number and
 * pass the descriptor on. The library has a status block of its own, so a call that reaches it is
 * followed by a copy into the public status variables. Calls refused earlier set the public
 * variables directly or leave them alone.
 */
#include "lib/remote/isam_instance.h"

#include <cstring>

#include "lib/base/cisam.h"
#include "lib/dbc/handles.h"
#include "remote/conffile/confsections.h"

namespace ks::remote {

namespace {

constexpr int kStatusIo = 16;  // iserrio of a failure inside the call layer

// The ISAM interface knows files as int, so the number is widened through intptr_t before it
// becomes a pointer-sized handle.
DBCHANDLE AsHandle(int file) {
    return reinterpret_cast<DBCHANDLE>(static_cast<std::intptr_t>(file));
}

bool IsLocal(const char* name) {
    return CONFIsLocalFileS(name, static_cast<DBCLEN>(std::strlen(name))) != 0;
}

}  // namespace

IsamInstance::IsamInstance(const IsamInstanceTable& table, IsamStatusRefs status)
    : table_(table), status_(status), binding_(table.flavour, table.library) {}

int IsamInstance::HandleTable() noexcept {
    return DBCGetProcessHandleIdS(nullptr, table_.handle_table);
}

// Numbers of 0 and below are refused before the look-up, so the -1 of a failed open gives null
// here.
FILEDATA* IsamInstance::DataOf(int file) noexcept {
    if (file <= 0) {
        return nullptr;
    }
    return static_cast<FILEDATA*>(DBCGetProcessHandleDataS(nullptr, AsHandle(file), HandleTable()));
}

void IsamInstance::Fail(int iserrno, int iserrio) noexcept {
    status_.iserrno = iserrno;
    status_.iserrio = iserrio;
}

// The record number and length are copied just for entries that set them; after other calls the
// caller's isrecnum and isreclen keep their values.
void IsamInstance::Publish(IsamEntry entry) noexcept {
    const IsamStatus& internal = binding_.internal();
    status_.iserrno = internal.iserrno;
    status_.iserrio = internal.iserrio;
    status_.isstat1 = internal.isstat1;
    status_.isstat2 = internal.isstat2;
    status_.isstat3 = internal.isstat3;
    status_.isstat4 = internal.isstat4;
    if (IsamEntrySetsRecnum(entry)) {
        status_.isrecnum = internal.isrecnum;
    }
    if (IsamEntrySetsReclen(entry)) {
        status_.isreclen = internal.isreclen;
    }
}

// The common path of calls on an open file: handle to descriptor, isreclen in, call, status out. A
// number without a handle changes iserrno alone, since the library was never asked.
template <typename... Args>
int IsamInstance::Local(IsamEntry entry, int file, Args... args) noexcept {
    FILEDATA* data = DataOf(file);
    if (data == nullptr) {
        status_.iserrno = cisam::kBadArgument;
        return -1;
    }
    if (data->type != kLocalFile) {
        // Files on a file server wait for the transport; none is opened.
        Fail(cisam::kNotOpen, status_.iserrio);
        return -1;
    }
    // For these entries isreclen is an input. The library reads its own copy, so the public value
    // must be handed over before the call.
    if (IsamEntryTakesReclen(entry)) {
        binding_.set_reclen(status_.isreclen);
    }
    int result = binding_.Call(entry, data->data.local.file, args...);
    Publish(entry);
    return result;
}

// The handle comes before the file: if none can be had, no library file has been opened that would
// then need closing. Each failure after that frees the handle again.
template <typename Opener>
int IsamInstance::OpenWith(const char* name, Opener opener) noexcept {
    int table = HandleTable();
    DBCHANDLE handle = DBCAllocProcessHandleS(nullptr, table, sizeof(FILEDATA));
    auto* data = static_cast<FILEDATA*>(DBCGetProcessHandleDataS(nullptr, handle, table));
    if (data == nullptr) {
        DBCFreeProcessHandleS(nullptr, handle, table);
        Fail(cisam::kNoMemory, kStatusIo);
        return -1;
    }
    std::memset(data, 0, sizeof *data);
    if (name == nullptr || !IsLocal(name)) {
        // The remote ISAM protocol needs the transport, which this build lacks.
        DBCFreeProcessHandleS(nullptr, handle, table);
        Fail(cisam::kNotOpen, kStatusIo);
        return -1;
    }
    data->type = kLocalFile;
    int descriptor = opener();
    // Published before the descriptor is tested, so that a failed open also brings the library's
    // error to the caller.
    Publish(IsamEntry::kOpen);
    if (descriptor < 0) {
        DBCFreeProcessHandleS(nullptr, handle, table);
        return -1;
    }
    data->data.local.file = descriptor;
    return static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
}

int IsamInstance::Open(char* name, int mode) noexcept {
    return OpenWith(name, [&] { return binding_.Call(IsamEntry::kOpen, name, mode); });
}

int IsamInstance::Build(char* name, int reclen, void* key, int mode) noexcept {
    // Setting the length inside the opener delays it until the name has passed OpenWith's checks;
    // a refused name leaves the library's reclen alone.
    return OpenWith(name, [&] {
        binding_.set_reclen(status_.isreclen);
        return binding_.Call(IsamEntry::kBuild, name, reclen, key, mode);
    });
}

// The handle is freed even when the library's close fails, so the number must not be used again.
// DataOf is asked once more because Local also gives -1 for a number without a handle, where there
// is nothing to free.
int IsamInstance::Close(int file) noexcept {
    int result = Local(IsamEntry::kClose, file);
    if (DataOf(file) != nullptr) {
        DBCFreeProcessHandleS(nullptr, AsHandle(file), HandleTable());
    }
    return result;
}

int IsamInstance::Erase(char* name) noexcept {
    if (name == nullptr || !IsLocal(name)) {
        return -1;  // no connection: the status stays as it was
    }
    int result = binding_.Call(IsamEntry::kErase, name);
    Publish(IsamEntry::kErase);
    return result;
}

int IsamInstance::IndexInfo(int file, void* buffer, int number) noexcept {
    return Local(IsamEntry::kIndexInfo, file, buffer, number);
}

int IsamInstance::Start(int file, void* key, int keylen, char* record, int mode) noexcept {
    return Local(IsamEntry::kStart, file, key, keylen, record, mode);
}

// With kMbp a mode of 0x305 is passed on as 0x105; other flavours get it unchanged.
int IsamInstance::Read(int file, char* record, int mode) noexcept {
    // The mbp libraries know only the low nine bits of a read mode.
    int passed = table_.flavour == IsamFlavour::kMbp ? mode & 0x1ff : mode;
    return Local(IsamEntry::kRead, file, record, passed);
}

int IsamInstance::DelRec(int file, std::int32_t recnum) noexcept {
    return Local(IsamEntry::kDelRec, file, recnum);
}

int IsamInstance::RewRec(int file, std::int32_t recnum, char* record) noexcept {
    return Local(IsamEntry::kRewRec, file, recnum, record);
}

int IsamInstance::OnFile(IsamEntry entry, int file) noexcept {
    return Local(entry, file);
}

int IsamInstance::OnFile(IsamEntry entry, int file, void* argument) noexcept {
    return Local(entry, file, argument);
}

}  // namespace ks::remote
