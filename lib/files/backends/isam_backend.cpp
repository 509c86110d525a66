// The ISAM back end's operations, one instance each for C-ISAM, D-ISAM, mbp-1K and mbp-4K.
#include "lib/files/backends/isam_backend.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <new>
#include <string>

#include "lib/base/platform/cisam.h"
#include "lib/base/platform/threads/mutex.h"
#include "lib/base/platform/threads/oswrap.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/files/backends/isam_backend_calls.h"
#include "lib/files/backends/isam_backend_file.h"

namespace ks::files {

namespace {

using isam::CallLayer;
using isam::FileData;
using isam::KeyDescription;

constexpr int kRecordLocked = cisam::kLocked;
constexpr int kTooManyFiles = cisam::kTooManyFiles;
// Together with the shift in OpenWithRetry this bounds an open at four isopen calls and 2 + 4 + 8
// = 14 seconds of waiting. Raising it by one would add a further wait of 16 seconds.
constexpr int kOpenRetries = 3;
constexpr const KSTCHAR_T* kNotOpen = "File is not open.";
// A fixed status for a file the library opened without trouble but whose layout differs from the
// attributes. No call has failed at that point, so iserrno holds nothing worth reporting.
constexpr const KSTCHAR_T* kCheckStatus = ", File Status: 39";

// Gives ks_sleep the signature of IsamPause. SetIsamPause falls back to it when handed null, so
// pause_ can be called without a null check.
void PauseWithSleep(int seconds) {
    ks_sleep(seconds);
}
// Shared by the four instances. OpenWithRetry and OperateWithTimeout call through it with the call
// layer's lock released, so a replacement must not count on that lock being held.
IsamPause pause_ = PauseWithSleep;

// One back-end instance: its call layer and the call layer's lock, which an
// operation holds across its calls so that the status variables stay with
// the call that set them.
struct Instance {
    // Both members are references: the instance owns neither the layer nor its lock, and the layer
    // has to outlive it.
    explicit Instance(const CallLayer& layer) : calls(layer), mutex(layer.lock()) {}
    const CallLayer& calls;
    os::CriticalSection& mutex;
};

// The default branch also takes in a type that is none of the four, so a new ISAM type needs its
// own case here or it would run on the mbp-4K calls.
const CallLayer& CallsOf(FHFILETYPE type) {
    switch (type) {
        case FH_CISAM:
            return isam::kCisamCalls;
        case FH_DISAM:
            return isam::kDisamCalls;
        case FH_MBP1K:
            return isam::kMbp1kCalls;
        default:
            return isam::kMbp4kCalls;
    }
}

using Lock = std::unique_lock<os::CriticalSection>;

// Reads the layer's shared status variables, so it has to run under the layer's lock and before
// the next library call, or the text would describe another call. An iserrno of 107 with an
// iserrio of 0 gives ", File Status: 107, 0". The buffer has room for nine characters and the
// terminator, and snprintf cuts what goes beyond.
std::string StatusText(const CallLayer& calls) {
    char numbers[10];
    std::snprintf(numbers, sizeof numbers, "%d, %d", *calls.iserrno, *calls.iserrio);
    return std::string(", File Status: ") + numbers;
}

// Takes a finished status text instead of reading the library's variables, so it may be called
// after the lock is released, as OpenFileS does on a layout mismatch.
void RegisterError(DBCHANDLE queue, const KSTCHAR_T* text, const FileData& data,
                   const std::string& status) {
    DBCRegisterMsgS(queue, "HY000", -1, DBC_ERROR, text, data.filename.c_str(), status.c_str());
}

// A record whose key value a unique key holds already is SQL's integrity
// violation; every other failure a general error.
void RegisterStatusError(DBCHANDLE queue, const KSTCHAR_T* text, const FileData& data,
                         const CallLayer& calls) {
    // The state and the status text are both taken from iserrno before the layer is asked for its
    // problem text, so they belong to the call that failed. The caller must still hold the layer's
    // lock here.
    const char* state = *calls.iserrno == cisam::kDuplicateKey ? "23000" : "HY000";
    std::string status = StatusText(calls);
    // Without its library the reason goes with the status.
    const std::string problem = calls.problem != nullptr ? calls.problem() : std::string();
    // The conditional covers the whole joined text: an empty problem adds nothing, not even the
    // colon, while a problem "x" turns ", File Status: 101, 0" into ", File Status: 101, 0: x".
    status += problem.empty() ? "" : ": " + problem;
    DBCRegisterMsgS(queue, state, -1, DBC_ERROR, text, data.filename.c_str(), status.c_str());
}

// The three codes that mean there is no record to deliver, which the read and start operations
// turn into DBC_NO_DATA instead of an error. DeleteCurrentS does not use this test, because there
// a missing current record is worth a warning.
bool EndOfData(int iserrno) {
    return iserrno == cisam::kEndOfFile || iserrno == cisam::kNoRecord ||
           iserrno == cisam::kNoCurrent;
}

// The handle given out by OpenFileS is the FileData pointer itself. A null handle stays null
// through the cast, and the operations test for that before they touch the file.
FileData* FileOf(DBCHANDLE file) {
    return static_cast<FileData*>(file);
}

// A file record with the names and attributes set; null when the queue then
// holds an error.
FileData* MakeFile(DBCHANDLE queue, const Instance& in, const KSTCHAR_T* name,
                   const KSTCHAR_T* mode, const KSTCHAR_T* attributes, bool with_mode) {
    // The caller owns the result and must delete it on each of its paths. In OpenFileS alone it
    // outlives the call, as the handle that CloseFileS later deletes.
    auto* data = new (std::nothrow) FileData;
    if (data == nullptr) {
        DBCRegisterMsgS(queue, "HY001", -1, DBC_ERROR, "Not enough memory");
        return nullptr;
    }
    try {
        isam::SetFileName(*data, name);
        // Create, delete and file info pass a null mode together with false, so the mode parser
        // never sees the null.
        if (with_mode) {
            isam::SetMode(queue, *data, mode);
        }
        // The limit on key parts comes from the call layer, so the same attribute text can be
        // judged differently for two file types.
        isam::SetAttributes(queue, *data, attributes, in.calls.max_parts);
    } catch (const std::bad_alloc&) {
        DBCRegisterMsgS(queue, "HY001", -1, DBC_ERROR, "Not enough memory");
    }
    // The helpers above report failure through the queue and not by a return value, so the queue's
    // code decides. A negative code frees the record here; a warning, which is not negative, lets
    // the call go on.
    if (DBCGetMsgCodeS(queue) < 0) {
        delete data;
        return nullptr;
    }
    return data;
}

// isopen, tried again after 2, 4 and 8 seconds while the library has too
// many files open; the lock is let go while waiting.
int OpenWithRetry(Instance& in, Lock& lock, FileData& data, int mode) {
    int file = in.calls.isopen(data.filename_s.data(), mode);
    // Only the too-many-files status is worth waiting for; another failure leaves the loop at
    // once. The shift gives 2 << 0 = 2, 2 << 1 = 4 and 2 << 2 = 8 seconds.
    for (int retry = 0; file < 0 && *in.calls.iserrno == kTooManyFiles && retry < kOpenRetries;
         ++retry) {
        // CloseFileS needs this same lock, so keeping it during the pause would stop other threads
        // of this process from closing a file and freeing a place. The lock is taken again before
        // isopen, and the function returns with it held, so iserrno still belongs to the last
        // attempt.
        lock.unlock();
        pause_(2 << retry);
        lock.lock();
        file = in.calls.isopen(data.filename_s.data(), mode);
    }
    return file;
}

// Whether the open file matches its description; copies the key types.
bool MatchesDescription(const CallLayer& calls, FileData& data) {
    // Starts from a match and looks for contradictions: when isindexinfo cannot describe the file
    // or one of its keys, the comparison concerned is skipped and does not count as a mismatch.
    bool match = true;
    std::int32_t info[3] = {0, 0, 0};
    if (calls.isindexinfo(data.file, 0, info, nullptr) == 0) {
        int recsize = info[1];
        // The low 15 bits of the first number are compared with the number of described keys; the
        // top bit of the 16 is masked off so that it cannot spoil the comparison. This is done
        // only when the attributes asked for a check.
        if (data.check != 0 && (info[0] & 0x7fff) != static_cast<int>(data.indexlist.size())) {
            match = false;
        } else if (data.format == isam::kVariableFormat) {
            // For a variable-length file isindexinfo leaves the shortest length in isreclen and
            // the longest in info[1]. With the length check both must agree exactly; without it
            // the file may hold longer records than described. A description of 20 to 100 bytes
            // against a file of 20 to 120 passes without the check and fails with it.
            match = data.check_reclen != 0
                        ? data.minreclen == *calls.isreclen && recsize == data.maxreclen
                        : recsize >= data.maxreclen;
        } else {
            // Fixed-length files have one size, held against minreclen. Without the length check a
            // file of 100-byte records passes for a description of 80 bytes, but one of 60 does
            // not.
            match = data.check_reclen != 0 ? recsize == data.minreclen : recsize >= data.minreclen;
        }
    }
    for (std::size_t i = 0; i < data.indexlist.size(); ++i) {
        KeyDescription actual;
        // Key numbers start at 1 in the library, where 0 asks about the file as a whole, hence i +
        // 1 for list entry i. A key the library cannot describe keeps the types it was given.
        if (calls.isindexinfo(data.file, static_cast<int>(i + 1), nullptr, &actual) != 0) {
            continue;
        }
        KeyDescription& wanted = data.indexlist[i];
        if (data.check != 0 && actual.parts.size() != wanted.parts.size()) {
            match = false;
        }
        // Stops at the shorter of the two part lists, since without the check a differing number
        // of parts is let through and indexing by one list would run past the end of the other.
        for (std::size_t p = 0; p < wanted.parts.size() && p < actual.parts.size(); ++p) {
            if (data.check != 0 && (actual.parts[p].offset != wanted.parts[p].offset ||
                                    actual.parts[p].length != wanted.parts[p].length)) {
                match = false;
            }
            // The type is taken over even when no check was asked for, because MayReadAhead later
            // decides by it whether a short key may be padded. Offset and length stay as the
            // attributes gave them.
            wanted.parts[p].type = actual.parts[p].type;
        }
    }
    return match;
}

// The two library calls that are repeated while another user holds the record; Execute picks
// between them so that one waiting loop serves both.
enum class Operation { kRead, kDeleteCurrent };

// Deleting works on the library's current record, so mode and record are ignored there and
// DeleteCurrentS can pass 0 and null.
int Execute(const CallLayer& calls, FileData& data, Operation operation, int mode, char* record) {
    return operation == Operation::kRead ? calls.isread(data.file, record, mode)
                                         : calls.isdelcurr(data.file);
}

// Runs `operation`, and while the record is locked tries again every second
// on the current record, within the file's "Timeout" budget and its
// "RetryTimeout" count; the call layer's lock is let go while waiting, so
// the holder of the lock (maybe a file of this process) can release it.
int OperateWithTimeout(DBCHANDLE queue, Instance& in, Lock& lock, FileData& data,
                       Operation operation, int mode, char* record) {
    const CallLayer& calls = in.calls;
    int result = Execute(calls, data, operation, mode, record);
    // Clears the low four bits, which select the record, and puts the current-record mode in their
    // place, while the lock and isolation bits above them stay. Repeating the first mode could
    // move the file on instead of asking for the locked record again.
    int retry_mode = (mode & 0xfff0) | cisam::kCurrent;
    int retries = 0;
    // Looks at iserrno as well as the result, so it is meaningful only with the lock held and
    // before another library call.
    auto locked = [&] { return result < 0 && *calls.iserrno == kRecordLocked; };
    auto retry = [&] {
        // The retry count applies to one call and a value of 0 or less sets no limit. With a limit
        // of 3 the operation runs once and is then repeated three times; the next request to retry
        // registers DBC_STILL_EXECUTING and stops. The result stays negative with the locked
        // status, which lets AfterRead remember the record for the next ReadNextS.
        if (data.retry_timeout > 0 && retries == data.retry_timeout) {
            DBCRegisterMsgCodeS(queue, DBC_STILL_EXECUTING);
            return false;
        }
        lock.unlock();
        pause_(1);
        lock.lock();
        ++retries;
        result = Execute(calls, data, operation, retry_mode, record);
        return true;
    };
    // A timeout of 0 means no time limit: the loop ends when the record is free, when the
    // operation fails for another reason, or when the retry count is used up.
    if (data.timeout == 0) {
        while (locked() && retry()) {
        }
        return result;
    }
    // The budget is kept in the file, not in this call, so it runs on across calls that ended as
    // still executing. With 10 seconds remaining and a retry count of 3, successive calls leave 7,
    // 4 and 1; the fourth call uses the last second and reports the timeout. The order of the
    // conditions matters: a second is taken off only after a retry has really waited.
    while (data.remaining_time > 0 && locked() && retry()) {
        --data.remaining_time;
    }
    if (result < 0) {
        // Tested before the budget is refilled below. A remaining time of 0 alone is not enough,
        // since the last retry may have failed for a reason other than the lock.
        if (data.remaining_time == 0 && locked()) {
            DBCRegisterMsgS(queue, "HYT00", -1, DBC_ERROR,
                            "Timeout expired when accessing the file ", data.filename.c_str());
        }
        // A caller told that the call is still executing is expected to come again, so its reduced
        // budget is kept. After another failure the next operation starts with the full timeout.
        if (DBCGetMsgCodeS(queue) != DBC_STILL_EXECUTING) {
            data.remaining_time = data.timeout;
        }
    }
    return result;
}

// The key description numbered `key` (from 1); null with a message.
KeyDescription* KeyOf(DBCHANDLE queue, FileData& data, std::uint32_t key) {
    // Key 0 is refused here, so ReadFirstS handles its own meaning of 0 beforehand. A negative key
    // passed by ReadFirstS becomes a very large unsigned number and fails the upper test.
    if (key == 0 || key > data.indexlist.size()) {
        DBCRegisterMsgS(queue, "HY000", -1, DBC_ERROR, "Invalid key of file ",
                        data.filename.c_str());
        return nullptr;
    }
    // Points into the file's own list and does not copy, which StartOn and ReadAhead need: they
    // work out the key's index from this address.
    return &data.indexlist[key - 1];
}

// A length of 0 stands for the whole key. With parts of 4 and 6 bytes, 0 and 10 are whole and 4 is
// partial, even though it ends exactly on a part.
bool WholeKeyLength(const KeyDescription& desc, int keylen) {
    int whole = 0;
    for (const isam::KeyPart& part : desc.parts) {
        whole += part.length;
    }
    return keylen == 0 || keylen == whole;
}

// isstart on `desc` (one of the file's keys), remembering the key it chose
// on the whole key length: some libraries keep a partial length for later
// keyed reads.
int StartOn(const CallLayer& calls, FileData& data, KeyDescription& desc, int keylen, char* record,
            int mode) {
    // A start moves the file, so a record held from an earlier start no longer is the next one to
    // deliver.
    data.ahead.held = false;
    int result = calls.isstart(data.file, desc, keylen, record, mode);
    // The distance from the head of the list is the key's index counted from 0, so the second key
    // gives 1. A failed or partial start leaves -1, which makes the next ReadRandomS and ReadAhead
    // start afresh instead of relying on the library's current key.
    data.started_key = result == 0 && WholeKeyLength(desc, keylen)
                           ? static_cast<int>(&desc - data.indexlist.data())
                           : -1;
    return result;
}

int ReadMode(const FileData& data, int base, int lock) {
    // Lock flag and isolation are bits: both ask for the same lock.
    return base | (lock == 1 ? cisam::kLockRead : 0) | data.isolation_mode;
}

// A start reads ahead the record it finds: on a key the file reads by
// already (the last start was on its whole length) in one call, a keyed
// read; else a start on the whole key and a read. Always on the whole key
// (some libraries keep a start's shorter length for later keyed reads): a
// shorter key is made whole by the lowest bytes after it (the highest for a
// greater start) where every part is text in rising order, so that the
// whole key orders as its first bytes do. Not on a file whose reads take a
// lock unasked (automatic locking, an isolation level).
bool MayReadAhead(const FileData& data, const KeyDescription& desc, int keylen) {
    // A key without parts stands for record numbers and has no bytes to pad or compare. With
    // automatic locking or an isolation level, reading ahead would lock a record the caller has so
    // far only positioned on.
    if (desc.parts.empty() || data.lock_mode == cisam::kAutoLock || data.isolation_mode != 0) {
        return false;
    }
    // A whole key needs no padding and may have parts of other types. For a short one each part's
    // type must equal kCharType exactly, because in other types the lowest byte value need not
    // sort lowest.
    return WholeKeyLength(desc, keylen) ||
           std::all_of(desc.parts.begin(), desc.parts.end(),
                       [](const isam::KeyPart& part) { return part.type == cisam::kCharType; });
}

// Calls `visit(place in the record, place in the key)` for each key byte.
template <typename Visit>
void ForKeyBytes(const KeyDescription& desc, Visit visit) {
    // Walks the parts in key order, which need not be their order in the record. Parts at offset
    // 10 and offset 3, two bytes each, give the pairs (10, 0), (11, 1), (3, 2) and (4, 3).
    std::size_t at = 0;
    for (const isam::KeyPart& part : desc.parts) {
        for (int i = 0; i < part.length; ++i, ++at) {
            visit(static_cast<std::size_t>(part.offset + i), at);
        }
    }
}

// Whether two records hold the same first `keylen` bytes of the key.
bool SameKeyStart(const KeyDescription& desc, int keylen, const char* a, const char* b) {
    // The visitor cannot end the walk early, so the flag is carried along: once false it stays
    // false, and key bytes from keylen on count as equal.
    bool same = true;
    ForKeyBytes(desc, [&](std::size_t place, std::size_t at) {
        same = same && (at >= static_cast<std::size_t>(keylen) || a[place] == b[place]);
    });
    return same;
}

// The number of the key's first bytes whose places in the record are the
// bytes of `spans`, all of them and no other; 0 where they are not.
int RunKeyLength(const KeyDescription& desc, const RecordSpan* spans, std::size_t count) {
    // Comparing place - offset with the length, after checking place >= offset, avoids forming
    // offset + length, which could wrap around for large values.
    auto in_spans = [&](std::size_t place) {
        return std::any_of(spans, spans + count, [place](const RecordSpan& span) {
            return place >= span.offset && place - span.offset < span.length;
        });
    };
    // The longest run of first key bytes inside the spans.
    std::size_t first = 0;
    // Turns false at the first key byte outside the spans and never back, so only an unbroken run
    // from the start of the key is counted. For key parts (offset 0, length 4) and (offset 10,
    // length 2), the span (0, 4) gives 4, while the span (10, 2) alone gives 0.
    bool inside = true;
    ForKeyBytes(desc, [&](std::size_t place, std::size_t) {
        inside = inside && in_spans(place);
        first += inside ? 1 : 0;
    });
    // Each span byte is one of them: inside a part, within its share of them.
    auto among_first = [&](std::size_t place) {
        // Tells whether a place in the record is one of the first key bytes counted above. Each
        // part is given its share of that count: with 5 bytes over parts of 4 and 2, the shares
        // are 4 and 1. Taking the smaller of first and at keeps the unsigned subtraction from
        // going below zero for parts beyond the run.
        std::size_t at = 0;
        for (const isam::KeyPart& part : desc.parts) {
            const auto offset = static_cast<std::size_t>(part.offset);
            const std::size_t share =
                std::min(static_cast<std::size_t>(part.length), first - std::min(first, at));
            if (place >= offset && place - offset < share) {
                return true;
            }
            at += static_cast<std::size_t>(part.length);
        }
        return false;
    };
    // The reverse check. With the 4-byte run above and spans (0, 4) and (20, 2), the byte at 20 is
    // not in the run and the result is 0: records could share the key start and still differ
    // there, so passing by key would treat them as the same.
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t place = spans[i].offset; place - spans[i].offset < spans[i].length;
             ++place) {
            if (!among_first(place)) {
                return 0;
            }
        }
    }
    return static_cast<int>(first);
}

