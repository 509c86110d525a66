// One ISAM call-layer instance: its handles, each file served locally or by a file server.
#include "lib/isam/isam_instance.h"

#include <array>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "lib/base/platform/cisam.h"
#include "lib/base/platform/process/process.h"
#include "lib/conffile/confsections.h"
#include "lib/dbc/config/handles.h"
#include "lib/remote/isam_protocol.h"
#include "lib/remote/isam_remote.h"

namespace ks::isam {

using remote::CurrentIsamConnector;
using remote::IsamRemoteConnection;
using remote::IsamRemoteFile;
using remote::IsamStatusRefs;
using remote::IsamWire;
using remote::KeyTravels;

namespace {

// Turns a small handle number into either a descriptor of the local ISAM library or a connection
// to a file server, and sends each call on a file to the right one. Open and Build choose the side
// by the file name and record it in the handle's FILEDATA; later calls fetch that record with
// DataOf, try RemoteOf, and otherwise fall through to Local. Both sides report through the same
// status variables. Lookups are cached per thread, so handles must be freed through Release, which
// makes the cached entries stale.
constexpr int kStatusIo = 16;  // iserrio of a failure inside the call layer

// What this thread last found for a few handles of the instances, so that
// the calls on a file look its handle up without the registry's lock. An
// entry holds while its instance freed no handle since it was found (a
// number freed may be given to another file) in the process it was found in.
struct KnownHandle {
    const void* instance = nullptr;
    std::uint64_t process = 0;
    // The instance's frees_ count when the entry was found; a single free of any of its handles
    // outdates the entries of that instance in every thread.
    std::uint64_t frees = 0;
    int file = 0;
    FILEDATA* data = nullptr;
};
constexpr std::size_t kKnownHandles = 8;
// Indexed by file number modulo 8, so files 3 and 11 share slot 3 and push each other out. That
// costs only a new lookup, because the whole entry is compared before it is used.
thread_local std::array<KnownHandle, kKnownHandles> known_handles;

DBCHANDLE AsHandle(int file) {
    return reinterpret_cast<DBCHANDLE>(static_cast<std::intptr_t>(file));
}

// The name must not be null, since strlen reads it; Open and Build test for null first and Erase
// returns early.
bool IsLocal(const char* name) {
    return CONFIsLocalFileS(name, static_cast<DBCLEN>(std::strlen(name))) != 0;
}

std::string ServerPath(const char* name) {
    char buffer[512];
    CONFGetLocalPathS(name, static_cast<DBCLEN>(std::strlen(name)), buffer, sizeof buffer);
    return buffer;
}

// The connection to the file server of `path`, through the connector in place.
std::unique_ptr<IsamWire> Connect(const char* path, const char* handler_name) {
    // A missing connector and one that gives no connection both come back as null, which
    // OpenRemote and Erase turn into a failure.
    const remote::IsamConnector connector = CurrentIsamConnector();
    return connector != nullptr ? connector(path, handler_name) : nullptr;
}

// The request of a call that carries the handle alone, or of one with a record.
remote::IsamRequest RequestOf(IsamEntry entry) {
    switch (entry) {
        case IsamEntry::kDelCurr:
            return remote::kIsamDelCurr;
        case IsamEntry::kFlush:
            return remote::kIsamFlush;
        case IsamEntry::kLock:
            return remote::kIsamLock;
        case IsamEntry::kRelease:
            return remote::kIsamRelease;
        case IsamEntry::kUnlock:
            return remote::kIsamUnlock;
        case IsamEntry::kRewCurr:
            return remote::kIsamRewCurr;
        case IsamEntry::kRewrite:
            return remote::kIsamRewrite;
        // kWrite has no case of its own and lands here, so another entry sent through OnFile needs
        // a case above, or the server would get it as a write.
        default:
            return remote::kIsamWrite;
    }
}

}  // namespace

IsamInstance::IsamInstance(const IsamInstanceTable& table, IsamStatusRefs status)
    : table_(table), status_(status), binding_(table.flavour, table.library) {}

// Every call on a file looks its handle up: the id, given once per process,
// is kept rather than found by name each time.
int IsamInstance::HandleTable() noexcept {
    const std::uint64_t pid = os::ProcessId();
    const std::uint64_t known = handle_table_.load(std::memory_order_relaxed);
    // Process id and table id share one word, so a relaxed load cannot see one without the other.
    // For process 7 and id 3 the word is 0x0000000700000003: the upper half gives 7, the lower
    // half 3. In a process with another id, as after a fork, the upper half no longer matches and
    // the id is asked for again.
    if (known != 0 && known >> 32 == pid) {
        return static_cast<int>(known & 0xffffffffu);
    }
    const int id = DBCGetProcessHandleIdS(nullptr, table_.handle_table);
    // Only a positive id is kept, so zero can stand for not known yet and a failed lookup is tried
    // again by the next call.
    if (id > 0) {
        handle_table_.store(pid << 32 | static_cast<std::uint32_t>(id), std::memory_order_relaxed);
    }
    return id;
}

FILEDATA* IsamInstance::DataOf(int file) noexcept {
    if (file <= 0) {
        return nullptr;
    }
    const std::uint64_t process = os::ProcessId();
    // Read before the lookup: if a free is counted while the lookup runs, the entry carries the
    // older count and the next call looks up again.
    const std::uint64_t frees = frees_.load(std::memory_order_acquire);
    KnownHandle& known = known_handles[static_cast<std::size_t>(file) % kKnownHandles];
    if (known.instance == this && known.file == file && known.frees == frees &&
        known.process == process) {
        return known.data;
    }
    auto* data =
        static_cast<FILEDATA*>(DBCGetProcessHandleDataS(nullptr, AsHandle(file), HandleTable()));
    // A failed lookup empties the slot; its file number 0 cannot match later, as numbers below 1
    // are turned away above.
    known = data != nullptr ? KnownHandle{this, process, frees, file, data} : KnownHandle{};
    return data;
}

void IsamInstance::Release(DBCHANDLE handle, int table) noexcept {
    // Counted before the number goes back to the registry, so once it can be given to another
    // file, entries found under the old count no longer match.
    frees_.fetch_add(1, std::memory_order_acq_rel);
    DBCFreeProcessHandleS(nullptr, handle, table);
}

// Null stands both for a local file and for an unknown handle; the calls then go on to Local,
// which tells the two apart by testing data.
IsamRemoteConnection* IsamInstance::RemoteOf(const FILEDATA* data) noexcept {
    return data != nullptr && data->type == kRemoteFile ? data->data.remote.connection : nullptr;
}

void IsamInstance::FreeHandle(int file) noexcept {
    Release(AsHandle(file), HandleTable());
}

// Opens or builds a file on its server: the open request, then the
// dictionary request that gives its record length and format.
int IsamInstance::OpenRemote(const char* name, bool build, int reclen, void* key,
                             int mode) noexcept {
    // A key that is missing or cannot be sent is refused before a handle is taken or a server is
    // reached, so nothing has to be undone.
    if (build && (key == nullptr || !(table_.flavour == IsamFlavour::kDisam
                                          ? KeyTravels(*static_cast<cisam::disam_keydesc*>(key))
                                          : KeyTravels(*static_cast<cisam::keydesc*>(key))))) {
        Fail(cisam::kBadKey, 0);
        return -1;
    }
    int table = HandleTable();
    DBCHANDLE handle = DBCAllocProcessHandleS(nullptr, table, sizeof(FILEDATA));
    auto* data = static_cast<FILEDATA*>(DBCGetProcessHandleDataS(nullptr, handle, table));
    int number = static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
    if (data == nullptr) {
        Release(handle, table);
        Fail(cisam::kNoMemory, kStatusIo);
        return -1;
    }
    try {
        std::unique_ptr<IsamWire> wire = Connect(name, table_.handler_name);
        std::string server_file;
        if (wire != nullptr) {
            std::string path = ServerPath(name);
            if (!build) {
                server_file = IsamRemoteFile::Open(*wire, status_, path, mode);
            } else if (table_.flavour == IsamFlavour::kDisam) {
                server_file = IsamRemoteFile::Build(*wire, status_, path, reclen,
                                                    *static_cast<cisam::disam_keydesc*>(key), mode);
            } else {
                server_file = IsamRemoteFile::Build(*wire, status_, path, reclen,
                                                    *static_cast<cisam::keydesc*>(key), mode);
            }
        }
        // An empty name stands for no connection or no file opened; control then falls to the
        // failure exit below.
        if (!server_file.empty()) {
            auto connection =
                std::make_unique<IsamRemoteConnection>(std::move(wire), status_, server_file);
            cisam::dictinfo info{};
            int parts = table_.flavour == IsamFlavour::kDisam ? 20 : 8;
            // Index number 0 asks for the dictionary instead of a key. In di_nkeys the top bit
            // marks variable-length records and the rest counts the indexes, so 0x8003 means three
            // indexes and variable length.
            if (connection->file().IndexInfo(&info, 0, parts) == 0) {
                connection->file().set_layout(info.di_recsize, (info.di_nkeys & 0x8000) != 0);
                data->type = kRemoteFile;
                // From here the handle's record owns the connection, and Close is where it is
                // deleted.
                data->data.remote.connection = connection.release();
                return number;
            }
            // The server has the file open but its layout is unknown, so it is closed there before
            // the connection is dropped.
            connection->file().Simple(remote::kIsamClose);
        }
    } catch (...) {
    }
    // Failures inside the try block, exceptions included, end here: the function is noexcept, so
    // an exception that got out would end the process, and the handle still has to be given back.
    Release(handle, table);
    Fail(cisam::kNotOpen, kStatusIo);
    return -1;
}

void IsamInstance::Fail(int iserrno, int iserrio) noexcept {
    status_.iserrno = iserrno;
    status_.iserrio = iserrio;
}

void IsamInstance::GetStatusCodes(IsamEntry entry) noexcept {
    const IsamStatus& internal = binding_.internal();
    status_.iserrno = internal.iserrno;
    status_.iserrio = internal.iserrio;
    status_.isstat1 = internal.isstat1;
    status_.isstat2 = internal.isstat2;
    status_.isstat3 = internal.isstat3;
    status_.isstat4 = internal.isstat4;
    // isrecnum and isreclen keep their former values after an entry that does not set them, so the
    // number from an earlier call can still be read.
    if (IsamEntrySetsRecnum(entry)) {
        status_.isrecnum = internal.isrecnum;
    }
    if (IsamEntrySetsReclen(entry)) {
        status_.isreclen = internal.isreclen;
    }
}

// Swaps the handle number for the library's own descriptor and passes the other arguments on. An
// unknown handle gives -1 with kBadArgument and leaves iserrio as it was.
template <typename... Args>
int IsamInstance::Local(IsamEntry entry, const FILEDATA* data, Args... args) noexcept {
    if (data == nullptr) {
        status_.iserrno = cisam::kBadArgument;
        return -1;
    }
    return Publish(entry, data->data.local.file, args...);
}

// The handle is taken before the opener runs, so a failed allocation cannot leave a file open in
// the library with no number to close it by.
template <typename Opener>
int IsamInstance::OpenLocal(Opener opener) noexcept {
    int table = HandleTable();
    DBCHANDLE handle = DBCAllocProcessHandleS(nullptr, table, sizeof(FILEDATA));
    auto* data = static_cast<FILEDATA*>(DBCGetProcessHandleDataS(nullptr, handle, table));
    if (data == nullptr) {
        Release(handle, table);
        Fail(cisam::kNoMemory, kStatusIo);
        return -1;
    }
    std::memset(data, 0, sizeof *data);
    data->type = kLocalFile;
    int descriptor = opener();
    // Fail is not called here, so whatever status the opener left stays for the caller.
    if (descriptor < 0) {
        Release(handle, table);
        return -1;
    }
    data->data.local.file = descriptor;
    return static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
}

int IsamInstance::Open(char* name, int mode) noexcept {
    if (name != nullptr && !IsLocal(name)) {
        return OpenRemote(name, false, 0, nullptr, mode);
    }
    return OpenLocal([&] { return Publish(IsamEntry::kOpen, name, mode); });
}

int IsamInstance::Build(char* name, int reclen, void* key, int mode) noexcept {
    if (name != nullptr && !IsLocal(name)) {
        return OpenRemote(name, true, reclen, key, mode);
    }
    return OpenLocal([&] { return Publish(IsamEntry::kBuild, name, reclen, key, mode); });
}

int IsamInstance::Close(int file) noexcept {
    const FILEDATA* data = DataOf(file);
    if (IsamRemoteConnection* remote = RemoteOf(data)) {
        // The connection goes with the handle, also when the exchange
        // failed: a broken connection would fail every later close.
        int result = remote->file().Simple(remote::kIsamClose);
        delete remote;
        FreeHandle(file);
        return result;
    }
    // An unknown handle gets its error from Local and frees nothing; a known one is freed even if
    // the library's close fails, so its number must not be used after this call.
    int result = Local(IsamEntry::kClose, data);
    if (data != nullptr) {
        FreeHandle(file);
    }
    return result;
}

int IsamInstance::Erase(char* name) noexcept {
    // A null name fails without touching the status variables.
    if (name == nullptr) {
        return -1;
    }
    if (!IsLocal(name)) {
        try {
            // The connection lasts for this one request; no handle is taken.
            std::unique_ptr<IsamWire> wire = Connect(name, table_.handler_name);
            // No connection: the status stays as it was.
            return wire != nullptr ? IsamRemoteFile::Erase(*wire, status_, ServerPath(name)) : -1;
        } catch (...) {
            return -1;
        }
    }
    return Publish(IsamEntry::kErase, name);
}

int IsamInstance::Cleanup() noexcept {
    int result = NoFile(IsamEntry::kCleanup);
    // Zero alone does not show that the library cleaned up, as a do-nothing call answers 0 too.
    // Without the entry the local files have not been closed, and their handles must stay.
    if (result != 0 || !binding_.Has(IsamEntry::kCleanup)) {
        return result;
    }
    const int table = HandleTable();
    std::intptr_t number = 1;
    while (DBCHANDLE handle =
               DBCGetProcessNextHandleS(nullptr, AsHandle(static_cast<int>(number)), table)) {
        const auto* data = static_cast<FILEDATA*>(DBCGetProcessHandleDataS(nullptr, handle, table));
        // Remote files keep their handles: the local library's cleanup does not close them, and
        // freeing the record would lose the connection it owns.
        if (data != nullptr && data->type == kLocalFile) {
            Release(handle, table);
        }
        // The search goes on from the next number, so it does not depend on a handle that was just
        // freed. With handles 2 and 5, it starts at 1 and finds 2, starts at 3 and finds 5, then
        // starts at 6 and ends.
        number = reinterpret_cast<std::intptr_t>(handle) + 1;
    }
    return result;
}

int IsamInstance::IndexInfo(int file, void* buffer, int number) noexcept {
    const FILEDATA* data = DataOf(file);
    if (IsamRemoteConnection* remote = RemoteOf(data)) {
        // The buffer is untyped, so the part count tells the remote side which key layout to use.
        return remote->file().IndexInfo(buffer, number,
                                        table_.flavour == IsamFlavour::kDisam ? 20 : 8);
    }
    return Local(IsamEntry::kIndexInfo, data, buffer, number);
}

int IsamInstance::Start(int file, void* key, int keylen, char* record, int mode) noexcept {
    const FILEDATA* data = DataOf(file);
    if (IsamRemoteConnection* remote = RemoteOf(data)) {
        // The key is dereferenced for a remote file and must not be null there; a local call hands
        // the pointer on as it is.
        return table_.flavour == IsamFlavour::kDisam
                   ? remote->file().Start(*static_cast<cisam::disam_keydesc*>(key), keylen, record,
                                          mode)
                   : remote->file().Start(*static_cast<cisam::keydesc*>(key), keylen, record, mode);
    }
    return Local(IsamEntry::kStart, data, key, keylen, record, mode);
}

int IsamInstance::Read(int file, char* record, int mode) noexcept {
    const FILEDATA* data = DataOf(file);
    if (IsamRemoteConnection* remote = RemoteOf(data)) {
        return remote->file().Read(record, mode);
    }
    // The mbp libraries know only the low nine bits of a read mode.
    int passed = table_.flavour == IsamFlavour::kMbp ? mode & 0x1ff : mode;
    return Local(IsamEntry::kRead, data, record, passed);
}

int IsamInstance::ReadRun(int file, char* record, int keylen, unsigned int* passed) noexcept {
    const FILEDATA* data = DataOf(file);
    if (RemoteOf(data) != nullptr) {
        Fail(cisam::kNotOpen, 0);  // a server has no such request
        return -1;
    }
    return Local(IsamEntry::kReadRun, data, record, keylen, passed);
}

// To be asked before ReadRun: it is false for an unknown handle, for a remote file and for a
// library without the kReadRun entry.
bool IsamInstance::ReadsRuns(int file) noexcept {
    const FILEDATA* data = DataOf(file);
    return data != nullptr && data->type == kLocalFile && binding_.Has(IsamEntry::kReadRun);
}

int IsamInstance::DelRec(int file, std::int32_t recnum) noexcept {
    const FILEDATA* data = DataOf(file);
    if (IsamRemoteConnection* remote = RemoteOf(data)) {
        return remote->file().DelRec(recnum);
    }
    return Local(IsamEntry::kDelRec, data, recnum);
}

int IsamInstance::RewRec(int file, std::int32_t recnum, char* record) noexcept {
    const FILEDATA* data = DataOf(file);
    if (IsamRemoteConnection* remote = RemoteOf(data)) {
        // The record comes before the number here, while the library call below takes the number
        // first.
        return remote->file().WriteLike(remote::kIsamRewRec, record, recnum);
    }
    return Local(IsamEntry::kRewRec, data, recnum, record);
}

int IsamInstance::OnFile(IsamEntry entry, int file) noexcept {
    const FILEDATA* data = DataOf(file);
    if (IsamRemoteConnection* remote = RemoteOf(data)) {
        return remote->file().Simple(RequestOf(entry));
    }
    return Local(entry, data);
}

int IsamInstance::OnFile(IsamEntry entry, int file, void* argument) noexcept {
    const FILEDATA* data = DataOf(file);
    if (IsamRemoteConnection* remote = RemoteOf(data)) {
        IsamRemoteFile& server = remote->file();
        // Adding an index needs the typed key and deleting has its own method, so both are dealt
        // with before RequestOf is reached.
        if (entry == IsamEntry::kAddIndex) {
            int result = table_.flavour == IsamFlavour::kDisam
                             ? server.AddIndex(*static_cast<cisam::disam_keydesc*>(argument))
                             : server.AddIndex(*static_cast<cisam::keydesc*>(argument));
            // A failed exchange is marked with the call layer's own I/O code; the result and
            // iserrno stay as AddIndex left them.
            if (server.failed()) {
                status_.iserrio = kStatusIo;
            }
            return result;
        }
        if (entry == IsamEntry::kDelete) {
            return server.Delete(static_cast<char*>(argument));
        }
        return server.WriteLike(RequestOf(entry), static_cast<char*>(argument));
    }
    return Local(entry, data, argument);
}

}  // namespace ks::isam
