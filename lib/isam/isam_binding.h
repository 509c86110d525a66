// The local ISAM library of one call-layer instance: loaded by name when the
// instance is first initialised, its entries and status variables bound by
// name, every call made under the binding's critical section with the
// library's status copied into the instance's internal copies.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

#include "lib/base/platform/process/dynlib.h"
#include "lib/base/platform/threads/mutex.h"

namespace ks::isam {

// The status variables of an instance, public or internal.
struct IsamStatus {
    int iserrno = 0;
    int iserrio = 0;
    std::int32_t isrecnum = 0;
    int isreclen = 0;
    char isstat1 = '0';
    char isstat2 = '0';
    char isstat3 = '0';
    char isstat4 = '0';
};

// Which published library an instance loads, which decides the names it
// binds and how it reads their status.
enum class IsamFlavour { kCisam, kDisam, kMbp };

// The entries the call layer calls: those on a file in the order of their
// names, then the transaction and maintenance calls on no file, then the
// stand-in library's own read of a key's run (isreadrun), which other
// libraries lack.
enum class IsamEntry {
    kAddIndex,
    kBuild,
    kClose,
    kDelCurr,
    kDelete,
    kDelRec,
    kErase,
    kFlush,
    kIndexInfo,
    kLock,
    kOpen,
    kRead,
    kRelease,
    kRewCurr,
    kRewRec,
    kRewrite,
    kStart,
    kUnlock,
    kWrite,
    kBegin,
    kCommit,
    kRollback,
    kRecover,
    kCleanup,
    kRename,
    kReadRun,
};
constexpr int kIsamEntryCount = 26;

constexpr std::uint32_t EntryBit(IsamEntry entry) {
    return std::uint32_t{1} << static_cast<int>(entry);
}
constexpr std::uint32_t kEntriesSettingRecnum =
    EntryBit(IsamEntry::kDelCurr) | EntryBit(IsamEntry::kDelete) | EntryBit(IsamEntry::kDelRec) |
    EntryBit(IsamEntry::kRead) | EntryBit(IsamEntry::kRewCurr) | EntryBit(IsamEntry::kRewRec) |
    EntryBit(IsamEntry::kRewrite) | EntryBit(IsamEntry::kStart) | EntryBit(IsamEntry::kWrite) |
    EntryBit(IsamEntry::kReadRun);
constexpr std::uint32_t kEntriesSettingReclen =
    EntryBit(IsamEntry::kRead) | EntryBit(IsamEntry::kIndexInfo) | EntryBit(IsamEntry::kReadRun);
constexpr std::uint32_t kEntriesTakingReclen =
    EntryBit(IsamEntry::kWrite) | EntryBit(IsamEntry::kRewrite) | EntryBit(IsamEntry::kRewCurr) |
    EntryBit(IsamEntry::kRewRec) | EntryBit(IsamEntry::kBuild);

// Whether a call's record number, or record length and number, reach the
// public status variables.
constexpr bool IsamEntrySetsRecnum(IsamEntry entry) {
    return (kEntriesSettingRecnum & EntryBit(entry)) != 0;
}
constexpr bool IsamEntrySetsReclen(IsamEntry entry) {
    return (kEntriesSettingReclen & EntryBit(entry)) != 0;
}
// Whether a call takes the caller's isreclen: the writes, and the build
// (the minimum length of variable-length records).
constexpr bool IsamEntryTakesReclen(IsamEntry entry) {
    return (kEntriesTakingReclen & EntryBit(entry)) != 0;
}

class IsamBinding {
  public:
    // `library` null: nothing is ever loaded (C-ISAM).
    IsamBinding(IsamFlavour flavour, const char* library);

    // Counted: the first Init loads and binds, the last Term unloads. Init
    // answers 0 when the library cannot be loaded, else 1; Term answers 1.
    int Init() noexcept;
    int Term() noexcept;
    bool loaded() const noexcept { return library_.loaded(); }
    bool Has(IsamEntry entry) const noexcept {
        return entries_[static_cast<std::size_t>(entry)] != nullptr;
    }
    // Why the last Init could not load the library, with the setting that
    // names its file; empty when it could.
    std::string Problem();

    // The caller's record length, for the next write-like call.
    void set_reclen(int reclen) noexcept { internal_.isreclen = reclen; }
    const IsamStatus& internal() const noexcept { return internal_; }

    // The critical section every call runs under (re-entrant): a caller
    // holding it keeps the status of a call together with the call.
    os::CriticalSection& critical_section() noexcept { return critical_section_; }

    // Calls `entry` with the library's argument list, the caller holding the
    // critical section; -1 with the "unsupported" status when the entry is
    // not bound.
    template <typename... Args>
    int CallHeld(IsamEntry entry, Args... args) noexcept {
        void* address = entries_[static_cast<std::size_t>(entry)];
        if (address == nullptr) {
            SetInternalUnsupportedCodes(entry);
            return -1;
        }
        // The library reads the length of a variable-length record from its
        // own variable, so the caller's length goes there, not only into our copy.
        if (IsamEntryTakesReclen(entry) && lib_isreclen_ != nullptr) {
            *lib_isreclen_ = internal_.isreclen;
        }
        int result = reinterpret_cast<int (*)(Args...)>(address)(args...);
        GetInternalStatusCodes(entry);
        return result;
    }

  private:
    void Bind();
    void Unbind() noexcept;
    // The internal copies as after a call of an entry the library lacks.
    void SetInternalUnsupportedCodes(IsamEntry entry) noexcept;
    // The library's status into the internal copies.
    void GetInternalStatusCodes(IsamEntry entry) noexcept;

    IsamFlavour flavour_;
    const char* library_name_;
    os::DynamicLibrary library_;
    os::CriticalSection critical_section_;
    os::CriticalSection count_lock_;
    int count_ = 0;
    std::string problem_;  // under count_lock_
    std::array<void*, kIsamEntryCount> entries_{};
    int* lib_iserrno_ = nullptr;
    int* lib_iserrio_ = nullptr;
    int* lib_isrecnum_ = nullptr;
    int* lib_isreclen_ = nullptr;
    std::array<char*, 4> lib_isstat_{};
    // Every status variable of a C-ISAM or D-ISAM library is bound.
    bool whole_status_ = false;
    IsamStatus internal_;
};

}  // namespace ks::isam
