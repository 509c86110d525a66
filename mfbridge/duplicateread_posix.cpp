#include "mfbridge/duplicateread.h"

#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "mfbridge/berkeleytree.h"
#include "mfbridge/fcd3offsets.h"
#include "mfbridge/fcdname.h"
#include "mfbridge/keyparts.h"

namespace ks::mfbridge {
namespace {

using namespace fcd3;

// The walk of one file's alternate key tree.
struct TreeWalk {
    Db tree;                 // that key's tree, open until the file closes
    std::uint32_t key = 0;   // which alternate key it is
    bool following = false;  // the handler's last call read a record by it
    bool ended = false;      // the walk met the tree's end
    Cursor cursor;           // at the entry of the record read last, once found
    std::string value;       // that record's key value
    std::string primary;     // and its primary key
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

// The keyed read with the locking of read of the next record `code`, one
// without a lock (a locked read on a file open for input is refused before
// the handler sees it); 0 for any other code.
std::uint16_t KeyedReadOf(std::uint16_t code) {
    return code == 0xFAF5 ? 0xFAF6 : code == 0xFA8D ? 0xFA8E : 0;
}

bool IsKeyedReadCall(std::uint16_t code) {
    return code == 0xFAF6 || code == 0xFA8E || code == 0xFADA || code == 0xFADB;
}

void SetWalkStatus(unsigned char* fcd, unsigned char first, unsigned char second) {
    fcd[kStatus] = first;
    fcd[kStatus + 1] = second;
}

std::uint32_t KeyOfReference(const unsigned char* fcd) {
    return BigEndian(fcd + kKeyId, 2);
}

// Whether the walk can stand in for the handler's reads by `key` of `fcd`:
// an alternate key of one part with duplicates, a primary key of one part,
// a file open for input whose name is the path the handler opened.
bool Walkable(const unsigned char* fcd, std::uint32_t key) {
    if (fcd[kOrganization] != kIndexed || fcd[kOpenMode] != kOpenInput || key == 0 ||
        !KeyHasDuplicates(fcd, key) || KeyParts(fcd, key).size() != 1 ||
        KeyParts(fcd, 0).size() != 1) {
        return false;
    }
    const std::string name = FcdFileName(fcd);
    return !name.empty() && name.front() == '/';
}

bool StartsWith(const DBT& data, const std::string& bytes) {
    return data.size >= bytes.size() && std::memcmp(data.data, bytes.data(), bytes.size()) == 0;
}

// Puts the cursor at the entry of the record read last: the first of its
// value's entries that names its primary key. False where there is none.
bool Place(TreeWalk& walk, const unsigned char* fcd) {
    if (!walk.tree) {
        walk.tree = OpenTree(FcdFileName(fcd) + "." + std::to_string(walk.key));
        if (!walk.tree) {
            return false;
        }
    }
    Cursor cursor = OpenCursor(walk.tree.get());
    if (!cursor) {
        return false;
    }
    DBT key{};
    key.data = walk.value.data();
    key.size = static_cast<std::uint32_t>(walk.value.size());
    DBT data{};
    for (int result = cursor->get(cursor.get(), &key, &data, DB_SET); result == 0;
         result = cursor->get(cursor.get(), &key, &data, DB_NEXT_DUP)) {
        if (StartsWith(data, walk.primary)) {
            walk.cursor = std::move(cursor);
            return true;
        }
    }
    return false;
}

// Reads the record of the entry after the cursor's through the handler, by
// its primary key; the key of reference stays the walk's.
void ReadNextEntry(TreeWalk& walk, std::uint16_t code, unsigned char* fcd, HandlerCall call) {
    if (walk.ended) {
        SetWalkStatus(fcd, '4', '6');  // a read past the end, as the handler answers
        return;
    }
    DBT key{};
    DBT data{};
    const int result = walk.cursor->get(walk.cursor.get(), &key, &data, DB_NEXT);
    const KeyPart primary = KeyParts(fcd, 0).front();
    if (result == DB_NOTFOUND) {
        walk.ended = true;
        SetWalkStatus(fcd, '1', '0');
        return;
    }
    unsigned char* record = nullptr;
    std::memcpy(&record, fcd + kRecordArea, sizeof record);
    if (result != 0 || data.size < primary.length || record == nullptr ||
        primary.offset + primary.length > BigEndian(fcd + kMaxLength, 4)) {
        SetWalkStatus(fcd, '3', '0');  // the tree could not be read
        return;
    }
    walk.value.assign(static_cast<const char*>(key.data), key.size);
    walk.primary.assign(static_cast<const char*>(data.data), primary.length);
    std::memcpy(record + primary.offset, data.data, primary.length);
    unsigned char key_id[2];
    std::memcpy(key_id, fcd + kKeyId, 2);
    fcd[kKeyId] = 0;
    fcd[kKeyId + 1] = 0;
    call(KeyedReadOf(code), fcd);
    std::memcpy(fcd + kKeyId, key_id, 2);
}

}  // namespace

bool ReadNextOfRun(std::uint16_t code, unsigned char* fcd, HandlerCall call) noexcept {
    try {
        auto& walks = Walks();
        const auto found = walks.find(fcd);
        if (KeyedReadOf(code) == 0 || found == walks.end() || !found->second.following) {
            return false;
        }
        TreeWalk& walk = found->second;
        // The key block stays as it was at the read the walk follows.
        if (KeyOfReference(fcd) != walk.key || fcd[kOpenMode] != kOpenInput ||
            (!walk.cursor && !Place(walk, fcd))) {
            // The handler's own place is still where it was.
            walk.following = false;
            walk.cursor.reset();
            return false;
        }
        ReadNextEntry(walk, code, fcd, call);
        return true;
    } catch (const std::bad_alloc&) {
        auto& walks = Walks();
        if (const auto found = walks.find(fcd); found != walks.end() && found->second.cursor) {
            SetWalkStatus(fcd, '9', kNoMemory);
            return true;
        }
        return false;
    }
}

void AfterHandler(std::uint16_t code, const unsigned char* fcd) noexcept {
    try {
        auto& walks = Walks();
        if (IsOpenCall(code) || IsCloseCall(code)) {
            walks.erase(fcd);
            return;
        }
        const std::uint32_t key = KeyOfReference(fcd);
        const bool read = (KeyedReadOf(code) != 0 || IsKeyedReadCall(code)) &&
                          fcd[kStatus] == '0' && Walkable(fcd, key);
        const auto found = walks.find(fcd);
        if (!read) {
            if (found != walks.end()) {
                found->second.following = false;
                found->second.cursor.reset();
            }
            return;
        }
        TreeWalk& walk = found != walks.end() ? found->second : walks[fcd];
        if (walk.key != key) {
            walk.tree.reset();
            walk.key = key;
        }
        walk.cursor.reset();
        walk.following = true;
        walk.ended = false;
        KeyInto(fcd, KeyParts(fcd, key), walk.value);
        KeyInto(fcd, KeyParts(fcd, 0), walk.primary);
    } catch (const std::bad_alloc&) {
        // Without memory the handler keeps reading alone.
        auto& walks = Walks();
        if (const auto found = walks.find(fcd); found != walks.end()) {
            found->second.following = false;
            found->second.cursor.reset();
        }
    }
}

}  // namespace ks::mfbridge
