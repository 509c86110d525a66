// One open file of the stand-in ISAM library: its description, its records
// and indexes (shared with the process's other open files of the same data
// file, and read again from the data file whenever another process changed
// it, as its change board tells), the position of this open file and its
// locks. Every operation answers 0 or the C-ISAM error number.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "standins/isam/isam_board.h"
#include "standins/isam/isam_format.h"
#include "standins/isam/isam_io.h"
#include "standins/isam/isam_key.h"
#include "standins/isam/isam_loaded.h"

namespace ks::isam {

// What a record operation reports besides its error number.
struct RecordResult {
    std::uint32_t recnum = 0;
    int reclen = 0;
};

class IsamFile {
  public:
    static int Build(const std::string& name, const Layout& layout, int mode,
                     std::unique_ptr<IsamFile>& file);
    static int Open(const std::string& name, int mode, std::unique_ptr<IsamFile>& file);
    static int Erase(const std::string& name);
    // Renames a file that no one has open; fails where `to` exists.
    static int Rename(const std::string& from, const std::string& to);

    const Layout& layout() const { return layout_; }
    // Brings the records up to date; the live records.
    int CountRecords(std::int32_t& count);

    int AddIndex(const KeySpec& key);
    // `keylen` 0: the whole key; `recnum` positions record-number order.
    int Start(const KeySpec& key, int keylen, const char* record, int mode, std::uint32_t recnum,
              RecordResult& result);
    int Read(char* record, int mode, RecordResult& result);
    // Reads on by the current index as reads next without a lock would,
    // over the run of records whose first `keylen` key bytes are those of
    // `record`'s key: `passed` counts them, and the last becomes current and
    // is copied into `record`. Where the next record is of another key
    // value, it is read as a read next reads it (`passed` 0). Not on a file
    // whose reads lock unasked (kBadArgument).
    int ReadRun(char* record, int keylen, std::uint32_t& passed, RecordResult& result);
    int Write(const char* record, int reclen, RecordResult& result);
    int Rewrite(const char* record, int reclen, RecordResult& result);  // by primary key
    int RewriteCurrent(const char* record, int reclen, RecordResult& result);
    int RewriteRecord(std::uint32_t recnum, const char* record, int reclen, RecordResult& result);
    int Delete(const char* record, RecordResult& result);  // by primary key
    int DeleteCurrent(RecordResult& result);
    int DeleteRecord(std::uint32_t recnum, RecordResult& result);
    int Release();
    int LockFile();
    int UnlockFile();
    int Flush();

    // Changes from here on are journalled: RollBack puts back what they
    // replaced, newest first; Commit forgets them. A file closed inside a
    // transaction keeps its changes.
    void BeginTransaction();
    void Commit();
    int RollBack();

  private:
    // What a change replaced: the record it overwrote or deleted, or none
    // where it wrote a new one.
    struct Undo {
        std::uint32_t recnum;
        std::optional<std::string> before;
    };
    void Journal(std::uint32_t recnum);

    using Index = LoadedIndex;

