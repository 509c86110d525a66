// What a table handle knows of the bytes its file's records hold in a key:
// where no record holds a byte with other forms in an equal text, an equal
// text is read by key with one start instead of one per region of its
// forms.
//
// A handle learns it for a key by reading the key's records once, after
// the key was asked about a few times (a single lookup does not pay a
// read of the whole file), and notes every record it writes from then on.
// Having forgotten it (a write it cannot account for, below), it learns
// again only after a lookup per few dozen of the records it read: the
// lookups between writes pay for the reading, not each write.
// Only a handle kept for later statements learns: one opened for a
// statement alone (a file whose status the kept handles do not cover, any
// file on Windows) would read the whole key in every statement.
// Writes through another handle: a handle of a GnuCOBOL file is taken again
// for a statement only while the file's status is the one read before it
// was opened (lib/sql/kepttable.h), so another process's or statement's
// write gives the next statement a new handle, which knows nothing yet; a
// temporary file counts its changes, and a count moved by another handle
// makes the handle learn again. What a handle of a temporary file knows,
// and each write it notes, is left for the process's other handles of the
// file: one that would learn takes it instead of reading the key, while the
// file's count of changes is the one it was known at (a read handle is
// opened anew for the statement after another's write). A D-ISAM handle is kept across other
// processes' writes (the ISAM library reads them at once), so what it knows
// holds while its data file's status is the one read before it learned,
// and only once that status lies behind the clock (a write within the same
// tick of the file's times could leave it as it was); its own writes change
// that status, and it learns again. The status is read once per statement
// (when the handle is lent to it) and after each of the handle's own
// writes: a record of another form that another process writes while a
// statement runs may be missed by that statement's later lookups, as if
// written after it; the next statement sees it.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/datasrc/dsaccess.h"
#include "lib/datasrc/tabledata.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/strings/textforms.h"
#include "lib/files/backends/isam_backend.h"
#include "lib/files/fh.h"
#include "lib/files/tempindex/tempindex.h"