// RunKeyLength on the key the file reads by (0 where none), kept by the file
// for the next passing read of the same spans.
int RunKeyLengthOf(FileData& data, const RecordSpan* spans, std::size_t count) {
    // With no whole-key start behind it the file has no known reading key, so the answer is 0 and
    // the remembered result is left alone.
    if (data.started_key < 0) {
        return 0;
    }
    FileData::RunKey& known = data.run_key;
    // The remembered length is good only for the same key and the same spans, so a change in
    // either computes it anew. The spans are copied, which lets the caller's array go after the
    // call. A result of 0 is remembered too, sparing the walk over the key for each record.
    if (known.key != data.started_key ||
        !SameSpanList(spans, count, known.spans.data(), known.spans.size())) {
        known.key = data.started_key;
        known.spans.assign(spans, spans + count);
        known.length =
            RunKeyLength(data.indexlist[static_cast<std::size_t>(data.started_key)], spans, count);
    }
    return known.length;
}

// Reads ahead for a start of `mode` over `keylen` bytes of `record`'s key:
// 0 with the record held, or the library's failure (nothing held;
// kNoRecord where an equal start on a shorter key finds none).
int ReadAhead(const CallLayer& calls, FileData& data, KeyDescription& desc, int keylen, int mode,
              const char* record) {
    FileData::ReadAhead& ahead = data.ahead;
    // Copies maxreclen bytes, so the caller's record must be at least that long even when the key
    // takes up only a few of them. From here on the caller's buffer is only read.
    ahead.key.assign(record, record + data.maxreclen);
    const bool part = !WholeKeyLength(desc, keylen);
    if (part) {
        // For a 6-byte key and the 2 bytes "AB", a greater start looks behind "AB" followed by
        // four 0xff bytes, past the keys beginning with AB; the other modes begin at "AB" followed
        // by four zero bytes, before them.
        const char fill = mode == cisam::kGreater ? '\xff' : '\0';
        ForKeyBytes(desc, [&](std::size_t place, std::size_t at) {
            if (at >= static_cast<std::size_t>(keylen)) {
                ahead.key[place] = fill;
            }
        });
    }
    // An equal start on a short key would look for the padded value itself, so it is widened to
    // greater or equal and the record found is compared afterwards. Given "AB", finding "ABX001"
    // succeeds, while finding "AC0001" counts as no record.
    const bool equal_part = part && mode == cisam::kEqual;
    ahead.mode = equal_part ? cisam::kGreaterOrEqual : mode;
    const bool placed = data.started_key == static_cast<int>(&desc - data.indexlist.data());
    // A length of 0 starts on the whole, padded key, so on success started_key is this key.
    // SettleReadAhead relies on that whenever a record is held.
    if (!placed && StartOn(calls, data, desc, 0, ahead.key.data(), ahead.mode) < 0) {
        return -1;
    }
    // The library takes the key from the buffer and puts the record there.
    ahead.record = ahead.key;
    // When already on this key, one keyed read does the work; after a fresh start the next-record
    // mode delivers the record the start found. It reads into a copy so that the key buffer keeps
    // the search value for a possible second start. No lock is asked for, which is why ReadNextS
    // reads again when the caller wants one.
    int result = calls.isread(data.file, ahead.record.data(), placed ? ahead.mode : cisam::kNext);
    if (result == 0 && equal_part && !SameKeyStart(desc, keylen, ahead.record.data(), record)) {
        *calls.iserrno = cisam::kNoRecord;
        result = -1;
    }
    // The length is saved now, because isreclen is shared by the files of the layer and may change
    // before ReadNextS hands the record over.
    if (result == 0) {
        ahead.held = true;
        ahead.length = data.format == isam::kVariableFormat ? *calls.isreclen : data.maxreclen;
    }
    return result;
}

