// The C-ISAM entry points and status variables of the stand-in library.
// Built once per instance: KS_ISAM_KEY_PARTS fixes the key description (8
// parts, or D-ISAM's 20), and KS_ISAM_PARTIAL leaves out the names that a
// partial library lacks. One lock keeps the status variables of a call
// together with the call.
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "lib/base/platform/cisam.h"
#include "standins/isam/isam_file.h"

#ifdef _WIN32
#define KS_ISAM_VISIBLE __declspec(dllexport)
#else
#define KS_ISAM_VISIBLE __attribute__((visibility("default")))
#endif
#ifdef KS_ISAM_PARTIAL
#define KS_ISAM_OPTIONAL_VISIBLE
#else
#define KS_ISAM_OPTIONAL_VISIBLE KS_ISAM_VISIBLE
#endif
#define KS_ISAM_API extern "C" KS_ISAM_VISIBLE
#define KS_ISAM_OPTIONAL_API extern "C" KS_ISAM_OPTIONAL_VISIBLE

using ks::isam::IsamFile;
using ks::isam::KeyPart;
using ks::isam::KeySpec;
using ks::isam::Layout;
using ks::isam::RecordResult;
using keydesc = ks::cisam::basic_keydesc<KS_ISAM_KEY_PARTS>;

extern "C" {
KS_ISAM_VISIBLE int iserrno = 0;
KS_ISAM_VISIBLE int iserrio = 0;
KS_ISAM_VISIBLE int isrecnum = 0;
KS_ISAM_OPTIONAL_VISIBLE int isreclen = 0;
KS_ISAM_VISIBLE char isstat1 = '0';
KS_ISAM_VISIBLE char isstat2 = '0';
KS_ISAM_OPTIONAL_VISIBLE char isstat3 = '0';
KS_ISAM_OPTIONAL_VISIBLE char isstat4 = '0';
}

namespace {

constexpr std::size_t kMaxOpenFiles = 1024;

// The call lock: a word that a free lock takes with one atomic exchange
// (0 free, 1 held, 2 held with threads asleep on the word).
class CallMutex {
  public:
    void lock() noexcept {
        int seen = 0;
        if (!state_.compare_exchange_strong(seen, 1, std::memory_order_acquire)) {
            while (state_.exchange(2, std::memory_order_acquire) != 0) {
                state_.wait(2, std::memory_order_relaxed);
            }
        }
    }
    void unlock() noexcept {
        if (state_.exchange(0, std::memory_order_release) == 2) {
            state_.notify_one();
        }
    }

  private:
    std::atomic<int> state_{0};
};

CallMutex& CallLock() {
    static CallMutex lock;
    return lock;
}

std::vector<std::unique_ptr<IsamFile>>& Files() {
    static std::vector<std::unique_ptr<IsamFile>> files;
    return files;
}

// Whether a transaction runs: between isbegin and iscommit or isrollback,
// every open file (and every file opened meanwhile) journals its changes.
bool& InTransaction() {
    static bool active = false;
    return active;
}

// Sets the status of a call from its error number and answers the C-ISAM
// result: 0 (or `success`) without error, else -1.
int Finish(int error, int success = 0) {
    iserrno = error;
    iserrio = 0;
    isstat3 = '0';
    isstat4 = '0';
    switch (error) {
        case 0:
            isstat1 = '0', isstat2 = '0';
            return success;
        case ks::cisam::kEndOfFile:
            isstat1 = '1', isstat2 = '0';
            break;
        case ks::cisam::kDuplicateKey:
            isstat1 = '2', isstat2 = '2';
            break;
        case ks::cisam::kNoRecord:
            isstat1 = '2', isstat2 = '3';
            break;
        default:
            isstat1 = '9', isstat2 = '0';
            break;
    }
    return -1;
}

IsamFile* FileOf(int fd) {
    auto& files = Files();
    return fd >= 0 && static_cast<std::size_t>(fd) < files.size() ? files[fd].get() : nullptr;
}

int Keep(std::unique_ptr<IsamFile> file) {
    auto& files = Files();
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!files[i]) {
            files[i] = std::move(file);
            return static_cast<int>(i);
        }
    }
    files.push_back(std::move(file));
    return static_cast<int>(files.size() - 1);
}

