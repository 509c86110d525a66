// The records of the temporary indexed files, shared by their modules.
//
// A record lies in a slot of reclen + 1 bytes at position n * (reclen + 1)
// of the file's virtual memory: an indicator byte (bit 0: deleted) and the
// record. Every key has a tree whose elements are slot positions, encoded
// as position + 1 so that no element is null; the comparison reads the
// records it orders from the store. All trees accept equal elements: a
// unique key is kept unique by the writes, which search before they insert.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "lib/base/containers/tree.h"
#include "lib/base/containers/vmem.h"
#include "lib/base/memory/heap.h"
#include "lib/dbc/messages/types.h"

namespace ks::files::temp {

enum DataType {
    kBinary = 0,
    kChar,
    kInteger,
    kDouble,
    kDate,
    kTime,
    kTimestamp,
    kBigEndianInteger
};

// Integers of any length up to 8 bytes, least or most significant byte first.
inline bool IsInteger(int type) {
    return type == kInteger || type == kBigEndianInteger;
}

struct Component {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    int type = kBinary;
    bool asc = true;
    bool operator==(const Component&) const = default;
};

struct KeyLayout {
    bool unique = true;
    std::vector<Component> components;
    bool operator==(const KeyLayout&) const = default;
};

// What the attribute string of create and open describes.
struct Layout {
    std::uint32_t heap_size = 256000;
    int type = KS_VM_MEMORY;
    std::uint32_t reclen = 0;
    std::vector<KeyLayout> keys;
};

// Parses `attributes`; false with "Invalid file attributes " + `name` when a
// value is out of range (a component outside the record, a record length of 0).
bool ParseLayout(DBCHANDLE queue, const KSTCHAR_T* attributes, const KSTCHAR_T* name,
                 Layout& layout);
// ParseLayout of a text met shortly before: a copy of its layout, parsed
// once (only a valid text is kept).
bool ParseLayoutOnce(DBCHANDLE queue, const KSTCHAR_T* attributes, const KSTCHAR_T* name,
                     Layout& layout);
// Equal record length and keys; heap size and memory type do not count.
bool SameShape(const Layout& left, const Layout& right);

// A record's identity in the trees: the position of its slot, held as
// position + 1 so that no element is null; no record of its own is made.
using RECDESC = void*;
inline RECDESC RecDescOf(std::uint32_t position) {
    return reinterpret_cast<RECDESC>(static_cast<std::uintptr_t>(position) + 1);
}
inline std::uint32_t PositionOf(RECDESC element) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(element) - 1);
}
// The element that stands for a record in memory (searches and inserts).
inline const RECDESC kProbe = reinterpret_cast<RECDESC>(~std::uintptr_t{0});

struct File;

// The compare context of a key's tree, set before every insert and search.
struct tagRECCONTEXT {
    std::uint32_t keylen = 0;  // bytes that count, 0: the whole key
    RECDESC recdesc = kProbe;  // the element that stands for `record`
    const KSBYTE_T* record = nullptr;
};
using RECCONTEXT = tagRECCONTEXT;
using PRECCONTEXT = tagRECCONTEXT*;

// One key: its tree and what its comparison needs.
struct Key {
    File* file = nullptr;
    KeyLayout layout;
    std::uint32_t span_begin = 0;  // the bytes of the record its components cover
    std::uint32_t span_end = 0;
    // One integer component: the comparison loads the two values alone
    // (an integer compares whole, whatever part of the key is asked).
    bool lone_integer = false;
    KSTREE tree = nullptr;
    KSHANDLE cursor = nullptr;  // the file's own cursor, for searches of the writes
    RECCONTEXT context;
};

struct Handle;