// Before any call but the read a read-ahead waits for: the file started
// again as the start left it, its record not yet read.
void SettleReadAhead(const CallLayer& calls, FileData& data) {
    // Store and DeleteCurrentS call this first. The held record is a copy made before their
    // change, so dropping it keeps a later ReadNextS from delivering old contents. The flag is
    // cleared ahead of the library call, and the saved key and mode repeat the start, which leaves
    // started_key valid.
    if (data.ahead.held) {
        data.ahead.held = false;
        calls.isstart(data.file, data.indexlist[static_cast<std::size_t>(data.started_key)], 0,
                      data.ahead.key.data(), data.ahead.mode);
    }
}

// What a read leaves behind: the length, the lock it should not keep, and
// the messages of a failure.
DBCRETURN AfterRead(DBCHANDLE queue, const CallLayer& calls, FileData& data, int result, int lock,
                    std::uint32_t* length, bool sequential) {
    // The caller must still hold the layer's lock, since the length and the kind of failure are
    // read from the shared variables of the last call.
    if (result == 0) {
        if (length != nullptr) {
            *length = static_cast<std::uint32_t>(
                data.format == isam::kVariableFormat ? *calls.isreclen : data.maxreclen);
        }
        // Under this isolation mode the read itself locks the record; the lock is given back at
        // once unless the caller asked to keep it.
        if (lock != 1 && data.isolation_mode == isam::kReadCommitted) {
            calls.isrelease(data.file);
        }
    } else if (sequential && *calls.iserrno == kRecordLocked) {
        // OperateWithTimeout has already put the timeout or still-executing message in the queue,
        // so none is added. The mark makes the next ReadNextS ask for this record again instead of
        // skipping it. Keyed reads pass false for sequential and report the status as an error
        // instead.
        data.locked = 1;
    } else if (EndOfData(*calls.iserrno)) {
        DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
    } else {
        RegisterStatusError(queue, "Error reading a record of file ", data, calls);
    }
    return DBCGetMsgCodeS(queue);
}

