#include "mfbridge/treewalk.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>

#include "mfbridge/berkeleytree.h"
#include "mfbridge/fcd3offsets.h"
#include "mfbridge/fcdname.h"
#include "mfbridge/keyparts.h"

namespace ks::mfbridge {
namespace {

using namespace fcd3;

// The walk of one open file.
struct TreeWalk {
    Db primary;    // the primary tree, open until the file closes
    Db alternate;  // the tree of alternate key `alternate_key`
    std::uint32_t alternate_key = 0;
    std::uint32_t key = 0;   // the key of reference of the record read last
    bool following = false;  // the handler's or the walk's last call read it
    bool ended = false;      // the walk met the tree's end
    Cursor cursor;           // at that record's entry, once found
    std::string value;       // its key value
    std::string primary_key;
};

std::map<const unsigned char*, TreeWalk>& Walks() {
    static std::map<const unsigned char*, TreeWalk> walks;
    return walks;
}

bool IsOpenCall(std::uint16_t code) {
    return (code >= 0xFA00 && code <= 0xFA05) || code == 0xFA08;
}

bool IsCloseCall(std::uint16_t code) {
    return code >= 0xFA80 && code <= 0xFA82;
}

// Reads of the next record without a lock (a locked read of a file open for
// input is refused before the handler sees it).
bool IsPlainNextRead(std::uint16_t code) {
    return code == 0xFAF5 || code == 0xFA8D;
}

// The same of the previous record.
bool IsPlainPreviousRead(std::uint16_t code) {
    return code == 0xFAF9 || code == 0xFA8C;
}

// Reads of the next record and keyed reads, with any locking.
bool IsRecordRead(std::uint16_t code) {
    return code == 0xFAF5 || code == 0xFA8D || code == 0xFAD8 || code == 0xFAD9 || code == 0xFAF6 ||
           code == 0xFA8E || code == 0xFADA || code == 0xFADB;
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

bool OpenTrees(TreeWalk& walk, const unsigned char* fcd) {
    const std::string name = FcdFileName(fcd);
    if (!walk.primary && !(walk.primary = OpenTree(name))) {
        return false;
    }
    if (walk.key != 0 && (!walk.alternate || walk.alternate_key != walk.key)) {
        walk.alternate_key = walk.key;
        walk.alternate = OpenTree(name + "." + std::to_string(walk.key));
    }
    return walk.key == 0 || walk.alternate != nullptr;
}

bool StartsWith(const DBT& data, const std::string& bytes) {
    return data.size >= bytes.size() && std::memcmp(data.data, bytes.data(), bytes.size()) == 0;
}

DBT Bytes(std::string& bytes) {
    DBT entry{};
    entry.data = bytes.data();
    entry.size = static_cast<std::uint32_t>(bytes.size());
    return entry;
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
            return true;
        }
    }
    return false;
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

// Reads the record of the entry after the cursor's (`step` DB_NEXT) or
// before it (DB_PREV).
void ReadEntry(TreeWalk& walk, unsigned char* fcd, std::uint32_t step) {
    if (walk.ended) {
        // After the end the place is lost, as the standard has it.
        SetWalkStatus(fcd, '4', '6');
        return;
    }
    DBT key{};
    DBT data{};
    const int result = walk.cursor->get(walk.cursor.get(), &key, &data, step);
    if (result == DB_NOTFOUND) {
        walk.ended = true;
        SetWalkStatus(fcd, '1', '0');
        return;
    }
    const std::uint32_t primary_length = KeyParts(fcd, 0).front().length;
    if (result != 0 || (walk.key != 0 && data.size < primary_length)) {
        SetWalkStatus(fcd, '3', '0');
        return;
    }
    walk.value.assign(static_cast<const char*>(key.data), key.size);
    if (walk.key == 0) {
        PutRecord(fcd, data);
        return;
    }
    walk.primary_key.assign(static_cast<const char*>(data.data), primary_length);
    DBT primary_key = Bytes(walk.primary_key);
    DBT record{};
    const int found = walk.primary->get(walk.primary.get(), nullptr, &primary_key, &record, 0);
    if (found == DB_NOTFOUND) {
        SetWalkStatus(fcd, '2', '3');  // an entry without its record
    } else if (found != 0) {
        SetWalkStatus(fcd, '3', '0');
    } else {
        PutRecord(fcd, record);
    }
}

void Forget(TreeWalk& walk) {
    walk.following = false;
    walk.cursor.reset();
}

}  // namespace

bool ReadNextByWalk(std::uint16_t code, unsigned char* fcd) noexcept {
    auto& walks = Walks();
    try {
        const auto found = walks.find(fcd);
        if (found == walks.end() || !found->second.following) {
            return false;
        }
        TreeWalk& walk = found->second;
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
        if (const auto found = walks.find(fcd); found != walks.end() && found->second.cursor) {
            SetWalkStatus(fcd, '9', kNoMemory);
            return true;
        }
        return false;
    }
}

void AfterHandler(std::uint16_t code, const unsigned char* fcd) noexcept {
    auto& walks = Walks();
    try {
        if (IsOpenCall(code) || IsCloseCall(code)) {
            walks.erase(fcd);
            // The primary tree opens with the file, so that a file kept open
            // holds the same descriptors whatever it is asked.
            if (IsOpenCall(code) && fcd[kStatus] == '0' && Walkable(fcd, 0)) {
                walks[fcd].primary = OpenTree(FcdFileName(fcd));
            }
            return;
        }
        const std::uint32_t key = KeyOfReference(fcd);
        const bool read = IsRecordRead(code) && fcd[kStatus] == '0' && Walkable(fcd, key);
        const auto found = walks.find(fcd);
        if (!read) {
            if (found != walks.end()) {
                Forget(found->second);
            }
            return;
        }
        TreeWalk& walk = found != walks.end() ? found->second : walks[fcd];
        walk.cursor.reset();
        walk.key = key;
        walk.following = true;
        walk.ended = false;
        KeyInto(fcd, KeyParts(fcd, key), walk.value);
        KeyInto(fcd, KeyParts(fcd, 0), walk.primary_key);
    } catch (const std::bad_alloc&) {
        // Without memory the handler reads alone.
        if (const auto found = walks.find(fcd); found != walks.end()) {
            Forget(found->second);
        }
    }
}

}  // namespace ks::mfbridge