bool HasRoom() {
    std::size_t used = 0;
    for (const auto& file : Files()) {
        used += file ? 1 : 0;
    }
    return used < kMaxOpenFiles;
}

bool ReadKey(const keydesc* key, KeySpec& spec) {
    if (key == nullptr || key->k_nparts < 0 || key->k_nparts > keydesc::kParts) {
        return false;
    }
    spec.duplicates = (key->k_flags & ks::cisam::kDuplicates) != 0;
    for (int i = 0; i < key->k_nparts; ++i) {
        const auto& part = key->k_part[i];
        spec.parts.push_back(KeyPart{part.kp_start, part.kp_leng, part.kp_type});
    }
    return true;
}

void WriteKey(const KeySpec& spec, keydesc* key) {
    *key = keydesc{};
    key->k_flags = static_cast<std::int16_t>(spec.duplicates ? ks::cisam::kDuplicates : 0);
    key->k_nparts = static_cast<std::int16_t>(spec.parts.size());
    for (std::size_t i = 0; i < spec.parts.size() && i < keydesc::kParts; ++i) {
        key->k_part[i] = {static_cast<std::int16_t>(spec.parts[i].start),
                          static_cast<std::int16_t>(spec.parts[i].length),
                          static_cast<std::int16_t>(spec.parts[i].type)};
    }
    key->k_len = static_cast<std::int16_t>(spec.length());
}

// The error number of `work`; no exception leaves the library.
template <typename Work>
int Guarded(Work work) noexcept {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return ks::cisam::kNoMemory;
    } catch (...) {
        return ks::cisam::kBadFile;
    }
}

// Runs `operation` on the open file `fd` under the call lock; the result
// carries record number and length into the status variables.
template <typename Operation>
int OnFile(int fd, Operation operation, bool sets_reclen = false) {
    std::lock_guard<CallMutex> hold(CallLock());
    IsamFile* file = FileOf(fd);
    if (file == nullptr) {
        return Finish(ks::cisam::kNotOpen);
    }
    RecordResult result;
    result.recnum = static_cast<std::uint32_t>(isrecnum);
    int error = Guarded([&] { return operation(*file, result); });
    if (error == 0 || error == ks::cisam::kLocked) {
        isrecnum = static_cast<int>(result.recnum);
    }
    if (error == 0 && sets_reclen) {
        isreclen = result.reclen;
    }
    return Finish(error);
}

int OpenFile(const char* name, int mode, bool build, const Layout* layout) {
    std::lock_guard<CallMutex> hold(CallLock());
    if (name == nullptr || *name == '\0') {
        return Finish(ks::cisam::kBadFileName);
    }
    if (!HasRoom()) {
        return Finish(ks::cisam::kTooManyFiles);
    }
    int fd = -1;
    int error = Guarded([&] {
        std::unique_ptr<IsamFile> file;
        int failed =
            build ? IsamFile::Build(name, *layout, mode, file) : IsamFile::Open(name, mode, file);
        if (failed == 0) {
            if (InTransaction()) {
                file->BeginTransaction();
            }
            fd = Keep(std::move(file));
        }
        return failed;
    });
    return Finish(error, fd);
}

}  // namespace

KS_ISAM_API int isbuild(char* name, int reclen, keydesc* key, int mode) {
    Layout layout;
    layout.variable = (mode & ks::cisam::kVariableLength) != 0;
    layout.maxreclen = reclen;
    layout.minreclen = layout.variable ? isreclen : reclen;
    KeySpec primary;
    if (!ReadKey(key, primary)) {
        std::lock_guard<CallMutex> hold(CallLock());
        return Finish(ks::cisam::kBadKey);
    }
    layout.keys.push_back(std::move(primary));
    return OpenFile(name, mode, true, &layout);
}