DBCRETURN NotOpen(DBCHANDLE queue) {
    DBCRegisterMsgS(queue, "HY000", -1, DBC_ERROR, kNotOpen);
    return DBCGetMsgCodeS(queue);
}

// ---- the operations, for one instance ----

template <FHFILETYPE Type>
struct Operations {
    // A function-local static per file type: built on first use, with the language making that
    // first use thread-safe, and then shared by the operations of this type.
    static Instance& In() {
        static Instance instance(CallsOf(Type));
        return instance;
    }

    static DBCRETURN InitializeS(DBCHANDLE queue) {
        In().calls.init();
        return DBCGetMsgCodeS(queue);
    }

    static DBCRETURN TerminateS(DBCHANDLE queue) {
        In().calls.term();
        return DBCGetMsgCodeS(queue);
    }

    static std::int32_t GetRecordCountS(DBCHANDLE queue, const KSTCHAR_T* name,
                                        const KSTCHAR_T* attrs) {
        Instance& in = In();
        // The count needs no mode from the caller, so a fixed one is parsed in its place.
        FileData* data =
            MakeFile(queue, in, name, "Mode=Input;Access=Sequential;Lock=Manual", attrs, true);
        if (data == nullptr) {
            return 0;
        }
        std::int32_t count = 0;
        // The recording mode of the attributes: a variable-length file opens
        // only as one.
        int file = in.calls.isopen(data->filename_s.data(), data->format);
        // The third number of isindexinfo is the record count. The array starts at zero and is
        // read only after a successful call; a file that cannot be opened or described therefore
        // counts as 0 records.
        std::int32_t info[3] = {0, 0, 0};
        if (file >= 0) {
            if (in.calls.isindexinfo(file, 0, info, nullptr) == 0) {
                count = info[2];
            }
            in.calls.isclose(file);
        }
        delete data;
        return count;
    }

