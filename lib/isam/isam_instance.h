// One instance of the ISAM call layer (C-ISAM, D-ISAM, mbp 1K, mbp 4K): the
// C-ISAM calls on small positive handles of its own handle table, each open
// file served by the instance's local library or by a file server, and the
// instance's public status variables set after every call.
#pragma once

#include <atomic>
#include <cstdint>

#include "lib/dbc/messages/types.h"
#include "lib/isam/isam_binding.h"
#include "lib/remote/isam_status.h"

namespace ks::remote {
class IsamRemoteConnection;
}  // namespace ks::remote

namespace ks::isam {

// The fixed values of an instance.
struct IsamInstanceTable {
    const char* handle_table;  // "DisamHandle"
    const char* library;       // "WRAP32.DLL", or null
    const char* handler_name;  // sent to a file server: "D-ISAM"
    IsamFlavour flavour;
};

// The handle record of an open file.
struct LOCALDATA {
    int file;  // the library's descriptor
};
struct REMOTEDATA {
    remote::IsamRemoteConnection* connection;  // the connection and the server's file
};
struct FILEDATA {
    int type;  // kLocalFile or kRemoteFile
    union {
        LOCALDATA local;
        REMOTEDATA remote;
    } data;
};
constexpr int kLocalFile = 0;
constexpr int kRemoteFile = 1;

class IsamInstance {
  public:
    IsamInstance(const IsamInstanceTable& table, remote::IsamStatusRefs status);

    int Init() noexcept { return binding_.Init(); }
    int Term() noexcept { return binding_.Term(); }
    std::string Problem() { return binding_.Problem(); }
    // The lock every call runs under, the status it sets published before
    // it is let go (re-entrant: a caller holding it keeps the status
    // variables with the calls it makes).
    os::CriticalSection& CallLock() noexcept { return binding_.critical_section(); }

    int Open(char* name, int mode) noexcept;
    int Build(char* name, int reclen, void* key, int mode) noexcept;
    int Close(int file) noexcept;
    int Erase(char* name) noexcept;
    int IndexInfo(int file, void* buffer, int number) noexcept;
    int Start(int file, void* key, int keylen, char* record, int mode) noexcept;
    int Read(int file, char* record, int mode) noexcept;
    // The local library's read of a key's run (isreadrun): -1 where the
    // library lacks it or the file is on a server (see ReadsRuns).
    int ReadRun(int file, char* record, int keylen, unsigned int* passed) noexcept;
    // Whether ReadRun serves the open file `file`.
    bool ReadsRuns(int file) noexcept;
    int DelRec(int file, std::int32_t recnum) noexcept;
    int RewRec(int file, std::int32_t recnum, char* record) noexcept;
    // The transaction and maintenance calls, on no file: the local library's
    // where it has the entry, else 0 with the status left as it was (files
    // on a server take no part).
    template <typename... Args>
    int NoFile(IsamEntry entry, Args... args) noexcept {
        if (!binding_.Has(entry)) {
            return 0;
        }
        return Publish(entry, args...);
    }
    // The library's clean-up, which closes every file it has open: the
    // handles of the instance's local files go with them, so that none is
    // left to name a descriptor the library gives out again.
    int Cleanup() noexcept;
    // Calls that take the descriptor and at most one pointer.
    int OnFile(IsamEntry entry, int file) noexcept;
    int OnFile(IsamEntry entry, int file, void* argument) noexcept;

  private:
    FILEDATA* DataOf(int file) noexcept;
    // The server's file of a remote handle, else null.
    static remote::IsamRemoteConnection* RemoteOf(const FILEDATA* data) noexcept;
    int OpenRemote(const char* name, bool build, int reclen, void* key, int mode) noexcept;
    void FreeHandle(int file) noexcept;
    // Frees a handle of the table `table`; what threads found for it before
    // no longer holds.
    void Release(DBCHANDLE handle, int table) noexcept;
    int HandleTable() noexcept;
    // Runs the library's entry and publishes its status, under the lock.
    template <typename... Args>
    int Publish(IsamEntry entry, Args... args) noexcept {
        std::lock_guard<os::CriticalSection> hold(binding_.critical_section());
        if (IsamEntryTakesReclen(entry)) {
            binding_.set_reclen(status_.isreclen);
        }
        int result = binding_.CallHeld(entry, args...);
        GetStatusCodes(entry);
        return result;
    }
    // Runs the library's entry on the local file of `data` and publishes.
    template <typename... Args>
    int Local(IsamEntry entry, const FILEDATA* data, Args... args) noexcept;
    template <typename Opener>
    int OpenLocal(Opener opener) noexcept;
    // The public status variables from the internal copies.
    void GetStatusCodes(IsamEntry entry) noexcept;
    void Fail(int iserrno, int iserrio) noexcept;

    const IsamInstanceTable& table_;
    remote::IsamStatusRefs status_;
    IsamBinding binding_;
    // The handle table's id with the process it was given in (a child made
    // by fork has a registry of its own): id in the low half, 0 if none yet.
    std::atomic<std::uint64_t> handle_table_{0};
    // Handles freed so far: see DataOf.
    std::atomic<std::uint64_t> frees_{0};
};

}  // namespace ks::isam