KS_ISAM_API int isopen(char* name, int mode) {
    return OpenFile(name, mode, false, nullptr);
}

KS_ISAM_API int isclose(int fd) {
    std::lock_guard<CallMutex> hold(CallLock());
    if (FileOf(fd) == nullptr) {
        return Finish(ks::cisam::kNotOpen);
    }
    Files()[static_cast<std::size_t>(fd)].reset();
    return Finish(0);
}

KS_ISAM_API int iserase(char* name) {
    std::lock_guard<CallMutex> hold(CallLock());
    if (name == nullptr || *name == '\0') {
        return Finish(ks::cisam::kBadFileName);
    }
    return Finish(Guarded([&] { return IsamFile::Erase(name); }));
}

KS_ISAM_API int isaddindex(int fd, keydesc* key) {
    KeySpec spec;
    bool valid = ReadKey(key, spec);
    return OnFile(fd, [&](IsamFile& file, RecordResult&) {
        return valid ? file.AddIndex(spec) : ks::cisam::kBadKey;
    });
}

KS_ISAM_API int isindexinfo(int fd, void* buffer, int number) {
    return OnFile(
        fd,
        [&](IsamFile& file, RecordResult& result) {
            const Layout& layout = file.layout();
            if (buffer == nullptr || number < 0 || number > static_cast<int>(layout.keys.size())) {
                return ks::cisam::kBadArgument;
            }
            if (number > 0) {
                WriteKey(layout.keys[static_cast<std::size_t>(number - 1)],
                         static_cast<keydesc*>(buffer));
                result.reclen = isreclen;
                return 0;
            }
            std::int32_t count = 0;
            if (int error = file.CountRecords(count); error != 0) {
                return error;
            }
            ks::cisam::dictinfo info{};
            info.di_nkeys = static_cast<std::int16_t>(
                layout.keys.size() | (layout.variable ? ks::cisam::kVariableKeys : 0));
            info.di_recsize = static_cast<std::int16_t>(layout.maxreclen);
            info.di_idxsize = static_cast<std::int16_t>(sizeof(keydesc));
            info.di_nrecords = count;
            *static_cast<ks::cisam::dictinfo*>(buffer) = info;
            result.reclen = layout.minreclen;
            return 0;
        },
        true);
}

KS_ISAM_API int isstart(int fd, keydesc* key, int length, char* record, int mode) {
    return OnFile(fd, [&](IsamFile& file, RecordResult& result) {
        // Under the call lock: one description serves every start, so that
        // a start allocates nothing for it.
        static KeySpec spec;
        spec.parts.clear();
        return ReadKey(key, spec) ? file.Start(spec, length, record, mode, result.recnum, result)
                                  : ks::cisam::kBadKey;
    });
}

KS_ISAM_API int isread(int fd, char* record, int mode) {
    return OnFile(
        fd, [&](IsamFile& file, RecordResult& result) { return file.Read(record, mode, result); },
        true);
}

// This library's own call, beyond C-ISAM's: reads on by the current index
// over the run of records whose first `keylen` key bytes are those of
// `record`'s key, counting them in `*passed`, and delivers the last of them
// (or, where the next record is of another value, that record) as isread
// with ISNEXT delivers it.
KS_ISAM_OPTIONAL_API int isreadrun(int fd, char* record, int keylen, unsigned int* passed) {
    if (passed != nullptr) {
        *passed = 0;
    }
    return OnFile(
        fd,
        [&](IsamFile& file, RecordResult& result) {
            std::uint32_t count = 0;
            const int error = file.ReadRun(record, keylen, count, result);
            if (passed != nullptr) {
                *passed = count;
            }
            return error;
        },
        true);
}

KS_ISAM_API int iswrite(int fd, char* record) {
    return OnFile(fd, [&](IsamFile& file, RecordResult& result) {
        return file.Write(record, isreclen, result);
    });
}