    static DBCHANDLE OpenFileS(DBCHANDLE queue, const KSTCHAR_T* name, const KSTCHAR_T* mode,
                               const KSTCHAR_T* attrs) {
        Instance& in = In();
        FileData* data = MakeFile(queue, in, name, mode, attrs, true);
        if (data == nullptr) {
            return nullptr;
        }
        // Held from the open to the end of the layout check, as both read status variables that
        // another file of the same layer could overwrite.
        Lock lock(in.mutex);
        // Record format, access and locking are separate flags of the open mode, so adding them
        // combines them.
        data->file =
            OpenWithRetry(in, lock, *data, data->format + data->access_mode + data->lock_mode);
        if (data->file < 0) {
            RegisterStatusError(queue, "Error opening file ", *data, in.calls);
            delete data;
            return nullptr;
        }
        bool match = MatchesDescription(in.calls, *data);
        // Runs after MatchesDescription because that is what copies the part types from the file,
        // and before a start hands the descriptions to the library.
        for (KeyDescription& desc : data->indexlist) {
            in.calls.make_native(desc);
        }
        if (!match) {
            // The library's file is closed while the lock is held. The message can wait until
            // after the unlock because its status text is fixed.
            in.calls.isclose(data->file);
            lock.unlock();
            RegisterError(queue, "Error opening file ", *data, kCheckStatus);
            delete data;
            return nullptr;
        }
        return data;
    }

    static DBCRETURN CloseFileS(DBCHANDLE queue, DBCHANDLE handle) {
        FileData* data = FileOf(handle);
        // Unlike the other operations on a handle, closing a null one is not an error and leaves
        // the queue as it was.
        if (data == nullptr) {
            return DBCGetMsgCodeS(queue);
        }
        Instance& in = In();
        if (data->file > 0) {
            Lock lock(in.mutex);
            if (in.calls.isclose(data->file) < 0) {
                RegisterStatusError(queue, "Error closing file ", *data, in.calls);
            }
        }
        // The record goes even when the library's close failed, so the handle must not be used
        // again after this call, whatever it returned.
        delete data;
        return DBCGetMsgCodeS(queue);
    }

    static DBCRETURN CreateFileS(DBCHANDLE queue, const KSTCHAR_T* name, const KSTCHAR_T* attrs) {
        Instance& in = In();
        FileData* data = MakeFile(queue, in, name, nullptr, attrs, false);
        if (data == nullptr) {
            return DBCGetMsgCodeS(queue);
        }
        Lock lock(in.mutex);
        // A trial open tells whether the file is there; a file found is closed again and refused,
        // never overwritten. If the trial fails for whatever reason, isbuild below decides and
        // reports.
        int existing = in.calls.isopen(data->filename_s.data(), data->format + 0x400);
        if (existing >= 0) {
            in.calls.isclose(existing);
            DBCRegisterMsgS(queue, "HY000", -1, DBC_ERROR, "File already exists ",
                            data->filename.c_str());
            delete data;
            return DBCGetMsgCodeS(queue);
        }
        // isbuild takes the shortest record length of a variable-length file from this shared
        // variable, so it is set after the trial open and under the lock. MatchesDescription
        // compares the same variable when the file is opened later.
        if (data->format == isam::kVariableFormat) {
            *in.calls.isreclen = data->minreclen;
        }
        // The first described key becomes the file's primary key, so the attributes must have
        // yielded at least one.
        int file = in.calls.isbuild(data->filename_s.data(), data->maxreclen, data->indexlist[0],
                                    0x802 + data->format);
        if (file < 0) {
            RegisterStatusError(queue, "Error creating file ", *data, in.calls);
        } else {
            // The remaining keys are added one at a time. A failure gives a warning with that
            // key's status and the loop goes on, so the file exists afterwards without that key
            // and the call does not count as failed.
            for (std::size_t i = 1; i < data->indexlist.size(); ++i) {
                if (in.calls.isaddindex(file, data->indexlist[i]) < 0) {
                    DBCRegisterMsgS(queue, "01000", 1, DBC_SUCCESS_WITH_INFO,
                                    "Error creating key of file ", data->filename.c_str(),
                                    StatusText(in.calls).c_str());
                }
            }
            in.calls.isclose(file);
        }
        delete data;
        return DBCGetMsgCodeS(queue);
    }

    static DBCRETURN DeleteFileS(DBCHANDLE queue, const KSTCHAR_T* name, const KSTCHAR_T* attrs) {
        Instance& in = In();
        FileData* data = MakeFile(queue, in, name, nullptr, attrs, false);
        if (data == nullptr) {
            return DBCGetMsgCodeS(queue);
        }
        Lock lock(in.mutex);
        if (in.calls.iserase(data->filename_s.data()) < 0) {
            RegisterStatusError(queue, "Unable to delete file ", *data, in.calls);
        }
        delete data;
        return DBCGetMsgCodeS(queue);
    }

    static DBCRETURN ReadFirstS(DBCHANDLE queue, DBCHANDLE handle, int key, int lock_flag,
                                std::uint32_t* length, void* record) {
        FileData* data = FileOf(handle);
        if (data == nullptr) {
            return NotOpen(queue);
        }
        Instance& in = In();
        // Key 0 stands for the first key of the list, the same one that key 1 names.
        KeyDescription* desc = &data->indexlist[0];
        if (key != 0) {
            desc = KeyOf(queue, *data, static_cast<std::uint32_t>(key));
            if (desc == nullptr) {
                return DBCGetMsgCodeS(queue);
            }
        }
        Lock lock(in.mutex);
        // The file is placed anew, so a record an earlier read found locked must not be asked for
        // again by the next ReadNextS.
        data->locked = 0;
        auto* bytes = static_cast<char*>(record);
        if (StartOn(in.calls, *data, *desc, 0, bytes, cisam::kFirst) < 0) {
            // Passing false for sequential keeps a failed start from marking a record as locked:
            // no record has been reached yet. An end-of-data status becomes DBC_NO_DATA, the rest
            // an error.
            return AfterRead(queue, in.calls, *data, -1, lock_flag, length, false);
        }
        int result = OperateWithTimeout(queue, in, lock, *data, Operation::kRead,
                                        ReadMode(*data, cisam::kNext, lock_flag), bytes);
        return AfterRead(queue, in.calls, *data, result, lock_flag, length, true);
    }

