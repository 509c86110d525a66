// Keyed reads, starts and reads of the next record walked through the file's own Berkeley DB trees.
#include "mfbridge/reads/treewalk.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "mfbridge/fcd/fcd3offsets.h"
#include "mfbridge/fcd/fcdname.h"
#include "mfbridge/fcd/opcodekinds.h"
#include "mfbridge/reads/berkeleytree.h"
#include "mfbridge/reads/filestates.h"
#include "mfbridge/reads/keycheck.h"
#include "mfbridge/reads/keyparts.h"
#include "mfbridge/reads/readorder.h"

namespace ks::mfbridge {
namespace {

using namespace fcd3;

// Whether the entries of an alternate key's tree are taken to have their
// records: unknown while each entry's record is looked up (up to `budget`
// lookups), then counted.
struct EntryTrust {
    enum class State { kUnknown, kTrusted, kLookedUp } state = State::kUnknown;
    std::uint64_t lookups = 0;
    std::uint64_t budget = 0;  // 0: not yet set
};

// The walk of one open file.
struct TreeWalk {
    Db primary;    // the primary tree, open until the file closes
    Db alternate;  // the tree of alternate key `alternate_key`
    std::uint32_t alternate_key = 0;
    std::uint32_t key = 0;    // the key of reference of the record read last
    bool following = false;   // the handler's or the walk's last call read it
    std::uint32_t ended = 0;  // DB_NEXT or DB_PREV: the walk met that end of the tree
    bool started = false;     // a start placed the cursor; nothing read since
    Cursor cursor;            // at that record's entry, once found
    bool adrift = false;      // a get of `cursor` failed: its place is undefined
    Cursor spare;             // a cursor of key `spare_key`'s tree for the next seek
    std::uint32_t spare_key = 0;
    Cursor lookup;  // a cursor of the primary tree finding records by their key
    std::uint32_t parts_key = ~std::uint32_t{0};  // the key whose parts `parts` holds
    std::vector<KeyPart> parts;
    std::string value;  // its key value
    std::string primary_key;
    std::string wanted;                // scratch for the key a seek looks for
    std::string found;                 // the record the last start found
    std::uint32_t primary_length = 0;  // the record key's length, once taken
    // Entries the cursor read ahead in one get (DB_MULTIPLE_KEY), handed
    // out one by one by reads of the next record. Such a get leaves the
    // cursor where the next one goes on from, not at the entry read last.
    // u_int32_t-aligned, as the get needs; left unset, its entries are
    // read only after a get wrote them.
    std::unique_ptr<std::uint32_t[]> ahead_room;
    std::uint32_t ahead_capacity = 0;  // its bytes
    DBT ahead{};
    void* ahead_next = nullptr;  // the next entry's place in `ahead`; null for none
    DBT ahead_last{};            // the entry of `ahead` handed out last; unset for none
    std::uint32_t ahead_size = 0;
    bool ahead_moved = false;   // a get of entries ahead moved the cursor
    std::uint32_t stepped = 0;  // reads of the next record since the cursor was placed
    // Entries of the value read last handed out in a row since the cursor
    // was placed, and the entries its run counted, once taken (0: not yet).
    std::uint64_t run_seen = 0;
    std::uint64_t run_count = 0;
    // The cursor stands at the first entry of its value's run, placed there
    // by a seek or by a single step from another value (a duplicate key).
    bool run_first = false;
    // Room for the entries of one run got at once (PassRunAtOnce).
    std::unique_ptr<std::uint32_t[]> run_room;
    std::uint32_t run_capacity = 0;  // its bytes
    // Reads by alternate key `key_only` put its bytes alone (ReadKeysOnly);
    // 0: whole records.
    std::uint32_t key_only = 0;
    std::vector<KeyPart> key_only_parts;
    std::vector<KeyPart> record_key_parts;  // the record key's, which its entries hold too
    // Per alternate key read key-only: whether its entries are taken to have
    // their records (EntriesTrusted).
    std::map<std::uint32_t, EntryTrust> trust;
    // The trust of key `trusting_key`, found last (a map's entry stays put).
    EntryTrust* trusting = nullptr;
    std::uint32_t trusting_key = 0;
    bool found_key_only = false;  // the last start found an entry, its record not read
};

FileStates<TreeWalk>& Walks() {
    static FileStates<TreeWalk> walks;
    return walks;
}

// Forgets the entries read ahead, with a cursor placed anew or gone.
void ForgetAhead(TreeWalk& walk) {
    walk.ahead_next = nullptr;
    walk.ahead_last = DBT{};
    walk.ahead_size = 0;
    walk.ahead_moved = false;
    walk.stepped = 0;
    walk.run_seen = 0;
    walk.run_count = 0;
}

// The reads of the next record after a placement step the cursor one entry
// each, up to this many (a key's run of equal values, a short range); the
// reads after them get the entries ahead, the first get this many bytes of
// them, each one after it twice as many, up to the most: a short read
// copies little it does not use, a long one takes pages at a time.
constexpr std::uint32_t kSingleSteps = 16;
constexpr std::uint32_t kFirstAhead = 8 << 10;
constexpr std::uint32_t kMostAhead = 256 << 10;

// Drops the entries read ahead; a cursor a get of them moved is placed
// again at the entry read last before it moves (`adrift`).
void DropAhead(TreeWalk& walk) {
    if (walk.ahead_moved) {
        walk.adrift = true;
    }
    ForgetAhead(walk);
}

// The size of the room for a get of several entries of `tree` after one
// of `last` bytes (0 for the first): kFirstAhead, each one after it twice
// as many up to kMostAhead, and at least a page in whole KiB, as such a get
// needs. `room` of `capacity` bytes grows to it.
std::uint32_t GrowRoom(DB* tree, std::uint32_t last, std::unique_ptr<std::uint32_t[]>& room,
                       std::uint32_t& capacity) {
    std::uint32_t page = 0;
    tree->get_pagesize(tree, &page);
    const std::uint32_t size = std::max(last == 0 ? kFirstAhead : std::min(last * 2, kMostAhead),
                                        (page + 1023) / 1024 * 1024);
    if (capacity < size) {
        room.reset(new std::uint32_t[size / sizeof(std::uint32_t)]);
        capacity = size;
    }
    return size;
}

DBT Bytes(std::string& bytes) {
    DBT entry{};
    entry.data = bytes.data();
    entry.size = static_cast<std::uint32_t>(bytes.size());
    return entry;
}

// Whether `last` is the last entry of the run of `value` in the cursor's
// tree, as a search finds it: the entry before the next value's first, or
// the tree's last.
bool EndsItsRun(DBC* cursor, std::string& value, const DBT& last) {
    const Cursor search = OpenCursor(cursor->dbp);
    DBT key = Bytes(value);
    DBT data{};
    if (!search || search->get(search.get(), &key, &data, DB_SET) != 0) {
        return false;
    }
    int result = search->get(search.get(), &key, &data, DB_NEXT_NODUP);
    if (result == 0 || result == DB_NOTFOUND) {
        result = search->get(search.get(), &key, &data, result == 0 ? DB_PREV : DB_LAST);
    }
    return result == 0 && key.size == value.size() &&
           std::memcmp(key.data, value.data(), key.size) == 0 && data.size == last.size &&
           std::memcmp(data.data, last.data, last.size) == 0;
}

// Where a get of several entries left the cursor: at the entry it handed
// out last (`last`, of the value `value`), or elsewhere. A run kept in a
// tree of its own is numbered: the cursor counts the entries a get hands
// out, and its own entry is read again by that number, while the get went
// from leaf to leaf. On a sound tree the two are one entry; leaves that
// lead back handed out entries read before, and the cursor's own entry lies
// further on. A get that handed out such a run to its last entry, and had
// no room for the next value's, leaves the cursor at the run's key, not at
// one of its entries: Berkeley DB then reads the key's own item as the
// entry (no bytes, or bytes that are no entry of the tree), and the next
// get goes on from the next value.
enum class Landing { kThere, kAstray, kUnread };
Landing LandingOf(DBC* cursor, std::string& value, const DBT& last) {
    if (last.data == nullptr) {
        return Landing::kThere;
    }
    DBT key{};
    DBT data{};
    if (cursor->get(cursor, &key, &data, DB_CURRENT) != 0 || data.size == 0) {
        return Landing::kUnread;
    }
    if (data.size == last.size && std::memcmp(data.data, last.data, last.size) == 0) {
        return Landing::kThere;
    }
    return EndsItsRun(cursor, value, last) ? Landing::kUnread : Landing::kAstray;
}

// Whether the entry read last (its value `walk.value`, and by an
// alternate key the record key `walk.primary_key` it names) is the last of
// `tree`; true where that cannot be told.
bool ReadLastEntry(const TreeWalk& walk, DB* tree) {
    const Cursor cursor = OpenCursor(tree);
    DBT key{};
    DBT data{};
    if (!cursor || cursor->get(cursor.get(), &key, &data, DB_LAST) != 0) {
        return true;
    }
    const std::size_t record_key = walk.key == 0 ? 0 : walk.primary_key.size();
    return key.size == walk.value.size() &&
           std::memcmp(key.data, walk.value.data(), key.size) == 0 && data.size >= record_key &&
           std::memcmp(data.data, walk.primary_key.data(), record_key) == 0;
}

// What a get of the entries ahead answers where it met leaves that lead
// back: not a code of Berkeley DB's.
constexpr int kLedBack = -1;

// Gets the entries after the cursor's into the room ahead; 0, DB_NOTFOUND,
// DB_BUFFER_SMALL (an entry larger than the room; the cursor's place is
// then undefined), Berkeley DB's error, or kLedBack, for leaves that lead
// back met: the get before went from leaf to leaf through them and left
// the cursor at another entry than the last it handed out, further on than
// its entries went (entries passed, with entries read before making up
// their number, which the read order alone need not meet), and entries
// follow it; or this get, led back to the tree's first leaf, found no
// entry, with the entry read last not the tree's last.
int GetAhead(TreeWalk& walk, DB* tree) {
    // A get that met the tree's end leaves the cursor elsewhere too (where
    // a page a killed writer left may not even hold an entry): it is not
    // read there, and the get after it finds no entry.
    const bool at_end = ReadLastEntry(walk, tree);
    const bool astray =
        walk.ahead_moved && !at_end &&
        LandingOf(walk.cursor.get(), walk.value, walk.ahead_last) == Landing::kAstray;
    const std::uint32_t size =
        GrowRoom(tree, walk.ahead_size, walk.ahead_room, walk.ahead_capacity);
    walk.ahead = DBT{};
    walk.ahead.data = walk.ahead_room.get();
    walk.ahead.ulen = size;
    walk.ahead.flags = DB_DBT_USERMEM;
    DBT key{};
    const int result =
        walk.cursor->get(walk.cursor.get(), &key, &walk.ahead, DB_NEXT | DB_MULTIPLE_KEY);
    walk.ahead_next = nullptr;
    walk.ahead_last = DBT{};
    walk.ahead_moved = true;
    if ((astray && result == 0) || (result == DB_NOTFOUND && !at_end)) {
        return kLedBack;
    }
    if (result == 0) {
        walk.ahead_size = size;
        DB_MULTIPLE_INIT(walk.ahead_next, &walk.ahead);
    }
    return result;
}

// The next entry read ahead into `key` and `data`; false where none is left.
bool NextAhead(TreeWalk& walk, DBT& key, DBT& data) {
    if (walk.ahead_next == nullptr) {
        return false;
    }
    void* key_bytes = nullptr;
    void* data_bytes = nullptr;
    std::uint32_t key_size = 0;
    std::uint32_t data_size = 0;
    DB_MULTIPLE_KEY_NEXT(walk.ahead_next, &walk.ahead, key_bytes, key_size, data_bytes, data_size);
    if (key_bytes == nullptr) {
        walk.ahead_next = nullptr;
        return false;
    }
    // The cursor stands at the last entry: none is ahead of the one taken.
    if (walk.ahead_next != nullptr &&
        *static_cast<const std::uint32_t*>(walk.ahead_next) == ~std::uint32_t{0}) {
        walk.ahead_next = nullptr;
    }
    key = DBT{};
    key.data = key_bytes;
    key.size = key_size;
    data = DBT{};
    data.data = data_bytes;
    data.size = data_size;
    walk.ahead_last = data;
    return true;
}

// Reads of the next record without a lock (a locked read of a file open for
// input is refused before the handler sees it).
bool IsPlainNextRead(std::uint16_t code) {
    return code == ks::mf::op::kReadNext || code == ks::mf::op::kReadNextNoLock;
}

// The same of the previous record.
bool IsPlainPreviousRead(std::uint16_t code) {
    return code == ks::mf::op::kReadPrevious || code == ks::mf::op::kReadPreviousNoLock;
}

// Keyed reads a file open for input takes (a locked one is refused).
bool IsPlainKeyedRead(std::uint16_t code) {
    return code == ks::mf::op::kReadKey || code == ks::mf::op::kReadKeyNoLock;
}

// The starts by each relation: equal, greater, not less, less, not greater.
enum class WalkRelation { kNone, kEqual, kGreater, kGreaterOrEqual, kLess, kLessOrEqual };

WalkRelation StartRelation(std::uint16_t code) {
    switch (code) {
        case ks::mf::op::kStartEqual:
            return WalkRelation::kEqual;
        case ks::mf::op::kStartGreater:
            return WalkRelation::kGreater;
        case ks::mf::op::kStartGreaterOrEqual:
            return WalkRelation::kGreaterOrEqual;
        case ks::mf::op::kStartLess:
            return WalkRelation::kLess;
        case ks::mf::op::kStartLessOrEqual:
            return WalkRelation::kLessOrEqual;
        default:
            return WalkRelation::kNone;
    }
}

void SetWalkStatus(unsigned char* fcd, unsigned char first, unsigned char second) {
    fcd[kStatus] = first;
    fcd[kStatus + 1] = second;
}

std::uint32_t KeyOfReference(const unsigned char* fcd) {
    return BigEndian(fcd + kKeyId, 2);
}

bool Configured(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Whether the walk reads what the handler reads by `key` of `fcd`.
bool Walkable(const unsigned char* fcd, std::uint32_t key) {
    if (fcd[kOrganization] != kIndexed || fcd[kOpenMode] != kOpenInput ||
        KeyParts(fcd, 0).size() != 1 || (key != 0 && KeyParts(fcd, key).size() != 1)) {
        return false;
    }
    static const bool own_cache = Configured("DB_HOME") || Configured("COB_RUNTIME_CONFIG");
    const std::string name = FcdFileName(fcd);
    return !own_cache && !name.empty() && name.front() == '/';
}

// The name is made only where a tree is still to open.
bool OpenTrees(TreeWalk& walk, const unsigned char* fcd) {
    if (!walk.primary && !(walk.primary = OpenTree(FcdFileName(fcd), TreeReads::kAtRandom))) {
        return false;
    }
    if (walk.key != 0 && (!walk.alternate || walk.alternate_key != walk.key)) {
        walk.spare.reset();  // it may be on the tree that closes
        walk.alternate_key = walk.key;
        walk.alternate =
            OpenTree(FcdFileName(fcd) + "." + std::to_string(walk.key), TreeReads::kAtRandom);
    }
    return walk.key == 0 || walk.alternate != nullptr;
}

// The record key's length: the key block stays as it is while the file is
// open, and the walk ends with the file.
std::uint32_t PrimaryLength(TreeWalk& walk, const unsigned char* fcd) {
    if (walk.primary_length == 0) {
        const std::vector<KeyPart> parts = KeyParts(fcd, 0);
        walk.primary_length = parts.empty() ? 0 : parts.front().length;
    }
    return walk.primary_length;
}

// The parts of key `key` (from 0), kept for the key read last: the key
// block stays as it is while the file is open.
const std::vector<KeyPart>& PartsOfKey(TreeWalk& walk, const unsigned char* fcd,
                                       std::uint32_t key) {
    if (walk.parts_key != key) {
        walk.parts = KeyParts(fcd, key);
        walk.parts_key = key;
    }
    return walk.parts;
}

// Whether `record`, read through an entry of alternate key `key` whose
// value is `value`, holds that value: a writer killed between the trees'
// pages can leave the entry moved to a value its record does not hold.
bool HoldsEntryValue(TreeWalk& walk, const unsigned char* fcd, std::uint32_t key, const void* value,
                     std::size_t size, const DBT& record) {
    return RecordHoldsKey(record.data, record.size, PartsOfKey(walk, fcd, key), value, size);
}

bool StartsWith(const DBT& data, const std::string& bytes) {
    return data.size >= bytes.size() && std::memcmp(data.data, bytes.data(), bytes.size()) == 0;
}

// Puts the cursor at the entry of the record read last: by the primary key
// its entry, by an alternate key the first of its value's entries that
// names its primary key. False where there is none.
bool Place(TreeWalk& walk, const unsigned char* fcd) {
    if (!OpenTrees(walk, fcd)) {
        return false;
    }
    Cursor cursor = OpenCursor(walk.key == 0 ? walk.primary.get() : walk.alternate.get());
    if (!cursor) {
        return false;
    }
    DBT key = Bytes(walk.value);
    DBT data{};
    for (int result = cursor->get(cursor.get(), &key, &data, DB_SET); result == 0;
         result = cursor->get(cursor.get(), &key, &data, DB_NEXT_DUP)) {
        if (walk.key == 0 || StartsWith(data, walk.primary_key)) {
            walk.cursor = std::move(cursor);
            walk.run_first = false;
            walk.adrift = false;
            ForgetAhead(walk);
            return true;
        }
    }
    return false;
}

// The pages of `tree`'s file; 0 where they cannot be told.
std::uint64_t TreePages(DB* tree) {
    int descriptor = -1;
    std::uint32_t page = 0;
    struct stat facts {};
    if (tree == nullptr || tree->fd(tree, &descriptor) != 0 ||
        tree->get_pagesize(tree, &page) != 0 || page == 0 || ::fstat(descriptor, &facts) != 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(facts.st_size) / page;
}

// Whether the entry about to be read from the open alternate tree may be
// taken to have its record, holding the entry's value, without looking it
// up: the key's whole tree agrees with the records (keycheck.h). The check
// looks every entry's record up, so the first entries read have their
// records looked up, as many as the trees have pages, and only a key read
// further is checked, once while the file is open (and once a process
// while the files stay as they are, as a read to the key's end checks
// it): a short read never pays for the check, a long one at most twice.
// Counting both trees would not do: an entry moved to another value
// leaves as many entries as records.
bool EntriesTrusted(TreeWalk& walk, const unsigned char* fcd) {
    if (walk.trusting == nullptr || walk.trusting_key != walk.alternate_key) {
        walk.trusting = &walk.trust[walk.alternate_key];
        walk.trusting_key = walk.alternate_key;
    }
    EntryTrust& trust = *walk.trusting;
    if (trust.state == EntryTrust::State::kUnknown) {
        if (trust.budget == 0) {
            trust.budget = std::max<std::uint64_t>(
                1, TreePages(walk.primary.get()) + TreePages(walk.alternate.get()));
        }
        if (trust.lookups < trust.budget) {
            ++trust.lookups;
            return false;
        }
        const std::uint32_t key = walk.alternate_key;
        trust.state = CheckAlternateKey(FcdFileName(fcd), key, PrimaryLength(walk, fcd),
                                        PartsOfKey(walk, fcd, key)) == KeyAgreement::kSound
                          ? EntryTrust::State::kTrusted
                          : EntryTrust::State::kLookedUp;
    }
    return trust.state == EntryTrust::State::kTrusted;
}

bool KeyOnly(const TreeWalk& walk, std::uint32_t key) {
    return key != 0 && walk.key_only == key;
}

std::size_t KeyLength(const std::vector<KeyPart>& parts) {
    std::size_t length = 0;
    for (const KeyPart& part : parts) {
        length += part.length;
    }
    return length;
}

// Puts an entry of the walk's key-only tree into the record area: its key
// `value` and the record key `primary_key` it names (the read order is held
// against both), with the longest record's length as the current one.
void PutKey(const TreeWalk& walk, unsigned char* fcd, const std::string& value,
            const std::string& primary_key) {
    if (!PutKeyParts(fcd, walk.key_only_parts, value) ||
        !PutKeyParts(fcd, walk.record_key_parts, primary_key)) {
        SetWalkStatus(fcd, '3', '0');
        return;
    }
    std::memcpy(fcd + kCurrentLength, fcd + kMaxLength, 4);
    SetWalkStatus(fcd, '0', '0');
}

// The record whose record key is `primary_key`, into `record`: 0,
// DB_NOTFOUND or Berkeley DB's error. One cursor serves every search, where
// a get of the tree would make and close one each time.
int FindRecord(TreeWalk& walk, std::string& primary_key, DBT& record) {
    if (!walk.lookup && !(walk.lookup = OpenCursor(walk.primary.get()))) {
        return ENOMEM;
    }
    DBT key = Bytes(primary_key);
    record = DBT{};
    return walk.lookup->get(walk.lookup.get(), &key, &record, DB_SET);
}

// Puts `record` into the record area, as the handler does.
void PutRecord(unsigned char* fcd, const DBT& record) {
    unsigned char* area = nullptr;
    std::memcpy(&area, fcd + kRecordArea, sizeof area);
    if (area == nullptr || record.size > BigEndian(fcd + kMaxLength, 4)) {
        SetWalkStatus(fcd, '3', '0');
        return;
    }
    std::memcpy(area, record.data, record.size);
    for (int i = 0; i < 4; ++i) {
        fcd[kCurrentLength + i] = static_cast<unsigned char>(record.size >> (8 * (3 - i)));
    }
    SetWalkStatus(fcd, '0', '0');
}

// The entries of `tree` whose value is `key`'s; kUncounted where they
// cannot be counted.
std::uint64_t RunEntries(DB* tree, const DBT& key) {
    const Cursor cursor = OpenCursor(tree);
    std::string value(static_cast<const char*>(key.data), key.size);
    DBT wanted = Bytes(value);
    DBT data{};
    db_recno_t entries = 0;
    if (!cursor || cursor->get(cursor.get(), &wanted, &data, DB_SET) != 0 ||
        cursor->count(cursor.get(), &entries, 0) != 0) {
        return kUncounted;
    }
    return entries;
}

// Runs this long are counted: a run kept in a tree of its own is longer.
constexpr std::uint64_t kCountedRun = 256;

// Whether the entry the cursor stepped on, of `key`, makes its value's run
// longer than the tree counts it: a get that went from leaf to leaf through
// leaves that lead back handed out entries read before, and the cursor,
// placed again by number, went on past the run's end. The run is counted
// once it is long, and again where it grew past that count (another
// process may add entries while the file is read).
bool PastRunCount(TreeWalk& walk, const DBT& key) {
    if (key.size != walk.value.size() || std::memcmp(key.data, walk.value.data(), key.size) != 0) {
        walk.run_seen = 1;
        walk.run_count = 0;
        return false;
    }
    if (++walk.run_seen <= std::max(kCountedRun, walk.run_count)) {
        return false;
    }
    walk.run_count = RunEntries(walk.cursor->dbp, key);
    return walk.run_seen > walk.run_count;
}

// Moves the cursor to the entry after its own (`step` DB_NEXT) or before it
// (DB_PREV, or DB_CURRENT for the entry at an end the walk met), that
// entry into `key` and `data`: 0, DB_NOTFOUND past an end of the tree, or
// another code where the entry cannot be read (the cursor then adrift).
int StepCursor(TreeWalk& walk, unsigned char* fcd, std::uint32_t step, DBT& key, DBT& data) {
    if (step != DB_NEXT) {
        DropAhead(walk);
    }
    walk.run_first = false;
    // The cursor goes back to the entry read last (where a cursor that had
    // not failed would still be).
    if (walk.adrift && !Place(walk, fcd)) {
        return EINVAL;
    }
    int result = 0;
    if (step != DB_NEXT || (!walk.ahead_moved && walk.stepped < kSingleSteps)) {
        walk.stepped += step == DB_NEXT ? 1 : 0;
        result = walk.cursor->get(walk.cursor.get(), &key, &data, step);
        // A step onto another value than the entry read last (`value`)
        // lands on the first entry of that value's run.
        walk.run_first = result == 0 && step == DB_NEXT &&
                         !(key.size == walk.value.size() &&
                           std::memcmp(key.data, walk.value.data(), key.size) == 0);
    } else if (!NextAhead(walk, key, data)) {
        // Reading on takes the entries that follow a page or more at a
        // time: one get instead of one per record.
        result = GetAhead(walk, walk.cursor->dbp);
        if (result == DB_BUFFER_SMALL) {
            // An entry larger than the room: placed again, it is read alone.
            walk.adrift = true;
            if (!Place(walk, fcd)) {
                return EINVAL;
            }
            result = walk.cursor->get(walk.cursor.get(), &key, &data, DB_NEXT);
        } else if (result == 0 && !NextAhead(walk, key, data)) {
            result = EINVAL;  // a get that found entries hands out one at least
        }
    }
    if (result == 0 && step == DB_NEXT && walk.key != 0 && PastRunCount(walk, key)) {
        result = kLedBack;
    }
    walk.adrift = result != 0;
    return result;
}

// `size` bytes into `to`, whose room is kept: the key of an entry as long
// as the one before is a copy alone.
void KeepBytes(std::string& to, const void* bytes, std::size_t size) {
    if (to.size() == size) {
        std::memcpy(to.data(), bytes, size);
    } else {
        to.assign(static_cast<const char*>(bytes), size);
    }
}

// A read that came to the end of an alternate key has the key's trees
// checked against each other, once while they stay as they are: a record
// the key's index left out is found by no read of an entry. The damage
// found is the status; false where there is none.
bool CheckKeyAtItsEnd(TreeWalk& walk, unsigned char* fcd) {
    if (walk.key == 0) {
        return false;
    }
    const unsigned char damage = DamageStatus(CheckAlternateKey(
        FcdFileName(fcd), walk.key, PrimaryLength(walk, fcd), KeyParts(fcd, walk.key)));
    if (damage != 0) {
        SetWalkStatus(fcd, '9', damage);
    }
    return damage != 0;
}

// After a run passed whole (PassRunAtOnce), with the cursor at its last
// entry: where that is the key's last entry, the read came to the end of
// the key, as a step past it finds; true where the check found damage.
bool DamagedAtTheLastRun(TreeWalk& walk, unsigned char* fcd) {
    return ReadLastEntry(walk, walk.cursor->dbp) && CheckKeyAtItsEnd(walk, fcd);
}

// Reads the record of the entry a step of the cursor (`step`) gave:
// `result`, with the entry in `key` and `data`.
void TakeEntry(TreeWalk& walk, unsigned char* fcd, std::uint32_t step, int result, const DBT& key,
               const DBT& data) {
    if (result == kLedBack) {
        SetWalkStatus(fcd, '9', kIndexOutOfOrder);
        return;
    }
    if (result == DB_NOTFOUND) {
        walk.ended = step;
        SetWalkStatus(fcd, '1', '0');
        if (step == DB_NEXT) {
            CheckKeyAtItsEnd(walk, fcd);
        }
        return;
    }
    const std::uint32_t primary_length = PrimaryLength(walk, fcd);
    if (result != 0 || (walk.key != 0 && data.size < primary_length)) {
        SetWalkStatus(fcd, '3', '0');
        return;
    }
    KeepBytes(walk.value, key.data, key.size);
    if (walk.key == 0) {
        PutRecord(fcd, data);
        return;
    }
    KeepBytes(walk.primary_key, data.data, primary_length);
    const bool key_only = KeyOnly(walk, walk.key);
    if (key_only && EntriesTrusted(walk, fcd)) {
        PutKey(walk, fcd, walk.value, walk.primary_key);
        return;
    }
    DBT record{};
    const int found = FindRecord(walk, walk.primary_key, record);
    if (found == DB_NOTFOUND) {
        SetWalkStatus(fcd, '2', '3');  // an entry without its record
    } else if (found != 0) {
        SetWalkStatus(fcd, '3', '0');
    } else if (!HoldsEntryValue(walk, fcd, walk.key, walk.value.data(), walk.value.size(),
                                record)) {
        SetWalkStatus(fcd, '9', kEntryWithOtherValue);
    } else if (key_only) {
        PutKey(walk, fcd, walk.value, walk.primary_key);
    } else {
        PutRecord(fcd, record);
    }
}

// Reads the record of the entry after the cursor's (`step` DB_NEXT) or
// before it (DB_PREV).
void ReadEntry(TreeWalk& walk, unsigned char* fcd, std::uint32_t step) {
    if (walk.ended != 0) {
        // Past an end the handler answers "46" to reads on in the same
        // direction, and a read the other way reads the record at the end.
        if (step == walk.ended) {
            SetWalkStatus(fcd, '4', '6');
            return;
        }
        walk.ended = 0;
        step = DB_CURRENT;
    }
    DBT key{};
    DBT data{};
    const int result = StepCursor(walk, fcd, step, key, data);
    TakeEntry(walk, fcd, step, result, key, data);
}

// The entry after the cursor's by the record key, where a get of the
// entries ahead holds it, read as ReadEntry(walk, fcd, DB_NEXT) reads it
// (StepCursor takes it from them, TakeEntry puts its record); false, with
// nothing read, where it is not at hand so.
bool ReadNextAhead(TreeWalk& walk, unsigned char* fcd) {
    DBT key{};
    DBT data{};
    if (walk.key != 0 || walk.ended != 0 || walk.adrift || !walk.ahead_moved ||
        !NextAhead(walk, key, data)) {
        return false;
    }
    walk.run_first = false;
    KeepBytes(walk.value, key.data, key.size);
    PutRecord(fcd, data);
    return true;
}

void Forget(TreeWalk& walk) {
    walk.run_first = false;
    walk.following = false;
    walk.started = false;
    walk.cursor.reset();
    walk.adrift = false;
    ForgetAhead(walk);
    walk.spare.reset();
}

// Whether the entry's key begins with the `length` bytes of `wanted`.
bool KeyBegins(const DBT& key, const std::string& wanted, std::size_t length) {
    return key.size >= length && std::memcmp(key.data, wanted.data(), length) == 0;
}

// Moves `cursor` as the handler's start does, with the same steps on the
// same tree: to the first entry not before the first `length` bytes of
// `wanted`, then on or back by `relation`. 0 with the entry in `key` and
// `data`, DB_NOTFOUND where no entry stands so, or Berkeley DB's error.
int Seek(DBC* cursor, WalkRelation relation, bool duplicates, std::string& wanted,
         std::size_t length, DBT& key, DBT& data) {
    key = Bytes(wanted);
    key.size = static_cast<std::uint32_t>(length);
    int result = cursor->get(cursor, &key, &data, DB_SET_RANGE);
    const auto step = [&](std::uint32_t how) { return cursor->get(cursor, &key, &data, how); };
    switch (relation) {
        case WalkRelation::kEqual:
            return result == 0 && !KeyBegins(key, wanted, length) ? DB_NOTFOUND : result;
        case WalkRelation::kGreater:
            // Entries of one value share their key: each run is passed at once.
            while (result == 0 && KeyBegins(key, wanted, length)) {
                result = step(DB_NEXT_NODUP);
            }
            return result;
        case WalkRelation::kLess:
            return result == DB_NOTFOUND ? step(DB_LAST) : result == 0 ? step(DB_PREV) : result;
        case WalkRelation::kLessOrEqual:
            if (result == DB_NOTFOUND) {
                return step(DB_LAST);
            }
            if (result != 0) {
                return result;
            }
            if (!KeyBegins(key, wanted, length)) {
                return step(DB_PREV);
            }
            if (duplicates) {
                // To the last entry of the value's run.
                result = step(DB_NEXT_NODUP);
                return result == DB_NOTFOUND ? step(DB_LAST) : result == 0 ? step(DB_PREV) : result;
            }
            return 0;
        case WalkRelation::kGreaterOrEqual:
        case WalkRelation::kNone:
            break;
    }
    return result;
}

// A keyed read (`relation` kNone) or a start by the key of reference,
// served from the trees where they find the record; false, with nothing
// changed, for the handler to answer (a key not found, a tree that cannot
// be read, an entry without its record).
bool SeekByWalk(TreeWalk& walk, unsigned char* fcd, WalkRelation relation) {
    const std::uint32_t key_number = KeyOfReference(fcd);
    // The walk is there for a file the walk reads (treewalk.h).
    const std::vector<KeyPart>& parts = PartsOfKey(walk, fcd, key_number);
    if (parts.size() != 1) {
        return false;
    }
    if (key_number != 0 && walk.alternate && walk.alternate_key != key_number) {
        // The tree of another key closes, and the cursor on it first.
        Forget(walk);
    }
    const std::uint32_t saved_key = walk.key;
    walk.key = key_number;
    const bool open = OpenTrees(walk, fcd);
    walk.key = saved_key;
    if (!open) {
        return false;
    }
    std::string& wanted = walk.wanted;
    KeyInto(fcd, parts, wanted);
    // The handler compares the whole key, whatever length a start gives.
    const std::size_t length = wanted.size();
    Cursor cursor = walk.spare && walk.spare_key == key_number
                        ? std::move(walk.spare)
                        : OpenCursor(key_number == 0 ? walk.primary.get() : walk.alternate.get());
    if (!cursor) {
        return false;
    }
    DBT key{};
    DBT data{};
    const bool duplicates = key_number != 0 && KeyHasDuplicates(fcd, key_number);
    const int result =
        Seek(cursor.get(), relation == WalkRelation::kNone ? WalkRelation::kEqual : relation,
             duplicates, wanted, length, key, data);
    if (result == DB_NOTFOUND && walk.following && walk.cursor && walk.key == key_number) {
        // Where the walk holds the place, the handler's own is behind it: a
        // key not found leaves the walk's place, as the handler leaves its
        // own; after a start, reads on answer "46" and a read back reads
        // the record there.
        SetWalkStatus(fcd, '2', '3');
        if (relation != WalkRelation::kNone) {
            walk.started = false;
            walk.ended = DB_NEXT;
        }
        return true;
    }
    if (result != 0) {
        return false;
    }
    const std::uint32_t primary_length = PrimaryLength(walk, fcd);
    std::string primary_key;
    DBT record = data;
    // The entry's key, kept before another cursor reads.
    wanted.assign(static_cast<const char*>(key.data), key.size);
    const bool key_only = KeyOnly(walk, key_number) && EntriesTrusted(walk, fcd);
    if (key_number != 0) {
        if (data.size < primary_length) {
            return false;
        }
        primary_key.assign(static_cast<const char*>(data.data), primary_length);
        const int found = key_only ? 0 : FindRecord(walk, primary_key, record);
        if (found == DB_NOTFOUND) {
            // The key's entry is there, its record is not: the handler would
            // answer "23", as for a key the file does not hold.
            Forget(walk);
            SetWalkStatus(fcd, '9', kEntryWithoutRecord);
            return true;
        }
        if (found != 0) {
            return false;
        }
        if (!key_only &&
            !HoldsEntryValue(walk, fcd, key_number, wanted.data(), wanted.size(), record)) {
            // The handler would answer with a record of another value.
            Forget(walk);
            SetWalkStatus(fcd, '9', kEntryWithOtherValue);
            return true;
        }
    }
    if (relation == WalkRelation::kNone) {
        if (KeyOnly(walk, key_number)) {
            PutKey(walk, fcd, wanted, primary_key);
        } else {
            PutRecord(fcd, record);
        }
        if (fcd[kStatus] != '0') {
            return true;  // a record longer than the file's
        }
    } else {
        // The first read after the start reads this record (or its key).
        walk.found_key_only = key_only;
        if (!key_only) {
            walk.found.assign(static_cast<const char*>(record.data), record.size);
        }
        SetWalkStatus(fcd, '0', '0');
    }
    walk.value.swap(wanted);
    walk.primary_key = std::move(primary_key);
    ForgetAhead(walk);
    walk.spare = std::move(walk.cursor);
    walk.spare_key = walk.key;
    walk.cursor = std::move(cursor);
    // A seek up from a value lands on the first entry of the run it finds.
    walk.run_first = key_number != 0 && relation != WalkRelation::kLess &&
                     relation != WalkRelation::kLessOrEqual;
    walk.adrift = false;
    walk.key = key_number;
    walk.following = true;
    walk.ended = 0;
    walk.started = relation != WalkRelation::kNone;
    return true;
}

// The first read after a start: the record the start found, or its key
// where the start read the entry alone. Reads of whole records since then
// look the record up now.
void ReadFound(TreeWalk& walk, unsigned char* fcd) {
    if (!walk.found_key_only) {
        DBT record = Bytes(walk.found);
        PutRecord(fcd, record);
        return;
    }
    if (KeyOnly(walk, walk.key)) {
        PutKey(walk, fcd, walk.value, walk.primary_key);
        return;
    }
    DBT record{};
    const int found = FindRecord(walk, walk.primary_key, record);
    if (found == 0 &&
        !HoldsEntryValue(walk, fcd, walk.key, walk.value.data(), walk.value.size(), record)) {
        SetWalkStatus(fcd, '9', kEntryWithOtherValue);
    } else if (found == 0) {
        PutRecord(fcd, record);
    } else {
        SetWalkStatus(fcd, found == DB_NOTFOUND ? '2' : '3', found == DB_NOTFOUND ? '3' : '0');
    }
}

// Ends a read whose run led back to entries read before, with the cursor
// to be placed again: 9/041, as the read order ends it.
bool LeadsBack(TreeWalk& walk, unsigned char* fcd) {
    walk.adrift = true;
    SetWalkStatus(fcd, '9', kIndexOutOfOrder);
    return true;
}

// Whether the entries of the open alternate tree are already taken to have
// their records (EntriesTrusted found so), without counting a lookup.
bool AlreadyTrusted(const TreeWalk& walk) {
    return walk.trusting != nullptr && walk.trusting_key == walk.alternate_key &&
           walk.trusting->state == EntryTrust::State::kTrusted;
}

// Holds an entry of a run taken on trust (`data`, after the record area's
// entry of the same value) against the read order by its record key alone:
// false where it is short or names a record of the run met again.
bool HoldTrustedEntry(const TreeWalk& walk, ReadOrder& order, const DBT& data) {
    return data.size >= walk.primary_length &&
           HoldRunEntry(order, static_cast<const unsigned char*>(data.data));
}

// Whether the run the cursor stands in still holds `entries` entries.
bool RunStillCounts(TreeWalk& walk, db_recno_t entries) {
    db_recno_t now = 0;
    return walk.cursor->count(walk.cursor.get(), &now, 0) == 0 && now == entries;
}

// Passes the entries after the first one of the run the cursor stands at,
// where its value is `value` (`length` bytes): Berkeley DB counts the run's
// entries, and they come in one get (or a few, for a run larger than the
// room, which grows as the room of the reads ahead does) instead of one
// step each. Each entry is taken as a step would take it (TakeEntry,
// `after_read`), so that an entry without its record, a run that leads back
// to a record read before or a short entry is the same answer. A long run
// Berkeley DB keeps in a tree of its own is counted at that tree's root,
// and its gets go from leaf to leaf as the reads ahead do: a get that hands
// out more entries than counted, or one that leaves the cursor at another
// entry than the last it handed out (LandingOf), met leaves that lead back,
// and ends the read with 9/041, as the read order would once it met one
// again. The cursor then stands at the last entry passed, and no get
// is made past the run's end, which would leave the cursor's place
// undefined. True where the pass ended the read (an entry that is not a
// record, leaves that lead back), or passed the whole run (`run_ended`:
// the run's last entry is the one read, none past it); false to read on
// step by step, from the entry read last.
bool PassRunAtOnce(TreeWalk& walk, unsigned char* fcd, const unsigned char* value,
                   std::size_t length, std::uint64_t& passed,
                   void (*after_read)(unsigned char* fcd), bool& run_ended) {
    if (!walk.run_first || walk.adrift || walk.ahead_moved || walk.ahead_next != nullptr ||
        walk.value.size() != length || std::memcmp(walk.value.data(), value, length) != 0 ||
        !KeyHasDuplicates(fcd, walk.key)) {
        return false;
    }
    walk.run_first = false;
    db_recno_t entries = 0;
    if (walk.cursor->count(walk.cursor.get(), &entries, 0) != 0 || entries == 0) {
        return false;
    }
    if (entries == 1) {
        // The entry read is the run's only one: read again, none passed.
        PutKey(walk, fcd, walk.value, walk.primary_key);
        run_ended = fcd[kStatus] == '0' && !DamagedAtTheLastRun(walk, fcd);
        return true;
    }
    std::uint32_t size = 0;
    for (std::uint64_t left = entries - 1; left > 0;) {
        size = GrowRoom(walk.cursor->dbp, size, walk.run_room, walk.run_capacity);
        DBT key{};
        DBT run{};
        run.data = walk.run_room.get();
        run.ulen = size;
        run.flags = DB_DBT_USERMEM;
        if (walk.cursor->get(walk.cursor.get(), &key, &run, DB_NEXT_DUP | DB_MULTIPLE) != 0) {
            // Fewer entries than counted, or one larger than the room:
            // placed again at the entry taken last, the read steps on.
            walk.adrift = true;
            return false;
        }
        void* next = nullptr;
        DB_MULTIPLE_INIT(next, &run);
        DBT last{};
        // Entries taken on trust need nothing of their records: each is
        // held against the read order by its record key where it lies in
        // the get, and the last one goes into the record area. (The record
        // key's length is known since the run's first entry was read.)
        ReadOrder* order = KeyOnly(walk, walk.key) && AlreadyTrusted(walk)
                               ? RunOrderOf(fcd, walk.primary_length)
                               : nullptr;
        for (;;) {
            DBT data{};
            DB_MULTIPLE_NEXT(next, &run, data.data, data.size);
            if (next == nullptr) {
                break;
            }
            if (left == 0) {
                return LeadsBack(walk, fcd);
            }
            if (order == nullptr) {
                TakeEntry(walk, fcd, DB_NEXT, 0, key, data);
                after_read(fcd);
            } else if (!HoldTrustedEntry(walk, *order, data)) {
                // As a step answers a short entry, or a record of the run
                // met again.
                TakeEntry(walk, fcd, DB_NEXT, 0, key, data);
                if (fcd[kStatus] == '0') {
                    SetWalkStatus(fcd, '9', kIndexOutOfOrder);
                }
            }
            if (fcd[kStatus] != '0') {
                // The cursor stands past the entry that ended the read.
                walk.adrift = true;
                return true;
            }
            ++passed;
            --left;
            last = data;
        }
        if (order != nullptr && last.data != nullptr) {
            // As its step would leave it: the run's value is the one read.
            KeepBytes(walk.primary_key, last.data, walk.primary_length);
            PutKey(walk, fcd, walk.value, walk.primary_key);
        }
        const Landing landing = LandingOf(walk.cursor.get(), walk.value, last);
        if (landing == Landing::kAstray) {
            return LeadsBack(walk, fcd);
        }
        if (landing == Landing::kUnread) {
            walk.adrift = true;
            return false;
        }
    }
    // Every counted entry passed: the run ends here unless another process
    // added to it meanwhile, which the count of the tree as it is now shows
    // as a step past the run would (the read then steps on through it). The
    // key's last run passed is the end of the key, as a step past it finds.
    run_ended = RunStillCounts(walk, entries);
    if (run_ended && DamagedAtTheLastRun(walk, fcd)) {
        run_ended = false;
        walk.adrift = true;
    }
    return run_ended;
}

}  // namespace

bool ReadByWalk(std::uint16_t code, unsigned char* fcd) noexcept {
    auto& walks = Walks();
    try {
        TreeWalk* found = walks.Find(fcd);
        if (found == nullptr) {
            return false;
        }
        TreeWalk& walk = *found;
        const WalkRelation relation = StartRelation(code);
        if (relation != WalkRelation::kNone || IsPlainKeyedRead(code)) {
            try {
                return SeekByWalk(walk, fcd, relation);
            } catch (const std::bad_alloc&) {
                Forget(walk);  // the handler answers alone
                return false;
            }
        }
        if (!walk.following) {
            return false;
        }
        // The first read after a start reads the record of the entry it
        // placed the cursor at, which the start found.
        if (walk.started && (IsPlainNextRead(code) || IsPlainPreviousRead(code))) {
            walk.started = false;
            ReadFound(walk, fcd);
            return true;
        }
        // Once the walk has read, the handler's place is behind it: a read
        // of the previous record steps back from the walk's place.
        if (IsPlainPreviousRead(code) && walk.cursor) {
            ReadEntry(walk, fcd, DB_PREV);
            return true;
        }
        if (!IsPlainNextRead(code)) {
            return false;
        }
        // A read of the next record goes on by the key of the read before,
        // whatever key number the description holds now.
        if (!walk.cursor && !Place(walk, fcd)) {
            // The handler's own place is still where it was.
            Forget(walk);
            return false;
        }
        ReadEntry(walk, fcd, DB_NEXT);
        return true;
    } catch (const std::bad_alloc&) {
        if (const TreeWalk* found = walks.Find(fcd); found != nullptr && found->cursor) {
            SetWalkStatus(fcd, '9', kNoMemory);
            return true;
        }
        return false;
    }
}

bool ReadNextRunByWalk(unsigned char* fcd, bool (*read_on)(void* context, unsigned char* fcd),
                       void* context) noexcept {
    constexpr std::uint16_t kPlainNextRead = ks::mf::op::kReadNextNoLock;
    if (!ReadByWalk(kPlainNextRead, fcd)) {
        return false;
    }
    TreeWalk* walk = Walks().Find(fcd);
    while (read_on(context, fcd)) {
        // A read that ReadByWalk would make by stepping the cursor on is
        // made so here; any other goes through it.
        if (walk == nullptr || !walk->following || walk->started || !walk->cursor) {
            if (!ReadByWalk(kPlainNextRead, fcd)) {
                break;
            }
            continue;
        }
        try {
            if (!ReadNextAhead(*walk, fcd)) {
                ReadEntry(*walk, fcd, DB_NEXT);
            }
        } catch (const std::bad_alloc&) {
            if (!walk->cursor) {
                break;
            }
            SetWalkStatus(fcd, '9', kNoMemory);
        }
    }
    return true;
}

void AfterHandler(std::uint16_t code, const unsigned char* fcd) noexcept {
    auto& walks = Walks();
    try {
        if (IsOpenCode(code) || IsCloseCode(code)) {
            walks.Erase(fcd);
            // The primary tree opens with the file, so that a file kept open
            // holds the same descriptors whatever it is asked.
            if (IsOpenCode(code) && fcd[kStatus] == '0' && Walkable(fcd, 0)) {
                walks.Get(fcd).primary = OpenTree(FcdFileName(fcd), TreeReads::kAtRandom);
            }
            return;
        }
        const std::uint32_t key = KeyOfReference(fcd);
        const bool read = (IsNextReadCode(code) || IsKeyedReadCode(code)) && fcd[kStatus] == '0' &&
                          Walkable(fcd, key);
        if (!read) {
            if (TreeWalk* found = walks.Find(fcd); found != nullptr) {
                Forget(*found);
            }
            return;
        }
        TreeWalk& walk = walks.Get(fcd);
        walk.cursor.reset();
        walk.run_first = false;
        walk.adrift = false;
        ForgetAhead(walk);
        walk.key = key;
        walk.following = true;
        walk.ended = 0;
        walk.started = false;
        KeyInto(fcd, KeyParts(fcd, key), walk.value);
        KeyInto(fcd, KeyParts(fcd, 0), walk.primary_key);
    } catch (const std::bad_alloc&) {
        // Without memory the handler reads alone.
        if (TreeWalk* found = walks.Find(fcd); found != nullptr) {
            Forget(*found);
        }
    }
}

bool ReadKeysOnly(const unsigned char* fcd, std::uint32_t key) noexcept {
    auto& walks = Walks();
    TreeWalk* found = walks.Find(fcd);
    if (found == nullptr) {
        return false;
    }
    TreeWalk& walk = *found;
    walk.key_only = 0;
    if (key == 0) {
        return true;
    }
    try {
        walk.key_only_parts = KeyParts(fcd, key);
        walk.record_key_parts = KeyParts(fcd, 0);
    } catch (const std::bad_alloc&) {
        return false;  // whole records
    }
    walk.key_only = walk.key_only_parts.empty() || walk.record_key_parts.empty() ? 0 : key;
    return walk.key_only != 0;
}

bool ReadPassingByWalk(unsigned char* fcd, const unsigned char* value, std::size_t length,
                       std::uint64_t& passed, void (*after_read)(unsigned char* fcd),
                       bool& run_ended) noexcept {
    run_ended = false;
    auto& walks = Walks();
    TreeWalk* found = walks.Find(fcd);
    if (found == nullptr) {
        return false;
    }
    TreeWalk& walk = *found;
    try {
        if (!walk.following || walk.started || walk.ended != 0 || !KeyOnly(walk, walk.key) ||
            value == nullptr || length != KeyLength(walk.key_only_parts) ||
            (!walk.cursor && !Place(walk, fcd))) {
            return false;
        }
        if (PassRunAtOnce(walk, fcd, value, length, passed, after_read, run_ended)) {
            return true;
        }
        for (;;) {
            DBT key{};
            DBT data{};
            const int result = StepCursor(walk, fcd, DB_NEXT, key, data);
            const bool same =
                result == 0 && key.size == length && std::memcmp(key.data, value, length) == 0;
            TakeEntry(walk, fcd, DB_NEXT, result, key, data);
            after_read(fcd);
            if (!same || fcd[kStatus] != '0') {
                return true;
            }
            ++passed;
        }
    } catch (const std::bad_alloc&) {
        if (!walk.cursor) {
            return false;
        }
        SetWalkStatus(fcd, '9', kNoMemory);
        return true;
    }
}

}  // namespace ks::mfbridge
