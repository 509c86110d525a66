// A callable file handler of our own, for the statuses GnuCOBOL's cannot
// give: files in memory (sequential, indexed on the first key, relative),
// the file query, record-lock conflicts (9/068, also for an open for
// writing) and a busy handler (9/070)
// for a given number of calls. Exported as "MFFH", so the binding's second
// name is the one found, and with a KSLOCATEFILE that records its argument.

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/mf/fcd.h"
#include "lib/mf/keyblock.h"
#include "lib/mf/opcodes.h"
#include "tests/peers/mf_double.h"

namespace {

using ks::mf::Fcd;
using ks::mf::FileStatus;
namespace op = ks::mf::op;
using Bytes = std::vector<KSBYTE_T>;

// A file's contents and attributes, kept in State by name. It outlives the close, so a later open
// finds the records again.
struct File {
    KSBYTE_T organization = 0;
    KSBYTE_T recordingmode = 0;
    KSBYTE_T fileformat = 0;
    std::uint16_t maxreclength = 0;
    std::uint16_t minreclength = 0;
    // The key block as the creating program passed it, copied whole; empty when it passed none.
    Bytes keys;
    std::map<Bytes, Bytes> records;  // by key: primary key, relative number or position
};

struct OpenFile {
    // Points into State's map of files. A std::map does not move its elements, so adding other
    // files leaves the pointer valid.
    File* file = nullptr;
    // A key and not an iterator, so the record can be deleted between two reads: the next read
    // looks for the first key above it.
    Bytes position;  // key of the last record read; empty before the first
    bool started = false;
};

// Everything the handler remembers between calls, shared by MFFH and the Double functions that
// steer it.
struct State {
    std::map<std::string, File> files;
    DoubleCounters counters;
    int lock_calls = 0;
    int lock_after = 0;  // reads and deletes that pass before the locks
    int busy_calls = 0;
    std::string located;
    // Owns the open files. The handle in the caller's FCD is the bare pointer used here as the
    // key, and erasing the entry frees it.
    std::map<const OpenFile*, std::unique_ptr<OpenFile>> open_files;
} state;

// Makes a 4-byte map key of a number. The map compares keys byte by byte, so the records are in
// number order only with the most significant byte first.
Bytes Counter(std::uint32_t number) {
    Bytes key(4);
    MfSetBinaryValue(static_cast<int>(number), key.data(), 4);
    return key;
}

// The record's key: the first key's components, the relative number, or
// the next position of a sequential file.
Bytes KeyOf(const File& file, MFFCD3* raw, const KSBYTE_T* record) {
    if (file.organization == ks::mf::kOrganizationIndexed) {
        Bytes key;
        const auto keys = ks::mf::ReadKeyBlock(file.keys.data(), file.keys.size());
        // The parts are joined without a separator: components of 3 bytes at offset 0 and 2 bytes
        // at offset 10 give a key of 5 bytes.
        for (const auto& component : keys.at(0).components) {
            key.insert(key.end(), record + component.offset,
                       record + component.offset + component.length);
        }
        return key;
    }
    if (file.organization == 3) {
        return Counter(Fcd(raw).relativekey());
    }
    // Counts from 1: the first record written gets 1, the next one 2.
    return Counter(static_cast<std::uint32_t>(file.records.size() + 1));
}

// Hands a record to the caller and moves the position to it. At the end only the status 10 is set;
// the position stays, so reading on gives 10 again.
void Deliver(MFFCD3* raw, OpenFile& open, std::map<Bytes, Bytes>::iterator at) {
    Fcd fcd(raw);
    if (at == open.file->records.end()) {
        fcd.set_status(FileStatus::Of("10"));
        return;
    }
    open.position = at->first;
    open.started = true;
    // The caller's record area must have room for the whole stored record; its length is reported
    // just below.
    std::memcpy(fcd.recordaddress(), at->second.data(), at->second.size());
    fcd.set_currentreclen(static_cast<std::uint32_t>(at->second.size()));
    if (open.file->organization == 3) {
        fcd.set_relativekey(static_cast<std::uint32_t>(MfGetBinaryValue(at->first.data(), 4)));
    }
}

void Open(MFFCD3* raw, std::uint16_t code) {
    Fcd fcd(raw);
    const std::string name(fcd.filename());
    auto found = state.files.find(name);
    // Opening for input and output creates a missing file only when the FCD marks it as optional;
    // otherwise the open ends with 35.
    const bool create = code == op::kOpenOutput || (code == op::kOpenInputOutput &&
                                                    (fcd.otherflags() & ks::mf::kOtherOptional));
    if (found == state.files.end() && !create) {
        fcd.set_status(FileStatus::Of("35"));
        return;
    }
    // Opening for output also replaces an existing file, with its records and attributes.
    const bool created = found == state.files.end() || code == op::kOpenOutput;
    if (created) {
        File file;
        file.organization = fcd.organization();
        file.recordingmode = fcd.recordingmode();
        file.fileformat = fcd.fileformat();
        file.maxreclength = fcd.maxreclength();
        file.minreclength = fcd.minreclength();
        if (const KSBYTE_T* keys = fcd.keydefaddress()) {
            // The first two bytes of the block hold its total length.
            file.keys.assign(keys, keys + MfGetBinaryValue(keys, 2));
        }
        found = state.files.insert_or_assign(name, std::move(file)).first;
    }
    auto open = std::make_unique<OpenFile>(OpenFile{&found->second, {}, false});
    fcd.set_handle(open.get());
    // std::move is only a cast here, so get() still yields the pointer whichever argument is
    // evaluated first.
    state.open_files.emplace(open.get(), std::move(open));
    fcd.set_openmode(static_cast<KSBYTE_T>(code - op::kOpenInput));
    // 05 tells the caller that an optional file was missing and has been created; creating one is
    // the normal case for output and gives 00.
    fcd.set_status(created && code != op::kOpenOutput ? FileStatus::Of("05")
                                                      : FileStatus::Of("00"));
}

void Query(MFFCD3* raw) {
    Fcd fcd(raw);
    const auto found = state.files.find(std::string(fcd.filename()));
    if (found == state.files.end()) {
        fcd.set_status(FileStatus::Of("35"));
        return;
    }
    const File& file = found->second;
    fcd.set_organization(file.organization);
    fcd.set_recordingmode(file.recordingmode);
    fcd.set_fileformat(file.fileformat);
    fcd.set_maxreclength(file.maxreclength);
    fcd.set_minreclength(file.minreclength);
    if (!file.keys.empty()) {
        // The caller provides the area, which must hold the whole key block. For a file without
        // keys it is left alone.
        std::memcpy(fcd.keydefaddress(), file.keys.data(), file.keys.size());
    }
    fcd.set_status(FileStatus::Of("00"));
}

bool LockSensitive(std::uint16_t code) {
    // Reads that ask for no lock count too, as does a delete; write and rewrite never meet the
    // conflict.
    return code == op::kReadNextWithLock || code == op::kReadNextKeptLock ||
           code == op::kReadKeyWithLock || code == op::kReadKeyKeptLock || code == op::kReadKey ||
           code == op::kReadNext || code == op::kReadNextNoLock || code == op::kDelete;
}

void Start(MFFCD3* raw, OpenFile& open, std::uint16_t code) {
    Fcd fcd(raw);
    auto& records = open.file->records;
    const Bytes key = KeyOf(*open.file, raw, fcd.recordaddress());
    auto at = records.end();
    if (code == op::kStartEqual) {
        at = records.find(key);
    } else if (code == op::kStartGreaterOrEqual) {
        at = records.lower_bound(key);
    } else if (code == op::kStartGreater) {
        at = records.upper_bound(key);
    } else {
        // Steps back from a bound to the nearest lower record. With keys 10, 20, 30 and a search
        // for 20, less-than finds 10 and less-or-equal finds 20; if nothing lies below, the start
        // fails with 23.
        auto below = code == op::kStartLess ? records.lower_bound(key) : records.upper_bound(key);
        at = below == records.begin() ? records.end() : std::prev(below);
    }
    if (at == records.end()) {
        fcd.set_status(FileStatus::Of("23"));
        return;
    }
    // The next read delivers `at`: position just before it.
    open.started = at != records.begin();
    // For a start at 20 the position becomes 10, and the next read takes the first key above that.
    // For the first record there is no predecessor, so `started` stays false and reading begins at
    // the front.
    if (open.started) {
        open.position = std::prev(at)->first;
    }
}

// MFFH has already set the status 00, so the branches here set one only when something goes wrong.
void OnFile(MFFCD3* raw, OpenFile& open, std::uint16_t code) {
    Fcd fcd(raw);
    auto& records = open.file->records;
    const KSBYTE_T* record = fcd.recordaddress();
    switch (code) {
        case op::kClose:
            fcd.set_handle(nullptr);
            // This destroys `open`, so nothing after it may use the reference.
            state.open_files.erase(&open);
            fcd.set_openmode(ks::mf::kOpenModeClosed);
            return;
        case op::kReadNext:
        case op::kReadNextNoLock:
        case op::kReadNextWithLock:
        case op::kReadNextKeptLock:
            Deliver(raw, open, open.started ? records.upper_bound(open.position) : records.begin());
            return;
        case op::kReadKey:
        case op::kReadKeyWithLock:
        case op::kReadKeyKeptLock: {
            const auto at = records.find(KeyOf(*open.file, raw, record));
            if (at == records.end()) {
                fcd.set_status(FileStatus::Of("23"));
            } else {
                // Going through Deliver also moves the position, so a following read-next
                // continues after this record.
                Deliver(raw, open, at);
            }
            return;
        }
        case op::kWrite: {
            const Bytes value(record, record + fcd.currentreclen());
            // emplace leaves an existing record unchanged and reports the duplicate, which becomes
            // 22.
            if (!records.emplace(KeyOf(*open.file, raw, record), value).second) {
                fcd.set_status(FileStatus::Of("22"));
            }
            return;
        }
        case op::kRewrite:
        case op::kDelete: {
            const auto at = records.find(KeyOf(*open.file, raw, record));
            if (at == records.end()) {
                fcd.set_status(FileStatus::Of("23"));
            } else if (code == op::kRewrite) {
                at->second.assign(record, record + fcd.currentreclen());
            } else {
                records.erase(at);
            }
            return;
        }
        case op::kUnlock:
            return;
        default:
            // Every remaining code is taken as a start; one that Start does not name acts as
            // less-or-equal.
            Start(raw, open, code);
    }
}

}  // namespace