    static DBCRETURN ReadNextS(DBCHANDLE queue, DBCHANDLE handle, int lock_flag,
                               std::uint32_t* length, void* record) {
        FileData* data = FileOf(handle);
        if (data == nullptr) {
            return NotOpen(queue);
        }
        Instance& in = In();
        Lock lock(in.mutex);
        // After a read that ended on a locked record the same record is asked for again, since
        // going on to the next would skip it. The mark is cleared here, and AfterRead sets it
        // again if the record is still locked.
        int base = data->locked != 0 ? cisam::kCurrent : cisam::kNext;
        data->locked = 0;
        if (data->ahead.held) {
            data->ahead.held = false;
            // Without a lock request the held copy is the answer and the library is not called.
            // The library already stands on that record, so the following next-record read goes on
            // behind it. A copy carries no lock, so a caller who wants one gets the record read
            // again.
            if (lock_flag != 1) {
                std::copy_n(data->ahead.record.data(), data->ahead.length,
                            static_cast<char*>(record));
                if (length != nullptr) {
                    *length = static_cast<std::uint32_t>(data->ahead.length);
                }
                return DBCGetMsgCodeS(queue);
            }
            base = cisam::kCurrent;  // the record read ahead, now with its lock
        }
        int result =
            OperateWithTimeout(queue, in, lock, *data, Operation::kRead,
                               ReadMode(*data, base, lock_flag), static_cast<char*>(record));
        return AfterRead(queue, in.calls, *data, result, lock_flag, length, true);
    }

    // See IsamReadNextPassing. The library takes the key value from the
    // record buffer, where it delivers the run's last record.
    static bool ReadNextPassingS(DBCHANDLE queue, DBCHANDLE handle, const RecordSpan* spans,
                                 std::size_t count, const void* current,
                                 std::uint32_t current_length, std::uint64_t& passed,
                                 std::uint32_t* length, void* record, void* previous,
                                 bool& run_ended) {
        // The return value tells whether this call did the work: false means nothing was read and
        // the caller has to read in the ordinary way, true means the outcome is in the queue and
        // the output arguments. Variable-length files, automatic locking and isolation levels are
        // declined.
        run_ended = false;
        FileData* data = FileOf(handle);
        if (data == nullptr || current == nullptr || record == nullptr ||
            data->format == isam::kVariableFormat ||
            current_length != static_cast<std::uint32_t>(data->maxreclen) ||
            data->lock_mode == cisam::kAutoLock || data->isolation_mode != 0) {
            return false;
        }
        Instance& in = In();
        Lock lock(in.mutex);
        const int keylen = RunKeyLengthOf(*data, spans, count);
        // Declines when no run length fits the spans, when a locked record is waiting to be read
        // again, when a record read ahead has not been delivered yet, or when the layer cannot
        // read runs on this file. In the middle two cases the library's position is not simply
        // behind the caller's current record.
        if (keylen == 0 || data->locked != 0 || data->ahead.held ||
            !in.calls.readsruns(data->file)) {
            return false;
        }
        auto* bytes = static_cast<char*>(record);
        // The key value has to be in the output buffer before the call. With one buffer for both
        // it is there already, and copying a range onto itself is avoided.
        if (record != current) {
            std::copy_n(static_cast<const char*>(current), current_length, bytes);
        }
        unsigned int run = 0;
        const int result = in.calls.isreadrun(data->file, bytes, keylen, &run);
        // Neither passed nor run_ended is changed here, so the caller cannot use a partial count;
        // true is returned because the error is already in the queue.
        if (result != 0 && run > 0) {
            // Records passed, the last of which could not be read: no count stands.
            RegisterStatusError(queue, "Error reading a record of file ", *data, in.calls);
            return true;
        }
        passed += run;
        run_ended = result == 0 && run > 0;
        AfterRead(queue, in.calls, *data, result, 0, length, true);
        // AfterRead has to come first, as it fills in the length used for this copy. The copy is
        // left out when the caller gave no such buffer or when it is the one holding the current
        // record.
        if (run_ended && previous != nullptr && previous != current && length != nullptr) {
            std::copy_n(bytes, *length, static_cast<char*>(previous));
        }
        return true;
    }

    static DBCRETURN StartS(DBCHANDLE queue, DBCHANDLE handle, std::uint32_t key,
                            std::uint32_t key_length, int relation, void* record) {
        FileData* data = FileOf(handle);
        if (data == nullptr) {
            return NotOpen(queue);
        }
        KeyDescription* desc = KeyOf(queue, *data, key);
        if (desc == nullptr) {
            return DBCGetMsgCodeS(queue);
        }
        // A relation other than these three becomes -1 and is answered with DBC_NO_DATA before the
        // library is called.
        int mode = relation == FH_EQUAL              ? cisam::kEqual
                   : relation == FH_GREATER          ? cisam::kGreater
                   : relation == FH_GREATER_OR_EQUAL ? cisam::kGreaterOrEqual
                                                     : -1;
        if (mode < 0) {
            DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
            return DBCGetMsgCodeS(queue);
        }
        Instance& in = In();
        Lock lock(in.mutex);
        // Both leftovers of earlier reads are dropped before the new start, so that a failure
        // below cannot leave an old record to be delivered.
        data->locked = 0;
        data->ahead.held = false;
        if (MayReadAhead(*data, *desc, static_cast<int>(key_length))) {
            // On success the record stays inside the file for ReadNextS, and the caller's buffer
            // is unchanged, as after a plain start. An end-of-data status is final, since a plain
            // start would find nothing either; other failures add no message and fall through to
            // the start below.
            if (ReadAhead(in.calls, *data, *desc, static_cast<int>(key_length), mode,
                          static_cast<const char*>(record)) == 0) {
                return DBCGetMsgCodeS(queue);
            }
            if (EndOfData(*in.calls.iserrno)) {
                DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
                return DBCGetMsgCodeS(queue);
            }
            // Any other failure (a record locked): the start as asked.
        }
        if (StartOn(in.calls, *data, *desc, static_cast<int>(key_length),
                    static_cast<char*>(record), mode) < 0) {
            if (EndOfData(*in.calls.iserrno)) {
                DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
            } else {
                RegisterStatusError(queue, "Error reading a record of file ", *data, in.calls);
            }
        }
        return DBCGetMsgCodeS(queue);
    }

    static DBCRETURN ReadRandomS(DBCHANDLE queue, DBCHANDLE handle, std::uint32_t key,
                                 int lock_flag, std::uint32_t* length, void* record) {
        FileData* data = FileOf(handle);
        if (data == nullptr) {
            return NotOpen(queue);
        }
        KeyDescription* desc = KeyOf(queue, *data, key);
        if (desc == nullptr) {
            return DBCGetMsgCodeS(queue);
        }
        Instance& in = In();
        Lock lock(in.mutex);
        data->ahead.held = false;  // this read places the file anew
        auto* bytes = static_cast<char*>(record);
        // On the key of the last start an equal read finds the record by
        // itself (on a server: one request instead of two); a key of no
        // parts (record numbers) always starts.
        int result = 0;
        // The stored key counts from 0 and the argument from 1, so key 2 matches a started_key of
        // 1. On a match one equal read is enough. Otherwise an equal start finds the record and a
        // next-record read delivers it, and the start leaves this key remembered, so a second read
        // by the same key takes the short way.
        int base = cisam::kEqual;
        if (data->started_key != static_cast<int>(key) - 1 || desc->parts.empty()) {
            result = StartOn(in.calls, *data, *desc, 0, bytes, cisam::kEqual);
            base = cisam::kNext;
        }
        if (result == 0) {
            result = OperateWithTimeout(queue, in, lock, *data, Operation::kRead,
                                        ReadMode(*data, base, lock_flag), bytes);
        }
        // A failed start arrives here with its own status, so a key value that is not in the file
        // ends as DBC_NO_DATA. A locked record is reported as an error, as sequential is false.
        return AfterRead(queue, in.calls, *data, result, lock_flag, length, false);
    }