namespace {

// Lookups asked about a key before its records are read.
constexpr int kAsksBeforeLearning = 8;
// A handle that forgot the key (a write it cannot account for) reads its
// records again only after a lookup per this many of them: each lookup
// asked meanwhile starts every form of its text, which costs about what
// reading a few dozen records does, so the lookups after a write cost what
// they read, not the table, however often writes come.
constexpr std::uint64_t kRecordsPerAsk = 32;

int AsksBeforeLearning(const KeyBytesSeen& seen) {
    return static_cast<int>(std::min<std::uint64_t>(
        INT_MAX, std::max<std::uint64_t>(kAsksBeforeLearning, seen.records / kRecordsPerAsk)));
}

// Forgets what was learned; how many records that took stays.
void Forget(KeyBytesSeen& seen) {
    const std::uint64_t records = seen.records;
    seen = KeyBytesSeen{};
    seen.records = records;
}
constexpr int kDisamFileType = 8;
constexpr int kTemporaryFileType = 11;

bool OnDisam(const TABLEDATA& t) {
    return t.table->filetype == kDisamFileType;
}

// A D-ISAM table's data file's status, where it can be trusted to tell
// every later write; false otherwise (a name with a variable, a remote
// file, a change too recent).
bool SettledDataStamp(const TABLEDATA& t, ks::os::FileStamp& stamp) {
    if (t.table->filename == nullptr || std::strchr(t.table->filename, '$') != nullptr) {
        return false;
    }
    const std::int64_t before = ks::os::NowNanoseconds();
    return ks::os::StampFile(ks::files::IsamFileName(t.table->filename) + ".dat", stamp) &&
           ks::os::SettledStamp(stamp, before);
}

// A temporary file's number and count of changes; false for any other file.
bool TemporaryStamp(const TABLEDATA& t, std::uint64_t& serial, std::uint64_t& changes) {
    const auto* file = static_cast<const FILEDATA*>(t.handle);
    return t.table->filetype == kTemporaryFileType && file != nullptr &&
           file->type == kTemporaryFileType && TEMPStampHandleS(file->handle, serial, changes);
}

// The count of changes of a temporary file; 0 for any other file.
std::uint64_t ChangesOf(const TABLEDATA& t) {
    std::uint64_t serial = 0;
    std::uint64_t changes = 0;
    return TemporaryStamp(t, serial, changes) ? changes : 0;
}

using KeyPieces = std::vector<std::pair<DBCLEN, DBCLEN>>;  // offset and count in the record

KeyPieces PiecesOf(const TABLEDATA& t, int key) {
    KeyPieces pieces;
    ForKeyBytes(t, key, DBCLEN{1} << 30, [&](DBCLEN offset, DBCLEN count) {
        pieces.emplace_back(offset, count);
        return true;
    });
    return pieces;
}

// What a handle of this process knew of a key of a temporary file, at the
// file's count of changes then.
struct KnownKeyBytes {
    std::uint64_t serial = 0;
    KeyPieces pieces;
    std::uint64_t changes = 0;
    std::vector<bool> other_forms;
    std::uint64_t records = 0;
};
// The keys known, the latest first; the oldest goes when there are too many.
constexpr std::size_t kKnownKeys = 64;
std::mutex known_keys_mutex;
std::deque<KnownKeyBytes> known_keys;

std::deque<KnownKeyBytes>::iterator FindKnown(std::uint64_t serial, const KeyPieces& pieces) {
    return std::find_if(known_keys.begin(), known_keys.end(), [&](const KnownKeyBytes& known) {
        return known.serial == serial && known.pieces == pieces;
    });
}

// Leaves what the handle knows of a temporary file's key, while the file's
// count of changes is the one it knows it at, for the file's other handles.
void Share(const TABLEDATA& t, int key, const KeyBytesSeen& seen) {
    std::uint64_t serial = 0;
    std::uint64_t changes = 0;
    if (!seen.learned || !TemporaryStamp(t, serial, changes) || changes != seen.changes) {
        return;
    }
    KeyPieces pieces = PiecesOf(t, key);
    std::lock_guard lock(known_keys_mutex);
    auto found = FindKnown(serial, pieces);
    if (found == known_keys.end()) {
        if (known_keys.size() == kKnownKeys) {
            known_keys.pop_back();
        }
        found = known_keys.emplace(known_keys.begin());
        found->serial = serial;
        found->pieces = std::move(pieces);
    }
    found->changes = changes;
    found->other_forms = seen.other_forms;
    found->records = seen.records;
}

// Takes what another handle knew of the key, where the file has not
// changed since; false otherwise.
bool TakeShared(const TABLEDATA& t, int key, KeyBytesSeen& seen) {
    std::uint64_t serial = 0;
    std::uint64_t changes = 0;
    if (!TemporaryStamp(t, serial, changes)) {
        return false;
    }
    const KeyPieces pieces = PiecesOf(t, key);
    std::lock_guard lock(known_keys_mutex);
    const auto found = FindKnown(serial, pieces);
    if (found == known_keys.end() || found->changes != changes) {
        return false;
    }
    seen.changes = changes;
    seen.other_forms = found->other_forms;
    seen.asked_count = 0;
    seen.records = found->records;
    seen.learned = true;
    return true;
}

DBCLEN KeyLength(const TABLEDATA& t, int key) {
    DBCLEN length = 0;
    for (const auto& piece : PiecesOf(t, key)) {
        length += piece.second;
    }
    return length;
}

// Marks the key bytes of `record` that have other forms.
void Note(const TABLEDATA& t, int key, const KSBYTE_T* record, KeyBytesSeen& seen) {
    seen.asked_count = 0;
    std::size_t at = 0;
    ForKeyBytes(t, key, static_cast<DBCLEN>(seen.other_forms.size()),
                [&](DBCLEN offset, DBCLEN count) {
                    for (DBCLEN i = 0; i < count; ++i, ++at) {
                        if (ks::dbc::HasOtherForms(record[offset + i])) {
                            seen.other_forms[at] = true;
                        }
                    }
                    return true;
                });
}

// Reads every record of the key into a buffer of its own, leaving the
// handle's buffer as it was (and not counting the reads as an access
// path's); the file's position is the caller's to set again. False,
// knowing nothing, where a read fails.
bool Learn(TABLEDATA& t, int key, KeyBytesSeen& seen) {
    DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
    if (queue == nullptr) {
        return false;
    }
    seen.changes = ChangesOf(t);
    seen.other_forms.assign(static_cast<std::size_t>(KeyLength(t, key)), false);
    seen.asked_count = 0;
    t.passing_read.count = 0;
    std::vector<KSBYTE_T> record(t.record.size());
    std::uint32_t length = 0;
    constexpr int kNoLock = 0;
    seen.records = 0;
    DBCRETURN rc = FHReadFirstS(queue, t.handle, key, kNoLock, &length, record.data());
    while (rc == DBC_SUCCESS) {
        ++seen.records;
        Note(t, key, record.data(), seen);
        std::fill(record.begin(), record.end(), KSBYTE_T{0});
        rc = FHReadNextS(queue, t.handle, kNoLock, &length, record.data());
    }
    DBCDestroyMsgQueueS(queue);
    seen.learned = rc == DBC_NO_DATA;
    if (!seen.learned) {
        seen.asks = 0;  // asked as many times again before the next try
    }
    Share(t, key, seen);
    return seen.learned;
}

// Whether no record holds a byte with other forms in the `count` key
// bytes from `from`; false for bytes beyond the key.
bool NoOtherForms(const KeyBytesSeen& seen, DBCLEN from, DBCLEN count) {
    const auto end = static_cast<std::size_t>(from + count);
    if (end > seen.other_forms.size()) {
        return false;
    }
    for (auto at = static_cast<std::size_t>(from); at < end; ++at) {
        if (seen.other_forms[at]) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool DSKeyHoldsOneFormS(DBCHANDLE /*hMsgQueue*/, DBCHANDLE hTable, int iKey, DBCLEN From,
                        DBCLEN Count) {
    if (hTable == nullptr) {
        return false;
    }
    TABLEDATA& t = *static_cast<PTABLEDATA>(hTable);
    // Records read through a code table, or key bytes alone of another key,
    // are not the bytes the key holds.
    if (iKey < 1 || iKey > t.table->keys || From < 0 || Count <= 0 || ConvertsRecords(t) ||
        (t.keyonly != 0 && t.keyonly != iKey)) {
        return false;
    }
    t.keys_seen.resize(static_cast<std::size_t>(t.table->keys));
    KeyBytesSeen& seen = t.keys_seen[static_cast<std::size_t>(iKey - 1)];
    // A handle not held never learns: it asks no file's status.
    if (!t.held) {
        ++seen.asks;
        return false;
    }
    ks::os::FileStamp stamp;
    if (OnDisam(t)) {
        if (!t.data_stamp) {
            t.data_stamp_settled = SettledDataStamp(t, t.data_stamp.emplace());
        }
        if (!t.data_stamp_settled) {
            return false;
        }
        stamp = *t.data_stamp;
    }
    if (seen.learned && (seen.changes != ChangesOf(t) || !(seen.stamp == stamp))) {
        Forget(seen);
    }
    if (!seen.learned && (++seen.asks < AsksBeforeLearning(seen) ||
                          !(TakeShared(t, iKey, seen) || Learn(t, iKey, seen)))) {
        return false;
    }
    seen.stamp = stamp;
    if (seen.asked_count != Count || seen.asked_from != From) {
        seen.asked_from = From;
        seen.asked_count = Count;
        seen.asked_one_form = NoOtherForms(seen, From, Count);
    }
    return seen.asked_one_form;
}

void DSTableHeldS(DBCHANDLE hTable) {
    if (hTable != nullptr) {
        TABLEDATA& t = *static_cast<PTABLEDATA>(hTable);
        t.held = true;
        t.data_stamp.reset();  // a new statement reads the data file's status anew
    }
}

// A write the handle makes keeps a temporary file's count of changes in
// step with what the handle knows only where nothing else moved it before.
KeyBytesWrite::KeyBytesWrite(TABLEDATA& t, const KSBYTE_T* record) : t_(t) {
    t.data_stamp.reset();
    const std::uint64_t changes = ChangesOf(t);
    for (std::size_t k = 0; k < t.keys_seen.size(); ++k) {
        KeyBytesSeen& seen = t.keys_seen[k];
        if (seen.learned && seen.changes == changes && !OnDisam(t)) {
            Note(t, static_cast<int>(k) + 1, record, seen);
            in_step_ = true;
        } else if (seen.learned) {
            Forget(seen);
        }
    }
}

KeyBytesWrite::~KeyBytesWrite() {
    if (in_step_) {
        const std::uint64_t changes = ChangesOf(t_);
        for (std::size_t k = 0; k < t_.keys_seen.size(); ++k) {
            KeyBytesSeen& seen = t_.keys_seen[k];
            seen.changes = changes;
            Share(t_, static_cast<int>(k) + 1, seen);
        }
    }
}