    IsamFile() = default;
    int Attach(const std::string& name, int mode);
    bool Alone() const;
    int Sync();
    int SyncState();
    // Sync with no other writer at work (the writers' lock held, or alone).
    int SyncHeld();
    bool HeadDue() const;
    int ReadHeader(std::uint64_t& counter, std::uint32_t& counted);
    int Reload(std::uint64_t counter, std::uint32_t counted);
    // The records the board lists for the changes after the last load, up
    // to `changes`; false where it does not list them all.
    bool ChangedSince(std::uint64_t changes, std::vector<std::uint32_t>& recnums) const;
    // Reads the slots of `recnums` alone again, the rest being as loaded.
    int ReloadRecords(const std::vector<std::uint32_t>& recnums, std::uint64_t counter,
                      std::uint32_t counted);
    int CountSlots(std::uint32_t counted, std::uint32_t& slots);
    // Holds the record of `slot` (none: no slot) as record `recnum`, in
    // place of what was held.
    int TakeSlot(std::uint32_t recnum, std::string_view slot, std::uint32_t counted);
    // Notes a record the change under way touches, for the board.
    void Touch(std::uint32_t recnum) { touched_ = !touched_ || *touched_ == recnum ? recnum : 0; }
    // A start on index `chosen` of records already synced.
    int Position(std::size_t chosen, int keylen, const char* record, int mode, std::uint32_t recnum,
                 RecordResult& result);
    int BeginChange();
    int EndChange(int error);
    bool Writable() const;
    bool Readable() const;
    std::optional<std::string_view> Record(std::uint32_t recnum) const;
    // Puts the entries of record `recnum` in every index, or takes them out.
    void IndexRecord(std::uint32_t recnum, std::string_view record);
    void UnindexRecord(std::uint32_t recnum, std::string_view record);
    // The first entry of `index` whose key is `record`'s; the end where none.
    KeyIndex::Place FindKey(const Index& index, std::string_view record);
    // `probe_` made the first `keylen` bytes (0: all) of `record`'s key.
    void MakeProbe(const KeySpec& key, const char* record, int keylen);
    int CheckUnique(std::string_view record, std::uint32_t except);
    int Store(std::uint32_t recnum, std::string_view record);
    int Erase(std::uint32_t recnum);
    int Replace(std::uint32_t recnum, const char* record, int reclen, RecordResult& result);
    int Remove(std::uint32_t recnum, RecordResult& result);
    int RecordLength(int reclen) const;
    std::optional<std::uint32_t> PrimaryMatch(const char* record);
    // Makes `at` of the current index the position; a lock taken may reload
    // the indexes it came from, so only its copy in `pos_` is used after.
    int Deliver(KeyIndex::Place at, char* record, int mode, RecordResult& result);
    // The entry of the current index at `pos_`, found without a search while
    // the indexes are as they were when it was kept; else the end.
    KeyIndex::Place Cursor() const {
        return cursor_ && cursor_generation_ == state_->generation
                   ? *cursor_
                   : state_->indexes[current_index_].entries.end();
    }
    // The entry a read next delivers from `cursor` (Cursor()) in `entries`,
    // the current index's; the end where none.
    KeyIndex::Place NextPlace(const KeyIndex& entries, KeyIndex::Place cursor) const {
        const bool known = cursor != entries.end();
        return fresh_  ? (known ? cursor : entries.AtOrAbove(pos_))
               : known ? entries.Next(cursor)
                       : entries.Above(pos_);
    }
    void IndexesChanged() {
        ++state_->generation;
        cursor_.reset();
    }
    void KeepCursor(KeyIndex::Place at) {
        cursor_ = at;
        cursor_generation_ = state_->generation;
    }
    bool LockedByOther(std::uint32_t recnum);
    bool LockRecord(std::uint32_t recnum);
    void UnlockRecords();

    std::string name_;
    std::string data_path_;  // of name_
    RawFile data_;
    ChangeBoard board_;  // of data_
    Layout layout_;
    int mode_ = 0;
    bool writing_ = false;                  // from BeginChange to EndChange, the writer lock held
    std::optional<std::uint32_t> touched_;  // by the change under way; 0: several
    // The records and indexes, shared with the process's other open files
    // of the data file.
    std::shared_ptr<Loaded> state_;
    std::uint64_t rewrites_seen_ = 0;  // of state_->rewrites
    // Position: the index in use and an entry of it (whole entry bytes, or
    // all 0 below every entry, all 0xff above); `fresh_` when the next read
    // returns the entry at or next to `pos_` rather than moving on.
    std::size_t current_index_ = 0;
    std::string pos_;
    bool fresh_ = true;
    bool started_ = false;  // by a start, and nothing read since
    bool has_current_ = false;
    std::optional<KeyIndex::Place> cursor_;  // see Cursor()
    std::uint64_t cursor_generation_ = 0;
    // Room for the entries and keys a call makes, kept so that a call
    // allocates nothing for them.
    std::string probe_;
    std::string entry_;
    std::set<std::uint32_t> locks_;
    bool file_locked_ = false;
    bool journaling_ = false;
    std::vector<Undo> journal_;
};

}  // namespace ks::isam