    static DBCRETURN WriteS(DBCHANDLE queue, DBCHANDLE handle, std::uint32_t, std::uint32_t length,
                            void* record) {
        // The record number is ignored: the library places the record by its keys. The member
        // pointer selects the layer's write call, and no lock is released afterwards.
        return Store(queue, handle, length, record, &CallLayer::iswrite, false);
    }

    static DBCRETURN RewriteCurrentS(DBCHANDLE queue, DBCHANDLE handle, std::uint32_t length,
                                     void* record) {
        return Store(queue, handle, length, record, &CallLayer::isrewcurr, true);
    }

    // Writes the record with `store` (a variable-length file takes its
    // length first); with `release` the record's lock goes afterwards.
    static DBCRETURN Store(DBCHANDLE queue, DBCHANDLE handle, std::uint32_t length, void* record,
                           int (*CallLayer::*store)(int, char*), bool release) {
        FileData* data = FileOf(handle);
        if (data == nullptr) {
            return NotOpen(queue);
        }
        // Checked before the lock is taken and before the file is moved, so a refused record
        // changes nothing. With a maxreclen of 80, 80 bytes pass and 81 do not.
        if (!RecordFits(queue, length, static_cast<std::uint32_t>(data->maxreclen),
                        data->filename.c_str())) {
            return DBCGetMsgCodeS(queue);
        }
        Instance& in = In();
        Lock lock(in.mutex);
        // Comes before isreclen is set, so that the length is stored directly before the call that
        // uses it, with no other library call in between.
        SettleReadAhead(in.calls, *data);
        if (data->format == isam::kVariableFormat) {
            *in.calls.isreclen = static_cast<int>(length);
        }
        if ((in.calls.*store)(data->file, static_cast<char*>(record)) < 0) {
            RegisterStatusError(queue, "Error writing a record of file ", *data, in.calls);
        }
        // Released whether or not the rewrite succeeded, but only after the error text was built,
        // because isrelease may replace the status variables.
        if (release) {
            in.calls.isrelease(data->file);
        }
        return DBCGetMsgCodeS(queue);
    }

    static DBCRETURN DeleteCurrentS(DBCHANDLE queue, DBCHANDLE handle, std::uint32_t, void*) {
        FileData* data = FileOf(handle);
        if (data == nullptr) {
            return NotOpen(queue);
        }
        Instance& in = In();
        Lock lock(in.mutex);
        SettleReadAhead(in.calls, *data);
        if (OperateWithTimeout(queue, in, lock, *data, Operation::kDeleteCurrent, 0, nullptr) < 0) {
            // Saved before the branches below. No current record gives a warning with the status,
            // so the caller may carry on. A locked record adds no message, since
            // OperateWithTimeout has already registered the timeout or still-executing code.
            int iserrno = *in.calls.iserrno;
            if (iserrno == cisam::kNoCurrent) {
                DBCRegisterMsgS(queue, "01000", 1, DBC_SUCCESS_WITH_INFO,
                                "Error deleteing a record from file ", data->filename.c_str(),
                                StatusText(in.calls).c_str());
            } else if (iserrno != kRecordLocked) {
                RegisterStatusError(queue, "Error deleteing a record from file ", *data, in.calls);
            }
        }
        // Placed last so that the messages above still see the delete's own status; its own result
        // is not reported.
        in.calls.isrelease(data->file);
        return DBCGetMsgCodeS(queue);
    }

    static DBCRETURN ReleaseS(DBCHANDLE queue, DBCHANDLE handle) {
        FileData* data = FileOf(handle);
        if (data == nullptr) {
            return NotOpen(queue);
        }
        Instance& in = In();
        Lock lock(in.mutex);
        if (in.calls.isrelease(data->file) < 0) {
            RegisterStatusError(queue, "Error releasing a record of file ", *data, in.calls);
        }
        return DBCGetMsgCodeS(queue);
    }

    static DBCRETURN GetFileInfoS(DBCHANDLE queue, const KSTCHAR_T* name, KSTCHAR_T* attrs,
                                  int* capacity) {
        Instance& in = In();
        // The attributes buffer serves both ways: its contents are parsed here as input, and
        // further down the same buffer receives the description.
        FileData* data = MakeFile(queue, in, name, nullptr, attrs, false);
        if (data == nullptr) {
            return DBCGetMsgCodeS(queue);
        }
        Lock lock(in.mutex);
        // Two fixed modes are tried, one after the other, without the format the attributes named,
        // since the format is part of what the caller wants to learn.
        int file = in.calls.isopen(data->filename_s.data(), 0x400);
        if (file < 0) {
            file = in.calls.isopen(data->filename_s.data(), 0x410);
        }
        if (file < 0) {
            // A file that opens in neither mode is taken as not of this type and reported as no
            // data, not as an error, which lets a caller go on to ask another back end.
            DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
        } else {
            std::string text = isam::DescribeFile(in.calls, file);
            // The capacity goes in as the size of the buffer and comes back as the full length of
            // the description, not the number of characters copied. With a capacity of 256 and a
            // text of 300, the caller gets 300 and can tell that the buffer was too small. The
            // file is still open, as DescribeFile reads from it.
            if (attrs != nullptr && capacity != nullptr) {
                DBCStrCpyS(queue, attrs, *capacity, text.c_str(), DBC_NTS);
                *capacity = static_cast<int>(text.size());
            }
            in.calls.isclose(file);
        }
        delete data;
        return DBCGetMsgCodeS(queue);
    }
};

}  // namespace