KS_ISAM_API int isrewrite(int fd, char* record) {
    return OnFile(fd, [&](IsamFile& file, RecordResult& result) {
        return file.Rewrite(record, isreclen, result);
    });
}

KS_ISAM_API int isrewcurr(int fd, char* record) {
    return OnFile(fd, [&](IsamFile& file, RecordResult& result) {
        return file.RewriteCurrent(record, isreclen, result);
    });
}

KS_ISAM_OPTIONAL_API int isrewrec(int fd, int recnum, char* record) {
    return OnFile(fd, [&](IsamFile& file, RecordResult& result) {
        return file.RewriteRecord(static_cast<std::uint32_t>(recnum), record, isreclen, result);
    });
}

KS_ISAM_API int isdelete(int fd, char* record) {
    return OnFile(
        fd, [&](IsamFile& file, RecordResult& result) { return file.Delete(record, result); });
}

KS_ISAM_API int isdelcurr(int fd) {
    return OnFile(fd,
                  [&](IsamFile& file, RecordResult& result) { return file.DeleteCurrent(result); });
}

KS_ISAM_OPTIONAL_API int isdelrec(int fd, int recnum) {
    return OnFile(fd, [&](IsamFile& file, RecordResult& result) {
        return file.DeleteRecord(static_cast<std::uint32_t>(recnum), result);
    });
}

KS_ISAM_API int isrelease(int fd) {
    return OnFile(fd, [](IsamFile& file, RecordResult&) { return file.Release(); });
}

KS_ISAM_OPTIONAL_API int islock(int fd) {
    return OnFile(fd, [](IsamFile& file, RecordResult&) { return file.LockFile(); });
}

KS_ISAM_OPTIONAL_API int isunlock(int fd) {
    return OnFile(fd, [](IsamFile& file, RecordResult&) { return file.UnlockFile(); });
}

KS_ISAM_OPTIONAL_API int isflush(int fd) {
    return OnFile(fd, [](IsamFile& file, RecordResult&) { return file.Flush(); });
}

// Transactions span the open files of the library. Ending one that was
// never begun is a bad argument.
KS_ISAM_OPTIONAL_API int isbegin() {
    std::lock_guard<CallMutex> hold(CallLock());
    InTransaction() = true;
    for (const auto& file : Files()) {
        if (file) {
            file->BeginTransaction();
        }
    }
    return Finish(0);
}

namespace {

// Ends the transaction with its changes kept, or rolled back.
int EndTransaction(bool keep) {
    std::lock_guard<CallMutex> hold(CallLock());
    if (!InTransaction()) {
        return Finish(ks::cisam::kBadArgument);
    }
    InTransaction() = false;
    int error = 0;
    for (const auto& file : Files()) {
        if (file) {
            const int ended =
                Guarded([&] { return keep ? (file->Commit(), 0) : file->RollBack(); });
            error = error != 0 ? error : ended;
        }
    }
    return Finish(error);
}

}  // namespace

KS_ISAM_OPTIONAL_API int iscommit() {
    return EndTransaction(true);
}

KS_ISAM_OPTIONAL_API int isrollback() {
    return EndTransaction(false);
}

// Changes reach the files when they are made: nothing is left to recover.
KS_ISAM_OPTIONAL_API int isrecover() {
    std::lock_guard<CallMutex> hold(CallLock());
    return Finish(0);
}

// Closes every open file.
KS_ISAM_OPTIONAL_API int iscleanup() {
    std::lock_guard<CallMutex> hold(CallLock());
    for (auto& file : Files()) {
        file.reset();
    }
    return Finish(0);
}

KS_ISAM_OPTIONAL_API int isrename(char* from, char* to) {
    std::lock_guard<CallMutex> hold(CallLock());
    if (from == nullptr || *from == '\0' || to == nullptr || *to == '\0') {
        return Finish(ks::cisam::kBadFileName);
    }
    return Finish(Guarded([&] { return IsamFile::Rename(from, to); }));
}
