// The keys' parts from the File Control Description's key block, and a key's bytes in the record.
#include "mfbridge/reads/keyparts.h"

#include <algorithm>
#include <cstring>

#include "mfbridge/fcd/fcd3offsets.h"

namespace ks::mfbridge {
namespace {

using namespace fcd3;

// Tested against byte 4 of a key's 16-byte definition, the byte after the part count and the first
// part's place.
constexpr unsigned char kDuplicatesFlag = 0x40;

// The address is copied out with memcpy, since its bytes in the description need not be aligned
// for a pointer. A file that is not indexed counts as having no block, whatever the field holds,
// so the key functions here answer 0, none or false for it.
const unsigned char* KeyBlock(const unsigned char* fcd) {
    const unsigned char* block = nullptr;
    std::memcpy(&block, fcd + kKeyBlock, sizeof block);
    return block == nullptr || fcd[kOrganization] != kIndexed ? nullptr : block;
}

// Key `key`'s 16 bytes; null where the block has no such key.
const unsigned char* KeyDefinition(const unsigned char* fcd, std::uint32_t key) {
    const unsigned char* block = KeyBlock(fcd);
    // The definition must end within the block's own size and its number lie below the key count.
    // Key 1 ends at byte 14 + 16 * 2 = 46, so a block of 45 bytes does not have it.
    if (block == nullptr || 14 + 16 * (key + 1) > BigEndian(block, 2) ||
        key >= BigEndian(block + 6, 2)) {
        return nullptr;
    }
    return block + 14 + 16 * key;
}

}  // namespace

std::uint32_t KeyCount(const unsigned char* fcd) {
    const unsigned char* block = KeyBlock(fcd);
    return block == nullptr ? 0 : BigEndian(block + 6, 2);
}

// The key block: 14 bytes, then 16 per key (its part count and where its
// first part lies, two bytes each), then 10 per part (two flag bytes, the
// offset and the length, four bytes each).
std::vector<KeyPart> KeyParts(const unsigned char* fcd, std::uint32_t key) {
    const unsigned char* definition = KeyDefinition(fcd, key);
    if (definition == nullptr) {
        return {};
    }
    const unsigned char* block = KeyBlock(fcd);
    const std::uint32_t size = BigEndian(block, 2);
    std::vector<KeyPart> parts;
    std::uint32_t at = BigEndian(definition + 2, 2);
    // Stops at the block's end even where the count promises more, so the list may be shorter than
    // the count: with a size of 40, a part at 30 is taken and one at 40 is not.
    for (std::uint32_t count = BigEndian(definition, 2); count > 0 && at + 10 <= size; --count) {
        parts.push_back({BigEndian(block + at + 2, 4), BigEndian(block + at + 6, 4)});
        at += 10;
    }
    return parts;
}

std::vector<KeyPart> KeyParts(const unsigned char* fcd) {
    return KeyParts(fcd, BigEndian(fcd + kKeyId, 2));
}

bool KeyHasDuplicates(const unsigned char* fcd, std::uint32_t key) {
    const unsigned char* definition = KeyDefinition(fcd, key);
    return definition != nullptr && (definition[4] & kDuplicatesFlag) != 0;
}

const unsigned char* RecordArea(const unsigned char* fcd) {
    const unsigned char* record = nullptr;
    std::memcpy(&record, fcd + kRecordArea, sizeof record);
    return record;
}

void KeyInto(const unsigned char* fcd, const std::vector<KeyPart>& parts, std::string& key) {
    const unsigned char* record = RecordArea(fcd);
    const std::uint32_t area = BigEndian(fcd + kMaxLength, 4);
    // A single part is assigned in one copy. With several, those beyond the area are left out
    // below, and the key comes out shorter than its parts' lengths together.
    if (parts.size() == 1 && record != nullptr && parts[0].offset + parts[0].length <= area) {
        key.assign(reinterpret_cast<const char*>(record) + parts[0].offset, parts[0].length);
        return;
    }
    key.clear();
    for (const KeyPart& part : parts) {
        if (record != nullptr && part.offset + part.length <= area) {
            key.append(reinterpret_cast<const char*>(record) + part.offset, part.length);
        }
    }
}

int CompareKey(const unsigned char* fcd, const std::vector<KeyPart>& parts,
               const std::string& key) {
    const unsigned char* record = RecordArea(fcd);
    const std::uint32_t area = BigEndian(fcd + kMaxLength, 4);
    std::size_t at = 0;
    for (const KeyPart& part : parts) {
        if (record == nullptr || part.offset + part.length > area) {
            continue;  // as KeyInto leaves it out
        }
        // `at` grows by `common`, which is at most what is left of `key`, so this subtraction
        // cannot wrap.
        const std::size_t common = std::min<std::size_t>(part.length, key.size() - at);
        if (const int order = std::memcmp(record + part.offset, key.data() + at, common);
            order != 0) {
            return order;
        }
        if (common < part.length) {
            return 1;  // `key` ends within this part
        }
        at += common;
    }
    // All parts matched: bytes left in `key` make the record's key the shorter one, which sorts
    // first. "AB" in the record against "ABC" gives -1.
    return at < key.size() ? -1 : 0;
}

std::string KeyOf(const unsigned char* fcd, const std::vector<KeyPart>& parts) {
    std::string key;
    KeyInto(fcd, parts, key);
    return key;
}

bool PutKeyParts(unsigned char* fcd, const std::vector<KeyPart>& parts, const std::string& key) {
    unsigned char* area = nullptr;
    std::memcpy(&area, fcd + kRecordArea, sizeof area);
    const std::uint32_t longest = BigEndian(fcd + kMaxLength, 4);
    std::size_t at = 0;
    for (const KeyPart& part : parts) {
        // The offset is checked first so that `longest - part.offset` cannot wrap. Bytes of `key`
        // left over after the last part are not an error.
        if (area == nullptr || part.offset > longest || part.length > longest - part.offset ||
            part.length > key.size() - at) {
            return false;
        }
        std::memcpy(area + part.offset, key.data() + at, part.length);
        at += part.length;
    }
    return true;
}

bool RecordHoldsKey(const void* record, std::size_t record_size, const std::vector<KeyPart>& parts,
                    const void* value, std::size_t value_size) {
    const auto* bytes = static_cast<const unsigned char*>(record);
    const auto* wanted = static_cast<const unsigned char*>(value);
    std::size_t at = 0;
    for (const KeyPart& part : parts) {
        // The comparison comes last because it may only run once the part is known to lie within
        // both buffers. A part at offset 8 of length 4 fails in a record of 10 bytes, as only 2
        // remain.
        if (part.offset > record_size || part.length > record_size - part.offset ||
            part.length > value_size - at ||
            std::memcmp(bytes + part.offset, wanted + at, part.length) != 0) {
            return false;
        }
        at += part.length;
    }
    // A value longer than the parts together does not match, even where its beginning does.
    return at == value_size;
}

}  // namespace ks::mfbridge
