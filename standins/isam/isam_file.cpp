// One open file of the stand-in ISAM library: build, open, reads, writes and locks.
#include "standins/isam/isam_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "lib/base/platform/cisam.h"

namespace ks::isam {

namespace {

namespace fs = std::filesystem;
using namespace ks::cisam;

// Lock bytes far past any data: the writers' turn, the open file, islock,
// then one byte per record number.
constexpr std::uint64_t kLockBase = std::uint64_t{1} << 40;
constexpr std::uint64_t kWriterLock = kLockBase;
constexpr std::uint64_t kOpenLock = kLockBase + 1;
constexpr std::uint64_t kFileLock = kLockBase + 2;
// Record numbers start at 1, so record 1 locks byte kLockBase + 17. The gap of 16 keeps these
// bytes clear of the three locks above.
constexpr std::uint64_t RecordLock(std::uint32_t recnum) {
    return kLockBase + 16 + recnum;
}
// Upper bound in bytes for one read of a full load, unless a single slot is larger.
constexpr std::size_t kReloadChunk = 1 << 20;
// How often an open file reads the data file's head besides its board.
constexpr std::int64_t kHeadEvery = 50'000'000;  // ns

std::string DataPath(const std::string& name) {
    return name + ".dat";
}
std::string IndexPath(const std::string& name) {
    return name + ".idx";
}

// `to` made `from`, without the allocation or the checks of an assign
// where it holds as many bytes already.
void SetBytes(std::string& to, std::string_view from) {
    if (to.size() != from.size()) {
        to.resize(from.size());
    }
    // memcpy needs separate buffers, so `from` must not point into `to`.
    std::memcpy(to.data(), from.data(), from.size());
}

// errno says something about the failed call only if the caller set it to 0 beforehand, as Build
// and Attach do. The fallback covers a failure that left it at 0.
int SystemError(int fallback) {
    return errno != 0 ? errno : fallback;
}

// Replaces the description file in one step: a reader sees the old or the new.
int WriteLayout(const std::string& name, const Layout& layout) {
    // The temporary file lies beside the real one, so the rename stays within one directory. One
    // left over from an earlier attempt is truncated and written again.
    std::string temp = IndexPath(name) + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        std::string bytes = EncodeLayout(layout);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing here brings a failed write to light while the old description is still in
        // place. The block then closes the stream before the rename.
        if (!out.flush()) {
            return kBadFile;
        }
    }
    std::error_code error;
    fs::rename(temp, IndexPath(name), error);
    return error ? kBadFile : 0;
}

// `layout` is assigned only after the whole file has decoded, so a failure leaves the caller's
// value as it was.
int ReadLayout(const std::string& name, Layout& layout) {
    std::ifstream in(IndexPath(name), std::ios::binary);
    if (!in) {
        return ENOENT;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<Layout> decoded = DecodeLayout(bytes);
    if (!decoded) {
        return kBadFile;
    }
    layout = std::move(*decoded);
    return 0;
}

}  // namespace

// A new file starts with exactly one key, which becomes index 0, the primary one. Further keys
// come through AddIndex.
int IsamFile::Build(const std::string& name, const Layout& layout, int mode,
                    std::unique_ptr<IsamFile>& file) {
    if (layout.maxreclen <= 0 || layout.maxreclen > kMaxRecordLength ||
        layout.minreclen > layout.maxreclen || layout.minreclen <= 0 || layout.keys.size() != 1 ||
        !KeyFits(layout, layout.keys[0])) {
        return kBadArgument;
    }
    if (fs::exists(IndexPath(name))) {
        return EEXIST;
    }
    RawFile data;
    errno = 0;
    if (!data.Open(DataPath(name), true)) {
        return SystemError(EEXIST);
    }
    std::string header = EncodeDataHeader();
    if (!data.WriteAt(0, header.data(), header.size())) {
        return kBadFile;
    }
    data.Close();
    // The description comes last: Attach reads it first, so until it is there an open of this name
    // answers ENOENT and does not meet a half-made data file.
    if (int error = WriteLayout(name, layout); error != 0) {
        return error;
    }
    return Open(name, mode, file);
}

// `file` is set only once Attach has succeeded. A failed open destroys the half-attached object
// and leaves the caller's pointer alone.
int IsamFile::Open(const std::string& name, int mode, std::unique_ptr<IsamFile>& file) {
    std::unique_ptr<IsamFile> opened(new IsamFile);
    if (int error = opened->Attach(name, mode); error != 0) {
        return error;
    }
    file = std::move(opened);
    return 0;
}

int IsamFile::Attach(const std::string& name, int mode) {
    if ((mode & kAccessMask) == 3) {
        return kBadArgument;
    }
    name_ = name;
    data_path_ = DataPath(name);
    mode_ = mode;
    if (int error = ReadLayout(name, layout_); error != 0) {
        return error;
    }
    // The flag must agree with the description both ways: a fixed-length file opened as variable
    // is refused just like the reverse.
    if (((mode & kVariableLength) != 0) != layout_.variable) {
        return kBadArgument;
    }
    errno = 0;
    if (!data_.Open(data_path_, false)) {
        return SystemError(ENOENT);
    }
    // An exclusive open takes this byte alone, an ordinary one shares it. So an exclusive open
    // fails while anyone else has the file open, and keeps later ones out. Neither waits.
    if (!data_.Lock(kOpenLock, (mode & kExclusiveLock) != 0, false)) {
        return kFileLocked;
    }
    // The first open of a data file new under its name makes the board its own.
    if (!board_.Attach(data_path_, data_)) {
        // Claiming happens in the writers' turn, so no other open file is in the middle of a
        // change while the board is taken over.
        if (!data_.Lock(kWriterLock, true, true)) {
            return kBadFile;
        }
        board_.Claim();
        data_.Unlock(kWriterLock);
    }
    std::optional<FileIdentity> identity;
    if (FileIdentity id; data_.Identity(id.device, id.file)) {
        identity = id;
    }
    state_ = ShareLoaded(identity, layout_);
    // Starting from the present count keeps an overwriting found before this open from failing its
    // first call. Only those found from here on count.
    rewrites_seen_ = state_->rewrites;
    pos_.assign(state_->indexes[0].entries.width(), '\0');
    return Sync();
}

int IsamFile::Erase(const std::string& name) {
    {
        // A file another holds exclusively stays; one that others only
        // share goes where the system lets it, as any file removed under
        // its readers.
        RawFile data;
        // Where the system removes open files, a shared lock is enough and only an exclusive
        // holder blocks it. Elsewhere the lock is exclusive, so any open file blocks it. A data
        // file that does not open is no obstacle, so a description left alone can still be
        // removed.
        if (data.Open(DataPath(name), false) && !data.Lock(kOpenLock, !kRemovesOpenFiles, false)) {
            return kFileLocked;
        }
    }
    std::error_code error;
    RemoveBoard(DataPath(name));
    bool had_index = fs::remove(IndexPath(name), error);
    bool had_data = fs::remove(DataPath(name), error);
    // Finding either of the two files counts as success, so the remains of an incomplete pair can
    // be erased too.
    return had_index || had_data ? 0 : ENOENT;
}

int IsamFile::Rename(const std::string& from, const std::string& to) {
    if (!fs::exists(IndexPath(from))) {
        return ENOENT;
    }
    if (fs::exists(IndexPath(to)) || fs::exists(DataPath(to))) {
        return EEXIST;
    }
    {
        RawFile data;
        // Unlike Erase, this asks for the exclusive lock on every system: a file anyone has open
        // keeps its name.
        if (data.Open(DataPath(from), false) && !data.Lock(kOpenLock, true, false)) {
            return kFileLocked;
        }
    }
    std::error_code error;
    // The data file moves first. If the description cannot follow, the data file is moved back so
    // that the pair stays together under the old name.
    fs::rename(DataPath(from), DataPath(to), error);
    if (error) {
        return kBadFile;
    }
    fs::rename(IndexPath(from), IndexPath(to), error);
    if (error) {
        fs::rename(DataPath(to), DataPath(from), error);
        return kBadFile;
    }
    // The old name's board goes only after both renames have succeeded. The next open makes one
    // for the new name.
    RemoveBoard(DataPath(from));
    return 0;
}

// An exclusive open file is the only one: once loaded, nobody else changes it.
bool IsamFile::Alone() const {
    return (mode_ & kExclusiveLock) != 0;
}

// Counter and slot count come from a single read of the head, so they belong together. A file too
// short for a head, or one whose head is not recognised, gives kBadFile.
int IsamFile::ReadHeader(std::uint64_t& counter, std::uint32_t& counted) {
    char bytes[kDataHeaderSize];
    const std::string_view header(bytes, sizeof bytes);
    if (!data_.ReadAt(0, bytes, sizeof bytes) || !IsDataHeader(header)) {
        return kBadFile;
    }
    counter = CounterOf(header);
    counted = SlotCountOf(header);
    return 0;
}

// A write of this library shows on the board, the data file is read only
// when it moved. A file written in place by another program (a copy put
// over it) leaves the board alone: its head, read now and then, tells.
bool IsamFile::HeadDue() const {
    // The limit is 50 ms, so a file written over in place may go unnoticed for about that long
    // while the board stands still.
    return CoarseNanoseconds() - state_->head_read >= kHeadEvery;
}

// Another file written over this one, found by any open file of the
// process, fails the next call of every one, so that none answers a mix of
// both files' records.
int IsamFile::Sync() {
    int error = SyncState();
    // The state is shared, the seen count is each open file's own. Say A and B both saw 0 and A
    // finds the overwriting: the count becomes 1 and A fails at once. B fails on its next call,
    // when it compares 0 with 1. Each fails once for it and then goes on with the new records.
    if (rewrites_seen_ != state_->rewrites) {
        rewrites_seen_ = state_->rewrites;
        return kBadFile;
    }
    return error;
}

int IsamFile::SyncState() {
    // Once loaded, an exclusive file needs neither board nor head, so its calls touch the disk
    // only for their own work.
    if (state_->loaded && Alone()) {
        return 0;
    }
    if (state_->loaded) {
        // The usual way out for a read: nothing published since the last look and the head read
        // recently, so no lock is taken and the file is not read.
        if (board_.Unchanged(state_->board_seen) && !HeadDue()) {
            return 0;
        }
        if (!board_.Serves()) {
            return kBadFile;  // another data file was put in place of this one
        }
    }
    // A writer already holds the writers' lock. Taking it again here and unlocking it below would
    // give up its turn in the middle of a change.
    if (Alone() || writing_) {
        return SyncHeld();
    }
    // Another open file may be writing records at this moment: they are
    // read between its changes, never halfway through one.
    if (!data_.Lock(kWriterLock, false, true)) {
        return kBadFile;
    }
    int error = SyncHeld();
    data_.Unlock(kWriterLock);
    return error;
}

// Brings the loaded records up to date. The caller must be alone on the file or hold the writers'
// lock, shared or exclusive, so that board, head and slots do not move between the reads below.
int IsamFile::SyncHeld() {
    std::uint64_t changes = 0;
    std::uint64_t counter = 0;
    std::uint32_t counted = 0;
    if (!board_.Serves() || !board_.Changes(changes)) {
        return kBadFile;
    }
    if (int error = ReadHeader(counter, counted); error != 0) {
        // With `loaded` false, the next call skips the comparisons and loads the whole file.
        state_->loaded = false;
        return error;
    }
    state_->head_read = CoarseNanoseconds();
    if (state_->loaded && changes == state_->board_seen && counter == state_->counter) {
        return 0;
    }
    // Each change moves the head's counter and the board's by one: a head
    // that moved otherwise is another file's, written over this one. Its
    // records are loaded whole, and the call that found it fails (Sync).
    const bool written_over =
        state_->loaded && counter - state_->counter != changes - state_->board_seen;
    // The records the changes since touched are read alone while the
    // board's list holds them all; else the data file is read whole.
    std::vector<std::uint32_t> changed;
    const bool listed = state_->loaded && !written_over && ChangedSince(changes, changed);
    if (int error = listed ? ReloadRecords(changed, counter, counted) : Reload(counter, counted);
        error != 0) {
        // A reload that stopped halfway leaves records and indexes mixed, so what is held must not
        // be used again.
        state_->loaded = false;
        return error;
    }
    // Moved only after the reload succeeded. Moving it earlier would make changes that were not
    // taken over look as if they had been.
    state_->board_seen = changes;
    if (written_over) {
        ++state_->rewrites;
    }
    return 0;
}

bool IsamFile::ChangedSince(std::uint64_t changes, std::vector<std::uint32_t>& recnums) const {
    // The list has room for a limited number of changes. The subtraction is unsigned, so a board
    // that went backwards gives a huge difference and also leads to a full load.
    if (changes - state_->board_seen > kBoardListSize) {
        return false;
    }
    for (std::uint64_t change = state_->board_seen + 1; change <= changes; ++change) {
        std::uint32_t recnum = 0;
        if (!board_.Changed(change, recnum)) {
            return false;
        }
        recnums.push_back(recnum);
    }
    // A record changed several times needs one read, as its slot holds only the last state:
    // changes to 5, 3 and 5 become 3 and 5.
    std::sort(recnums.begin(), recnums.end());
    recnums.erase(std::unique(recnums.begin(), recnums.end()), recnums.end());
    return true;
}

int IsamFile::ReloadRecords(const std::vector<std::uint32_t>& recnums, std::uint64_t counter,
                            std::uint32_t counted) {
    std::uint32_t slots = 0;
    if (int error = CountSlots(counted, slots); error != 0) {
        return error;
    }
    // The store only grows here. Records beyond a shorter file are dropped one by one through
    // TakeSlot.
    if (slots > state_->records.size()) {
        state_->records.Resize(slots);
    }
    // Called before the first index entry moves, as in the other methods here that alter entries.
    // TakeSlot, IndexRecord and UnindexRecord leave this call to their callers.
    IndexesChanged();
    std::string slot(SlotSize(layout_), '\0');
    for (std::uint32_t recnum : recnums) {
        const bool present = recnum <= slots;
        if (present && !data_.ReadAt(SlotOffset(layout_, recnum), slot.data(), slot.size())) {
            return kBadFile;
        }
        // A record number past the end of the file gets an empty slot, which makes TakeSlot drop
        // whatever was held for it.
        if (int error = TakeSlot(recnum, present ? slot : std::string_view(), counted);
            error != 0) {
            return error;
        }
    }
    state_->slots = slots;
    state_->counter = counter;
    state_->loaded = true;
    return 0;
}

// The division drops an incomplete slot at the end: with slots of 100 bytes, 250 bytes after the
// head count as 2. There may be more slots than `counted`, because Store writes a new slot before
// it raises the count.
int IsamFile::CountSlots(std::uint32_t counted, std::uint32_t& slots) {
    const std::int64_t size = data_.Size();
    if (size < static_cast<std::int64_t>(kDataHeaderSize)) {
        return kBadFile;
    }
    slots = static_cast<std::uint32_t>((static_cast<std::uint64_t>(size) - kDataHeaderSize) /
                                       SlotSize(layout_));
    // Fewer slots than counted: records written whole are gone, a cut or
    // damaged file.
    return slots < counted ? kBadFile : 0;
}

// Makes the held record match one slot: a live slot replaces it, a deleted or empty one removes
// it. Decoding comes first, so a damaged slot is reported before the held record is touched. A
// slot beyond `counted` that does not decode is no error, since its write may have stopped before
// the count was raised.
int IsamFile::TakeSlot(std::uint32_t recnum, std::string_view slot, std::uint32_t counted) {
    std::optional<std::string_view> record;
    if (!slot.empty()) {
        record = DecodeSlot(layout_, recnum, slot);
        if (!record && recnum <= counted && !IsDeletedSlot(slot)) {
            return kBadFile;  // a slot written whole no longer reads: damaged
        }
    }
    // The old index entries are built from the held bytes, so they must be taken out before the
    // record is dropped.
    if (const std::optional<std::string_view> held = Record(recnum)) {
        UnindexRecord(recnum, *held);
        state_->records.Drop(recnum);
    }
    if (record) {
        state_->records.Put(recnum, *record);
        IndexRecord(recnum, *record);
    }
    return 0;
}

int IsamFile::Reload(std::uint64_t counter, std::uint32_t counted) {
    if (int error = CountSlots(counted, state_->slots); error != 0) {
        return error;
    }
    state_->records.Clear(state_->slots);
    IndexesChanged();
    for (Index& index : state_->indexes) {
        index.entries.Clear();
    }
    const std::size_t slot_size = SlotSize(layout_);
    // With slots of 300 bytes one read covers 1048576 / 300 = 3495 of them. The minimum of 1 keeps
    // the loop moving when a slot is larger than a chunk.
    const std::size_t per_chunk = std::max<std::size_t>(1, kReloadChunk / slot_size);
    std::string chunk;
    for (std::uint32_t first = 1; first <= state_->slots;
         first += static_cast<std::uint32_t>(per_chunk)) {
        // The last chunk may be shorter: with 5000 slots and 3495 per chunk, the second starts at
        // 3496 and takes 1505.
        std::uint32_t count = std::min<std::uint32_t>(static_cast<std::uint32_t>(per_chunk),
                                                      state_->slots - first + 1);
        chunk.resize(count * slot_size);
        if (!data_.ReadAt(SlotOffset(layout_, first), chunk.data(), chunk.size())) {
            return kBadFile;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::string_view slot = std::string_view(chunk).substr(i * slot_size, slot_size);
            if (int error = TakeSlot(first + i, slot, counted); error != 0) {
                return error;
            }
        }
    }
    state_->counter = counter;
    state_->loaded = true;
    return 0;
}

// Opens the bracket around every change. After a return of 0 the caller must finish with EndChange
// on every path, for it gives back the writers' lock. After an error nothing is held and EndChange
// must not be called.
int IsamFile::BeginChange() {
    touched_.reset();
    if (!Writable()) {
        return kNotOpen;
    }
    if (Alone()) {
        return Sync();
    }
    // Exclusive and waiting: writers take turns, and readers that need to sync wait until the
    // change is done.
    if (!data_.Lock(kWriterLock, true, true)) {
        return kBadFile;
    }
    // A data file put in place of this one takes the writes, not this one
    // that no one else reads any more.
    if (!data_.IsAt(data_path_)) {
        data_.Unlock(kWriterLock);
        return kBadFile;
    }
    // Set before Sync, which must see that the lock is held and not take it a second time.
    writing_ = true;
    if (int error = Sync(); error != 0) {
        writing_ = false;
        data_.Unlock(kWriterLock);
        return error;
    }
    return 0;
}

// Others learn of a change by the counter; an exclusive file has no others,
// and whoever opens it next loads it whole.
int IsamFile::EndChange(int error) {
    if (Alone()) {
        return error;
    }
    // Refusals such as kDuplicateKey, kLocked or kNoRecord are returned before anything is
    // written, so they leave the counter and the board alone.
    if (error == 0) {
        ++state_->counter;
        const std::string bytes = EncodeCounter(state_->counter);
        if (!data_.WriteAt(kCounterOffset, bytes.data(), bytes.size())) {
            error = kBadFile;
        }
        // Board and counter both move by one here, which is the balance SyncHeld tests. The
        // board's new count is then taken as seen, so the next Sync does not read this open file's
        // own change back.
        board_.Publish(touched_.value_or(0));
        if (!board_.Changes(state_->board_seen)) {
            error = kBadFile;
        }
    }
    if (error == kBadFile) {
        state_->loaded = false;  // what is held may differ from the file: read it again
    }
    writing_ = false;
    // Unlocked only after the counter and the board have moved, so a reader that waited finds the
    // change announced.
    data_.Unlock(kWriterLock);
    return error;
}

bool IsamFile::Writable() const {
    return (mode_ & kAccessMask) != kInput;
}

bool IsamFile::Readable() const {
    return (mode_ & kAccessMask) != kOutput;
}

std::optional<std::string_view> IsamFile::Record(std::uint32_t recnum) const {
    // The view points at the shared records. Use it before the record is dropped, replaced or
    // loaded again.
    return state_->records.Get(recnum);
}

// Adds one entry to each index: the key bytes with the record number behind them, which keeps
// equal keys of different records apart. `entry_` is a buffer reused from call to call.
void IsamFile::IndexRecord(std::uint32_t recnum, std::string_view record) {
    for (Index& index : state_->indexes) {
        MakeEntry(index.spec, record, recnum, entry_);
        index.entries.Insert(entry_);
    }
}

// `record` must hold the bytes that were indexed. Other bytes would build another entry and leave
// the old one standing.
void IsamFile::UnindexRecord(std::uint32_t recnum, std::string_view record) {
    for (Index& index : state_->indexes) {
        MakeEntry(index.spec, record, recnum, entry_);
        index.entries.Erase(entry_);
    }
}

// Reads minreclen bytes from `record`, so the caller's buffer must hold at least that many. A
// `keylen` of 0 means the whole key. A shorter one keeps its first bytes, so 3 bytes of a 10-byte
// key match any key that begins with them.
void IsamFile::MakeProbe(const KeySpec& key, const char* record, int keylen) {
    MakeKey(key, std::string_view(record, static_cast<std::size_t>(layout_.minreclen)), probe_);
    probe_.resize(static_cast<std::size_t>(keylen == 0 ? key.length() : keylen));
}

// The bare key sorts before the entries that begin with it, since those go on with a record
// number. The first entry at or above it is therefore the lowest match, or there is none.
// Overwrites `probe_`.
KeyIndex::Place IsamFile::FindKey(const Index& index, std::string_view record) {
    MakeKey(index.spec, record, probe_);
    const KeyIndex::Place found = index.entries.AtOrAbove(probe_);
    return found != index.entries.end() && index.entries.EntryAt(found).starts_with(probe_)
               ? found
               : index.entries.end();
}

int IsamFile::CountRecords(std::int32_t& count) {
    if (int error = Sync(); error != 0) {
        return error;
    }
    // Every live record has one entry in the first index, so its size leaves out deleted slots,
    // which the slot count would include.
    count = static_cast<std::int32_t>(state_->indexes[0].entries.size());
    return 0;
}

// Needs the exclusive open, because other open files would go on with the layout they read when
// they were attached.
int IsamFile::AddIndex(const KeySpec& key) {
    if ((mode_ & kExclusiveLock) == 0) {
        return kNotExclusive;
    }
    if (layout_.keys.size() >= static_cast<std::size_t>(kMaxKeys) || key.parts.empty() ||
        !KeyFits(layout_, key)) {
        return kBadKey;
    }
    for (const KeySpec& existing : layout_.keys) {
        // Only the parts are compared: the same parts with another duplicates setting are still an
        // existing key.
        if (existing.parts == key.parts) {
            return kKeyExists;
        }
    }
    if (int error = Sync(); error != 0) {
        return error;
    }
    // The index is built apart from the shared state, so a duplicate key or a failed write of the
    // description leaves the open file unchanged.
    Index index{key, KeyIndex(static_cast<std::size_t>(key.length()))};
    for (std::uint32_t recnum = 1; recnum <= state_->records.size(); ++recnum) {
        if (const std::optional<std::string_view> record = Record(recnum)) {
            // Looked up before this record's own entry goes in, so a match is always another
            // record, one with a lower number.
            if (!key.duplicates && FindKey(index, *record) != index.entries.end()) {
                return kDuplicateKey;
            }
            MakeEntry(key, *record, recnum, entry_);
            index.entries.Insert(entry_);
        }
    }
    Layout changed = layout_;
    changed.keys.push_back(key);
    if (int error = WriteLayout(name_, changed); error != 0) {
        return error;
    }
    layout_ = std::move(changed);
    IndexesChanged();
    state_->indexes.push_back(std::move(index));
    return 0;
}

int IsamFile::Start(const KeySpec& key, int keylen, const char* record, int mode,
                    std::uint32_t recnum, RecordResult& result) {
    std::size_t chosen = state_->indexes.size();
    for (std::size_t i = 0; i < state_->indexes.size(); ++i) {
        // The index is chosen by its parts alone. A key without parts selects an index that also
        // has none, the one in record number order.
        if (state_->indexes[i].spec.parts == key.parts) {
            chosen = i;
            break;
        }
    }
    if (chosen == state_->indexes.size()) {
        return kBadKey;
    }
    int full = state_->indexes[chosen].spec.length();
    if (keylen < 0 || keylen > full) {
        return kBadArgument;
    }
    if (int error = Sync(); error != 0) {
        return error;
    }
    return Position(chosen, keylen, record, mode, recnum, result);
}

// Sets index and position without delivering a record. The caller has synced. Every failure
// returns before the index or the position is changed, so the old position stays usable.
int IsamFile::Position(std::size_t chosen, int keylen, const char* record, int mode,
                       std::uint32_t recnum, RecordResult& result) {
    const Index& index = state_->indexes[chosen];
    const KeyIndex& entries = index.entries;
    const int how = mode & kReadModeMask;
    std::optional<KeyIndex::Place> at;
    if (how == kFirst) {
        // All zero bytes sort at or before every entry, all 0xff bytes at or after. Nothing is
        // looked up for either, so such a start succeeds on an empty file too, and it is the read
        // after it that finds the end.
        probe_.assign(entries.width(), '\0');
    } else if (how == kLast) {
        probe_.assign(entries.width(), '\xff');
    } else if (how == kEqual || how == kGreater || how == kGreaterOrEqual) {
        // The probe: the key bytes of the start, or the record number.
        if (index.spec.parts.empty()) {
            probe_.clear();
            AppendRecordNumber(probe_, recnum);
        } else {
            MakeProbe(index.spec, record, keylen);
        }
        const KeyIndex::Place found =
            how == kGreater ? entries.Above(probe_) : entries.AtOrAbove(probe_);
        // The lower bound may lie past the wanted key: with keys AA and AC, a probe of AB finds
        // AC. For kEqual the prefix test turns that into kNoRecord, while kGreaterOrEqual accepts
        // it.
        if (found == entries.end() ||
            (how == kEqual && !entries.EntryAt(found).starts_with(probe_))) {
            return kNoRecord;
        }
        probe_.assign(entries.EntryAt(found));
        at = found;
        result.recnum = entries.RecordAt(found);
    } else {
        return kBadArgument;
    }
    current_index_ = chosen;
    pos_.assign(probe_);
    if (at) {
        KeepCursor(*at);
    } else {
        cursor_.reset();
    }
    // `fresh_` means the entry at the position has not been delivered yet, so the next read may
    // return that entry itself and not its neighbour.
    fresh_ = true;
    started_ = true;
    has_current_ = false;
    return 0;
}

int IsamFile::Read(char* record, int mode, RecordResult& result) {
    if (!Readable()) {
        return kNotOpen;
    }
    if (int error = Sync(); error != 0) {
        return error;
    }
    const KeyIndex& entries = state_->indexes[current_index_].entries;
    const KeyIndex::Place end = entries.end();
    int how = mode & kReadModeMask;
    // The entry at the position, where it is known; it stands at the lower
    // bound of `pos_`, and is `pos_` itself once a read delivered it.
    const KeyIndex::Place cursor = Cursor();
    const bool known = cursor != end;
    KeyIndex::Place at = end;
    switch (how) {
        case kFirst:
            at = entries.begin();
            break;
        case kLast:
            at = entries.Previous(end);
            break;
        case kNext:
            at = NextPlace(entries, cursor);
            break;
        case kPrevious:
            // With entries A, B, C and a fresh start at B, the place above is C and the one before
            // it is B itself. Once B has been read, the cursor gives A. If B has gone since, the
            // lower bound is C, and the one before that is again A.
            at = entries.Previous(fresh_  ? entries.Above(pos_)
                                  : known ? cursor
                                          : entries.AtOrAbove(pos_));
            break;
        case kCurrent:
            if (!has_current_ && !started_) {
                return kNoCurrent;
            }
            // After a delivery only the exact entry will do: if the record was deleted meanwhile,
            // the read answers kNoRecord and not some neighbour. A fresh position may be a bare
            // bound, so there the first entry from it on is taken.
            at = known ? cursor : fresh_ ? entries.AtOrAbove(pos_) : entries.Find(pos_);
            if (at == end) {
                return has_current_ || fresh_ ? kNoRecord : kNoCurrent;
            }
            break;
        case kEqual:
        case kGreater:
        case kGreaterOrEqual: {
            // Synced above: the start needs no other look at the file.
            RecordResult started;
            // The full key of the current index is used. For an index in record number order, the
            // number the caller put in `result` is the probe.
            if (int error = Position(current_index_, 0, record, how, result.recnum, started);
                error != 0) {
                return error;
            }
            at = Cursor();
            break;
        }
        default:
            return kBadArgument;
    }
    if (at == end) {
        return how == kNext || how == kPrevious || how == kFirst || how == kLast ? kEndOfFile
                                                                                 : kNoRecord;
    }
    return Deliver(at, record, mode, result);
}

// Passes over the entries from the next one on whose keys begin as the key in `record` does, and
// delivers the last of them. With A1, A2, A3, B1 ahead and the prefix A, it delivers A3 and
// `passed` is 3. With the prefix C it delivers A1, the plain next record, and `passed` is 0.
int IsamFile::ReadRun(char* record, int keylen, std::uint32_t& passed, RecordResult& result) {
    passed = 0;
    if (!Readable()) {
        return kNotOpen;
    }
    if ((mode_ & kAutoLock) != 0 && (mode_ & kExclusiveLock) == 0) {
        return kBadArgument;  // each record read would be locked
    }
    if (int error = Sync(); error != 0) {
        return error;
    }
    const Index& index = state_->indexes[current_index_];
    if (keylen <= 0 || keylen > index.spec.length()) {
        return kBadArgument;
    }
    const KeyIndex& entries = index.entries;
    // The probe is taken from `record` now, because Deliver writes the record it found into the
    // same buffer.
    MakeProbe(index.spec, record, keylen);
    const KeyIndex::Place end = entries.end();
    KeyIndex::Place at = NextPlace(entries, Cursor());
    if (at == end) {
        return kEndOfFile;
    }
    KeyIndex::Place last = end;
    for (; at != end && entries.EntryAt(at).starts_with(probe_); at = entries.Next(at)) {
        last = at;
        ++passed;
    }
    return Deliver(last != end ? last : at, record, kNext, result);
}

int IsamFile::Deliver(KeyIndex::Place at, char* record, int mode, RecordResult& result) {
    bool auto_lock = (mode_ & kAutoLock) != 0;
    bool lock = (mode_ & kExclusiveLock) == 0 && (auto_lock || (mode & kLockRead) != 0);
    if (auto_lock) {
        // Under automatic locking the locks of earlier reads go before the new one is taken, so at
        // most the record being read stays locked.
        UnlockRecords();
    }
    const KeyIndex& entries = state_->indexes[current_index_].entries;
    // The position moves before the lock is tried: after kLocked this record is already the
    // current one and its number stands in `result`. The entry is copied because the Sync below
    // may rebuild the indexes, after which `at` must not be used.
    SetBytes(pos_, entries.EntryAt(at));
    KeepCursor(at);
    fresh_ = false;
    started_ = false;
    has_current_ = true;
    const std::uint32_t recnum = RecordNumberOf(pos_);
    result.recnum = recnum;
    if (lock) {
        // Asked before LockRecord, which adds the number to the set itself.
        const bool held = locks_.count(recnum) != 0;
        if (!LockRecord(recnum)) {
            return kLocked;
        }
        // The one who held the lock until now may have changed the record
        // since this read looked at the file: with the lock, look again.
        if (!held) {
            if (int error = Sync(); error != 0) {
                return error;
            }
        }
    }
    const std::optional<std::string_view> data = Record(recnum);
    if (!data) {
        return kNoRecord;  // deleted by the one who held the lock
    }
    // The caller's buffer must have room for the longest record of the file, as its size is not
    // known here.
    std::copy(data->begin(), data->end(), record);
    result.reclen = static_cast<int>(data->size());
    return 0;
}

// A fixed-length file ignores the length passed in. For a variable one it must lie between
// minreclen and maxreclen, or the result is -1, which callers turn into kBadArgument.
int IsamFile::RecordLength(int reclen) const {
    if (!layout_.variable) {
        return layout_.maxreclen;
    }
    return reclen >= layout_.minreclen && reclen <= layout_.maxreclen ? reclen : -1;
}

// `except` is the record allowed to hold the key already. Replace passes the record's own number,
// Write passes 0, which no record has. One lookup per index is enough, as a unique index holds a
// key at most once.
int IsamFile::CheckUnique(std::string_view record, std::uint32_t except) {
    for (const Index& index : state_->indexes) {
        if (index.spec.duplicates || index.spec.parts.empty()) {
            continue;
        }
        const KeyIndex::Place same = FindKey(index, record);
        if (same != index.entries.end() && index.entries.RecordAt(same) != except) {
            return kDuplicateKey;
        }
    }
    return 0;
}

// Writes the slot first and the count after it, so the count does not cover a slot that was not
// written. With 10 slots, storing record 11 raises the count to 11, while storing record 4 leaves
// it. A record held before under this number must already be out of the indexes, as Replace sees
// to.
int IsamFile::Store(std::uint32_t recnum, std::string_view record) {
    Touch(recnum);
    std::string slot = EncodeSlot(layout_, recnum, record, SlotState::kLive);
    if (!data_.WriteAt(SlotOffset(layout_, recnum), slot.data(), slot.size())) {
        return kBadFile;
    }
    if (recnum > state_->records.size()) {
        state_->records.Resize(recnum);
    }
    if (recnum > state_->slots) {
        const std::string count = EncodeSlotCount(recnum);
        if (!data_.WriteAt(kSlotCountOffset, count.data(), count.size())) {
            return kBadFile;
        }
        state_->slots = recnum;
    }
    state_->records.Put(recnum, record);
    IndexesChanged();
    IndexRecord(recnum, record);
    return 0;
}

int IsamFile::Erase(std::uint32_t recnum) {
    Touch(recnum);
    Journal(recnum);
    std::string slot = EncodeSlot(layout_, recnum, {}, SlotState::kDeleted);
    // Only the slot's header is written. The slot stays in the file, so the numbers and offsets of
    // the others do not change.
    if (!data_.WriteAt(SlotOffset(layout_, recnum), slot.data(), kSlotHeaderSize)) {
        return kBadFile;
    }
    IndexesChanged();
    // The record must exist, which Remove has checked. Its bytes are needed for the index entries,
    // so it is dropped afterwards.
    UnindexRecord(recnum, *Record(recnum));
    state_->records.Drop(recnum);
    return 0;
}

int IsamFile::Write(const char* record, int reclen, RecordResult& result) {
    int length = RecordLength(reclen);
    if (length < 0) {
        return kBadArgument;
    }
    if (int error = BeginChange(); error != 0) {
        return error;
    }
    std::string_view bytes(record, static_cast<std::size_t>(length));
    int error = CheckUnique(bytes, 0);
    if (error == 0) {
        // New records go behind the last slot, so the number of a deleted record is not given out
        // again.
        result.recnum = state_->slots + 1;
        Journal(result.recnum);
        error = Store(result.recnum, bytes);
    }
    return EndChange(error);
}

// Runs between BeginChange and EndChange. All the refusals come before the first change, so a
// locked record or a duplicate key leaves file and indexes as they were.
int IsamFile::Replace(std::uint32_t recnum, const char* record, int reclen, RecordResult& result) {
    int length = RecordLength(reclen);
    if (length < 0) {
        return kBadArgument;
    }
    if (!Record(recnum)) {
        return kNoRecord;
    }
    if (LockedByOther(recnum)) {
        return kLocked;
    }
    std::string_view bytes(record, static_cast<std::size_t>(length));
    if (int error = CheckUnique(bytes, recnum); error != 0) {
        return error;
    }
    bool was_current = has_current_ && RecordNumberOf(pos_) == recnum;
    Journal(recnum);
    IndexesChanged();
    // The old entries go out with the old bytes, then Store puts in new ones, as any key may have
    // changed.
    UnindexRecord(recnum, *Record(recnum));
    state_->records.Drop(recnum);
    if (int error = Store(recnum, bytes); error != 0) {
        return error;
    }
    if (was_current) {
        // A rewrite may move the record within the current index. The position follows it, so
        // later reads go on from its new place.
        MakeEntry(state_->indexes[current_index_].spec, bytes, recnum, pos_);
    }
    result.recnum = recnum;
    return 0;
}

// Three answers: no value when the first key has no parts or allows duplicates and so cannot name
// one record, 0 when no record has this key, else the record's number.
std::optional<std::uint32_t> IsamFile::PrimaryMatch(const char* record) {
    const Index& primary = state_->indexes[0];
    if (primary.spec.parts.empty() || primary.spec.duplicates) {
        return std::nullopt;
    }
    const KeyIndex::Place found =
        FindKey(primary, std::string_view(record, static_cast<std::size_t>(layout_.minreclen)));
    return found == primary.entries.end() ? 0 : primary.entries.RecordAt(found);
}

int IsamFile::Rewrite(const char* record, int reclen, RecordResult& result) {
    if (int error = BeginChange(); error != 0) {
        return error;
    }
    std::optional<std::uint32_t> recnum = PrimaryMatch(record);
    int error = !recnum ? kPrimaryKey : *recnum == 0 ? kNoRecord : 0;
    if (error == 0) {
        error = Replace(*recnum, record, reclen, result);
    }
    return EndChange(error);
}

int IsamFile::RewriteCurrent(const char* record, int reclen, RecordResult& result) {
    if (int error = BeginChange(); error != 0) {
        return error;
    }
    // The position's entry ends in the record number, so the current record is found without its
    // key. If someone else deleted it, Replace answers kNoRecord.
    int error = has_current_ ? Replace(RecordNumberOf(pos_), record, reclen, result) : kNoCurrent;
    return EndChange(error);
}

int IsamFile::RewriteRecord(std::uint32_t recnum, const char* record, int reclen,
                            RecordResult& result) {
    if (int error = BeginChange(); error != 0) {
        return error;
    }
    // Replace has finished before EndChange runs, as it is evaluated for the argument.
    return EndChange(Replace(recnum, record, reclen, result));
}

int IsamFile::Remove(std::uint32_t recnum, RecordResult& result) {
    if (!Record(recnum)) {
        return kNoRecord;
    }
    if (LockedByOther(recnum)) {
        return kLocked;
    }
    if (has_current_ && RecordNumberOf(pos_) == recnum) {
        // There is no current record any more, but `pos_` stays, so reading onward or backward
        // continues from where the record stood.
        has_current_ = false;
    }
    result.recnum = recnum;
    return Erase(recnum);
}

int IsamFile::Delete(const char* record, RecordResult& result) {
    if (int error = BeginChange(); error != 0) {
        return error;
    }
    std::optional<std::uint32_t> recnum = PrimaryMatch(record);
    int error = !recnum ? kPrimaryKey : *recnum == 0 ? kNoRecord : Remove(*recnum, result);
    return EndChange(error);
}

int IsamFile::DeleteCurrent(RecordResult& result) {
    if (int error = BeginChange(); error != 0) {
        return error;
    }
    if (!has_current_) {
        return EndChange(kNoCurrent);
    }
    return EndChange(Remove(RecordNumberOf(pos_), result));
}

int IsamFile::DeleteRecord(std::uint32_t recnum, RecordResult& result) {
    if (int error = BeginChange(); error != 0) {
        return error;
    }
    return EndChange(Remove(recnum, result));
}

bool IsamFile::LockedByOther(std::uint32_t recnum) {
    // Own locks are tested first: the trial below ends with an unlock, which would give up a lock
    // this open file holds.
    if ((mode_ & kExclusiveLock) != 0 || locks_.count(recnum) != 0) {
        return false;
    }
    if (!data_.Lock(RecordLock(recnum), true, false)) {
        return true;
    }
    data_.Unlock(RecordLock(recnum));
    return false;
}

bool IsamFile::LockRecord(std::uint32_t recnum) {
    // A lock already held is not taken again, so each number is locked once and UnlockRecords
    // frees it once.
    if (locks_.count(recnum) != 0) {
        return true;
    }
    if (!data_.Lock(RecordLock(recnum), true, false)) {
        return false;
    }
    locks_.insert(recnum);
    return true;
}

void IsamFile::UnlockRecords() {
    for (std::uint32_t recnum : locks_) {
        data_.Unlock(RecordLock(recnum));
    }
    locks_.clear();
}

int IsamFile::Release() {
    UnlockRecords();
    return 0;
}

int IsamFile::LockFile() {
    // Locks do not add up: after several calls, one UnlockFile frees the file.
    if (file_locked_) {
        return 0;
    }
    if (!data_.Lock(kFileLock, true, false)) {
        return kFileLocked;
    }
    file_locked_ = true;
    return 0;
}

int IsamFile::UnlockFile() {
    if (file_locked_) {
        data_.Unlock(kFileLock);
        file_locked_ = false;
    }
    return 0;
}

int IsamFile::Flush() {
    return data_.Flush() ? 0 : kBadFile;
}

}  // namespace ks::isam