struct File {
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    std::string name;
    std::string path_key;  // of the name, to find the file by another spelling
    Layout layout;
    // Attribute texts already found to describe the file (the create's and
    // those of earlier opens): an open with one of them parses nothing.
    // Guarded by the list's lock.
    std::vector<std::string> known_attributes;
    KSHEAP heap = nullptr;  // the trees and their cursors
    KSVMEM vmem = nullptr;
    std::vector<Key> keys;
    std::uint32_t size = 0;  // bytes of slots
    // Bytes of slots whose records are in the trees of the keys that take
    // them late (tempindex_late.h); the records after them wait.
    std::uint32_t indexed_size = 0;
    std::uint32_t record_count = 0;
    std::uint32_t delete_count = 0;
    std::unordered_set<Handle*> handles;  // guarded by the list's lock
    // Raised whenever an element leaves a tree: cursors of other handles are
    // then placed again before they move.
    std::uint64_t generation = 0;
    // The file's number among all the process made, and a count of the
    // calls that may have changed its records: while both stay, a handle of
    // the name reads what it read before. The serial is set before the file
    // is found by others; the count is raised under the lock and read
    // without it by a handle's owner (TEMPStampHandleS).
    std::uint64_t serial = 0;
    std::atomic<std::uint64_t> changes = 0;
    std::vector<KSBYTE_T> left;  // scratch records of the comparison
    std::vector<KSBYTE_T> right;
    // The memory store's blocks by number less one, as the comparison found
    // them (null: not looked up yet). A block keeps its address until the
    // store goes with the file.
    std::vector<const KSBYTE_T*> blocks;
    std::mutex lock;  // record operations, trees and cursors

    std::uint32_t slot_size() const { return layout.reclen + 1; }
};

// A handle's place in one key's tree.
struct tagKEYPOS {
    Key* key = nullptr;
    KSHANDLE recpos = nullptr;  // the handle's cursor on the key's tree
};
using KEYPOS = tagKEYPOS;

// Closes the cursors of a handle's key positions and forgets them.
void CloseKeyPositions(std::vector<KEYPOS>& keypostable);

struct Handle {
    File* file = nullptr;
    std::vector<KEYPOS> keypostable;  // one per key
    int readkey = 0;                  // 0: slot order; -1 after a failed start
    std::uint32_t readpos = 0;        // slot of the current record
    bool positioned = false;          // false: no current record yet
    bool start = false;               // a start found `data`, the next read next delivers it
    std::uint64_t generation = 0;
    std::vector<KSBYTE_T> temprec;  // indicator and record
};

// Record bytes for a comparison: the byte at record offset o (of the key's
// components) is bytes[o - origin].
struct RecordView {
    const KSBYTE_T* bytes;
    std::uint32_t origin;
};

// The tree comparison: `param` is the Key.
int CompareNodes(void* param, void* element, void* node_element);
// The first element of the key's tree equal to its probe over the whole
// key, the cursor placed on it as KS_TR_SEARCH_FIRST does; null without a
// position when none is. A key of one integer loads the probe's value once
// and compares each node's value with it in place; so does one whose order
// a leading text or binary component decides (a text trimmed once).
RECDESC SearchFirstEqual(Key& key, KSHANDLE cursor);
// Places the cursor on the first element not less than the key's probe
// (`strict`: greater than it) and returns it, or null without a position.
// A probe whose order a leading text or binary component decides is taken
// once, as in SearchFirstEqual. With `equal`, whether the probe equals the
// element returned.
RECDESC SearchBound(Key& key, KSHANDLE cursor, bool strict, bool* equal = nullptr);
// CompareNodes(&key, kProbe, element), by the deciding component as in
// SearchBound where one decides.
int ProbeOrder(Key& key, RECDESC element);
// -1, 0 or 1 of two records by `key` over its first `MaxKeyLength` bytes
// (0: all).
int CompareRecords(const KeyLayout& key, std::uint32_t MaxKeyLength, const KSBYTE_T* left,
                   const KSBYTE_T* right);
int CompareViews(const KeyLayout& key, std::uint32_t MaxKeyLength, RecordView left,
                 RecordView right);
// The bytes of component `c` a comparison over `MaxKeyLength` bytes of the
// key (0: all) takes, `compared` bytes of the key behind it: Binary and Char
// components are cut to what remains, the other types compare whole.
std::uint32_t GetCompareLength(const Component& c, std::uint32_t MaxKeyLength,
                               std::uint32_t compared);

}  // namespace ks::files::temp