// Each instance's operations under its prefix, and its table of them.
#define KS_ISAM_BACKEND_DEFINE(PREFIX, Type, table)                                               \
    DBCRETURN PREFIX##InitializeS(DBCHANDLE hMsgQueue) {                                          \
        return Operations<Type>::InitializeS(hMsgQueue);                                          \
    }                                                                                             \
    DBCRETURN PREFIX##TerminateS(DBCHANDLE hMsgQueue) {                                           \
        return Operations<Type>::TerminateS(hMsgQueue);                                           \
    }                                                                                             \
    std::int32_t PREFIX##GetRecordCountS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName,          \
                                         const KSTCHAR_T* Attributes) {                           \
        return Operations<Type>::GetRecordCountS(hMsgQueue, FileName, Attributes);                \
    }                                                                                             \
    DBCHANDLE PREFIX##OpenFileS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName,                   \
                                const KSTCHAR_T* Mode, const KSTCHAR_T* Attributes) {             \
        return Operations<Type>::OpenFileS(hMsgQueue, FileName, Mode, Attributes);                \
    }                                                                                             \
    DBCRETURN PREFIX##CloseFileS(DBCHANDLE hMsgQueue, DBCHANDLE hFile) {                          \
        return Operations<Type>::CloseFileS(hMsgQueue, hFile);                                    \
    }                                                                                             \
    DBCRETURN PREFIX##CreateFileS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName,                 \
                                  const KSTCHAR_T* Attributes) {                                  \
        return Operations<Type>::CreateFileS(hMsgQueue, FileName, Attributes);                    \
    }                                                                                             \
    DBCRETURN PREFIX##DeleteFileS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName,                 \
                                  const KSTCHAR_T* Attributes) {                                  \
        return Operations<Type>::DeleteFileS(hMsgQueue, FileName, Attributes);                    \
    }                                                                                             \
    DBCRETURN PREFIX##ReadFirstS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, int Key, int Lock,         \
                                 std::uint32_t* Length, void* Record) {                           \
        return Operations<Type>::ReadFirstS(hMsgQueue, hFile, Key, Lock, Length, Record);         \
    }                                                                                             \
    DBCRETURN PREFIX##ReadNextS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, int Lock,                   \
                                std::uint32_t* Length, void* Record) {                            \
        return Operations<Type>::ReadNextS(hMsgQueue, hFile, Lock, Length, Record);               \
    }                                                                                             \
    DBCRETURN PREFIX##StartS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Key,             \
                             std::uint32_t KeyLength, int Relation, void* Record) {               \
        return Operations<Type>::StartS(hMsgQueue, hFile, Key, KeyLength, Relation, Record);      \
    }                                                                                             \
    DBCRETURN PREFIX##ReadRandomS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Key,        \
                                  int Lock, std::uint32_t* Length, void* Record) {                \
        return Operations<Type>::ReadRandomS(hMsgQueue, hFile, Key, Lock, Length, Record);        \
    }                                                                                             \
    DBCRETURN PREFIX##WriteS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t RecordNumber,    \
                             std::uint32_t Length, void* Record) {                                \
        return Operations<Type>::WriteS(hMsgQueue, hFile, RecordNumber, Length, Record);          \
    }                                                                                             \
    DBCRETURN PREFIX##RewriteCurrentS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Length, \
                                      void* Record) {                                             \
        return Operations<Type>::RewriteCurrentS(hMsgQueue, hFile, Length, Record);               \
    }                                                                                             \
    DBCRETURN PREFIX##DeleteCurrentS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Length,  \
                                     void* Record) {                                              \
        return Operations<Type>::DeleteCurrentS(hMsgQueue, hFile, Length, Record);                \
    }                                                                                             \
    DBCRETURN PREFIX##ReleaseS(DBCHANDLE hMsgQueue, DBCHANDLE hFile) {                            \
        return Operations<Type>::ReleaseS(hMsgQueue, hFile);                                      \
    }                                                                                             \
    DBCRETURN PREFIX##GetFileInfoS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName,                \
                                   KSTCHAR_T* Attributes, int* cAttributesMax) {                  \
        return Operations<Type>::GetFileInfoS(hMsgQueue, FileName, Attributes, cAttributesMax);   \
    }                                                                                             \
    constexpr BackEnd table = {PREFIX##InitializeS,                                               \
                               PREFIX##TerminateS,                                                \
                               PREFIX##GetRecordCountS,                                           \
                               PREFIX##OpenFileS,                                                 \
                               PREFIX##CloseFileS,                                                \
                               PREFIX##CreateFileS,                                               \
                               PREFIX##DeleteFileS,                                               \
                               PREFIX##ReadFirstS,                                                \
                               PREFIX##ReadNextS,                                                 \
                               PREFIX##StartS,                                                    \
                               PREFIX##ReadRandomS,                                               \
                               PREFIX##WriteS,                                                    \
                               PREFIX##RewriteCurrentS,                                           \
                               PREFIX##DeleteCurrentS,                                            \
                               PREFIX##ReleaseS,                                                  \
                               PREFIX##GetFileInfoS,                                              \
                               nullptr,                                                           \
                               nullptr};

// Each line creates the sixteen prefixed functions and the table that points to them. The table is
// filled by position, so its order must follow the members of BackEnd. The two null entries at its
// end are the relative-key operations, which these file types lack.
KS_ISAM_BACKEND_DEFINE(CISAM, FH_CISAM, kCisamBackEnd)
KS_ISAM_BACKEND_DEFINE(DISAM, FH_DISAM, kDisamBackEnd)
KS_ISAM_BACKEND_DEFINE(MBP1K, FH_MBP1K, kMbp1kBackEnd)
KS_ISAM_BACKEND_DEFINE(MBP4K, FH_MBP4K, kMbp4kBackEnd)

bool IsamReadNextPassing(FHFILETYPE Type, DBCHANDLE hMsgQueue, DBCHANDLE hFile,
                         const RecordSpan* Spans, std::size_t Count, const void* Current,
                         std::uint32_t CurrentLength, std::uint64_t& Passed, std::uint32_t* Length,
                         void* Record, void* Previous, bool& RunEnded) {
    // Set before the type is looked at, so the caller finds it defined even when the call is
    // declined.
    RunEnded = false;
    // Only a handle the back end of its type opened itself.
    auto pass = [&](auto operations, const BackEnd& own) {
        // FileOf casts the handle without a check, so a handle made by a back end put in through
        // InstallBackEnd must not get there. The comparison short-circuits to false in that case,
        // and the caller falls back to its ordinary reads. The first parameter is an empty object
        // that only carries the type of the operations.
        return BackEndOf(Type) == &own &&
               decltype(operations)::ReadNextPassingS(hMsgQueue, hFile, Spans, Count, Current,
                                                      CurrentLength, Passed, Length, Record,
                                                      Previous, RunEnded);
    };
    // Turns the run-time type into the template argument, pairing each set of operations with its
    // own table; a mismatched pair would defeat the check above. Other file types are declined.
    switch (Type) {
        case FH_CISAM:
            return pass(Operations<FH_CISAM>{}, kCisamBackEnd);
        case FH_DISAM:
            return pass(Operations<FH_DISAM>{}, kDisamBackEnd);
        case FH_MBP1K:
            return pass(Operations<FH_MBP1K>{}, kMbp1kBackEnd);
        case FH_MBP4K:
            return pass(Operations<FH_MBP4K>{}, kMbp4kBackEnd);
        default:
            return false;
    }
}

// Returns the pause it replaces so that a test can put it back; null brings back the real sleep. A
// recording pause sees 2, 4 and 8 from an open that keeps running out of files, and 1 for each
// retry on a locked record.
IsamPause SetIsamPause(IsamPause pause) {
    IsamPause previous = pause_;
    pause_ = pause != nullptr ? pause : PauseWithSleep;
    return previous;
}

}  // namespace ks::files