extern "C" KS_EXPORT void MFFH(KSBYTE_T* opcode, MFFCD3* raw) {
    Fcd fcd(raw);
    const std::uint16_t code = fcd.OperationCode(opcode);
    ++state.counters.calls;
    state.counters.last_code = code;
    // Success is the default for all branches. Deleting a file that does not exist therefore also
    // ends with 00.
    fcd.set_status(FileStatus::Of("00"));
    const bool open = (code >= op::kOpenInput && code <= op::kOpenExtend);
    // Busy is used up before the lock: with two busy calls and one lock call, an open for output
    // gets 9/070 twice, then 9/068, and the fourth try opens the file.
    if (open && state.busy_calls > 0) {
        --state.busy_calls;
        fcd.set_status(FileStatus::Nine(70));
    } else if (open && code != op::kOpenInput && state.lock_calls > 0) {
        // Another writer holds the file.
        --state.lock_calls;
        fcd.set_status(FileStatus::Nine(68));
    } else if (open) {
        Open(raw, code);
    } else if (code == op::kQueryFile) {
        Query(raw);
    } else if (code == op::kDeleteFile) {
        state.files.erase(std::string(fcd.filename()));
    } else if (auto* file = static_cast<OpenFile*>(fcd.handle()); file == nullptr) {
        fcd.set_status(FileStatus::Of("42"));
    } else if (LockSensitive(code) && state.lock_calls > 0 && state.lock_after-- <= 0) {
        // The countdown in the condition runs only while lock calls remain. With lock_after 2, two
        // reads pass and the third conflicts; the count is then below 0, so any further lock calls
        // strike at once.
        --state.lock_calls;
        fcd.set_status(FileStatus::Nine(68));
    } else {
        OnFile(raw, *file, code);
    }
}

extern "C" KS_EXPORT int KSLOCATEFILE(KSCHAR_T* name, const std::int16_t* marker) {
    // With the marker -3 the name ends at its NUL; otherwise exactly 100 characters are taken, so
    // the buffer must be at least that long.
    state.located = *marker == -3 ? std::string(name) : std::string(name, 100);
    return 0;
}

extern "C" KS_EXPORT void DoubleReset() {
    // Also frees all open files, so handles given out earlier must not be used after it.
    state = State{};
}

extern "C" KS_EXPORT void DoubleSetConflicts(int lock_calls, int busy_calls) {
    state.lock_calls = lock_calls;
    // Clears the delay, so DoubleSetLockAfter has to be called after this function to have an
    // effect.
    state.lock_after = 0;
    state.busy_calls = busy_calls;
}

extern "C" KS_EXPORT void DoubleSetLockAfter(int calls) {
    state.lock_after = calls;
}

extern "C" KS_EXPORT void DoubleGetCounters(DoubleCounters* counters) {
    *counters = state.counters;
}

extern "C" KS_EXPORT const char* DoubleLocatedName() {
    // The pointer belongs to the handler's state and holds only until the next KSLOCATEFILE or
    // DoubleReset.
    return state.located.c_str();
}
