// GnuCOBOL keeps an indexed file as Berkeley DB B-trees (berkeleytree.h).
// The files do not say where a key lies in the record; its place is found
// from the records: the offsets at which every record holds its key's bytes. A key with no such
// offset (a split key, an empty file) or with several is answered without components, for the
// caller to name. A key whose bytes more than half of the records hold at one offset, but not
// every record, has entries whose records hold another value there: a damaged file.

#include "mfbridge/filequery.h"

#include "mfbridge/fcd/fcd3offsets.h"
#include "mfbridge/fcd/fcdname.h"
#include "mfbridge/reads/berkeleytree.h"
#include "mfbridge/reads/keycheck.h"
#include "mfbridge/reads/keyparts.h"

#include <db.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace ks::mfbridge {
namespace {

using namespace fcd3;

constexpr unsigned char kNotIndexed = kUnsupported;
constexpr unsigned char kNoRoom = 105;
constexpr std::uint32_t kRecordMax = std::numeric_limits<std::uint16_t>::max();

void SetStatus(unsigned char* fcd, char first, unsigned char second) {
    fcd[kStatus] = static_cast<unsigned char>(first);
    fcd[kStatus + 1] = second;
}

void PutNumber(unsigned char* bytes, std::uint32_t value, int length) {
    for (int i = length - 1; i >= 0; --i, value >>= 8) {
        bytes[i] = static_cast<unsigned char>(value & 0xFF);
    }
}

template <typename Pointer>
Pointer AddressAt(const unsigned char* fcd, int offset) {
    Pointer pointer = nullptr;
    std::memcpy(&pointer, fcd + offset, sizeof pointer);
    return pointer;
}

bool Exists(const std::string& name) {
    struct stat status {};
    return ::stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// An offset at which a key may lie, and how many records read so far do
// not hold their key's value there.
struct Place {
    std::uint32_t offset = 0;
    std::uint64_t misses = 0;
};

struct FoundKey {
    bool duplicates = false;
    std::uint32_t length = 0;
    bool lengths_agree = true;
    bool seen = false;
    // Offsets that no more than half of the records disagree with so far:
    // where every record agrees, the key's place; where all but a few do,
    // the key's place too, and those few are entries a writer moved without
    // their records.
    std::vector<Place> places;
    std::uint64_t records = 0;  // of the file
    std::uint64_t read = 0;     // of them read so far

    // The offsets every record agrees with.
    std::vector<std::uint32_t> Agreed() const {
        std::vector<std::uint32_t> agreed;
        for (const Place& place : places) {
            if (place.misses == 0) {
                agreed.push_back(place.offset);
            }
        }
        return agreed;
    }

    // Whether one offset is the key's place for all but a few of the
    // records, none being it for every one: entries whose records hold
    // another value.
    bool Moved() const {
        if (!lengths_agree || places.empty() || !Agreed().empty()) {
            return false;
        }
        // More than half agree: no other offset can have as many.
        return std::any_of(places.begin(), places.end(),
                           [&](const Place& place) { return place.misses * 2 < records; });
    }
};

// Counts, at each offset still possible, whether `record` holds `key`
// there; the first record offers every offset.
void NarrowPlaces(FoundKey& found, const DBT& key, const DBT& record) {
    if (found.seen && key.size != found.length) {
        found.lengths_agree = false;
    }
    const auto* bytes = static_cast<const unsigned char*>(record.data);
    const auto* wanted = static_cast<const unsigned char*>(key.data);
    const auto holds = [&](std::uint32_t offset) {
        return offset + key.size <= record.size &&
               std::memcmp(bytes + offset, wanted, key.size) == 0;
    };
    if (!found.seen) {
        found.seen = true;
        found.length = key.size;
        for (std::uint32_t offset = 0; key.size > 0 && offset + key.size <= record.size; ++offset) {
            found.places.push_back({offset, 0});
        }
    }
    for (Place& place : found.places) {
        place.misses += holds(place.offset) ? 0 : 1;
    }
    // An offset that more than half of the records read disagree with is
    // let go once enough are read, so that a wide record's other offsets
    // are not tried on every record; one that every record agrees with, or
    // all but a moved entry among the first, stays.
    constexpr std::uint64_t kReadBeforeLettingGo = 64;
    ++found.read;
    const std::uint64_t bound = found.read < kReadBeforeLettingGo ? found.records : found.read;
    std::erase_if(found.places, [&](const Place& place) { return place.misses * 2 > bound; });
}

struct FileFacts {
    std::uint32_t shortest = 0;
    std::uint32_t longest = 0;
    std::uint64_t records = 0;
    std::vector<FoundKey> keys;
};

bool Flagged(DB* db, std::uint32_t flag) {
    std::uint32_t flags = 0;
    return db->get_flags(db, &flags) == 0 && (flags & flag) != 0;
}

// The primary tree: record lengths and the primary key's place.
bool ReadPrimary(DB* db, FileFacts& facts) {
    Cursor cursor = OpenCursor(db);
    if (!cursor) {
        return false;
    }
    DBC* raw = cursor.get();
    FoundKey key;
    DBT k{};
    DBT d{};
    bool first = true;
    int result = 0;
    key.records = TreeEntries(db);
    while ((result = raw->get(raw, &k, &d, DB_NEXT)) == 0) {
        facts.shortest = first ? d.size : std::min(facts.shortest, d.size);
        facts.longest = std::max(facts.longest, d.size);
        first = false;
        ++facts.records;
        NarrowPlaces(key, k, d);
    }
    facts.keys.push_back(key);
    return result == DB_NOTFOUND;
}

// An alternate tree: each entry's record is found by the primary key its
// value begins with, and the tree must agree with the records (keycheck.h).
KeyAgreement ReadAlternate(DB* primary, DB* db, FileFacts& facts) {
    FoundKey key;
    key.duplicates = Flagged(db, DB_DUP);
    key.records = facts.records;
    const KeyAgreement agreement = CheckAlternateTree(
        primary, db, facts.keys.front().length, facts.records, {},
        [&](const DBT& value, const DBT& record) { NarrowPlaces(key, value, record); });
    facts.keys.push_back(key);
    return agreement == KeyAgreement::kSound && key.Moved() ? KeyAgreement::kEntryWithOtherValue
                                                            : agreement;
}

// Bytes the block needs: 14, 16 a key, 10 a component.
std::size_t BlockSize(const FileFacts& facts) {
    std::size_t size = 14 + 16 * facts.keys.size();
    for (const FoundKey& key : facts.keys) {
        size += key.Agreed().size() == 1 ? 10 : 0;
    }
    return size;
}

void WriteBlock(unsigned char* block, std::size_t size, const FileFacts& facts) {
    std::memset(block, 0, size);
    PutNumber(block, static_cast<std::uint32_t>(size), 2);
    PutNumber(block + 6, static_cast<std::uint32_t>(facts.keys.size()), 2);
    std::size_t component = 14 + 16 * facts.keys.size();
    for (std::size_t k = 0; k < facts.keys.size(); ++k) {
        const FoundKey& key = facts.keys[k];
        const std::vector<std::uint32_t> agreed = key.Agreed();
        unsigned char* entry = block + 14 + 16 * k;
        const bool placed = agreed.size() == 1 && key.lengths_agree;
        PutNumber(entry, placed ? 1 : 0, 2);
        PutNumber(entry + 2, static_cast<std::uint32_t>(component), 2);
        entry[4] = static_cast<unsigned char>((k == 0 ? 0x10 : 0) | (key.duplicates ? 0x40 : 0));
        if (agreed.size() == 1) {
            // Room is kept for it either way, as BlockSize counted it.
            if (placed) {
                PutNumber(block + component + 2, agreed.front(), 4);
                PutNumber(block + component + 6, key.length, 4);
            }
            component += 10;
        }
    }
}

// Whether the B-tree file `name` keeps duplicates, from its metadata page
// alone (a B-tree's magic number, then its flags, in the byte order of the
// machine that wrote it); false in `known` for a file that is no B-tree.
bool TreeKeepsDuplicates(const std::string& name, bool& known) {
    constexpr std::size_t kMagicAt = 12;
    constexpr std::size_t kFlagsAt = 48;
    constexpr std::uint32_t kBtreeMagic = 0x053162;
    constexpr std::uint32_t kDuplicatesFlag = 0x1;
    known = false;
    unsigned char head[kFlagsAt + 4];
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    const bool read = std::fread(head, 1, sizeof head, file) == sizeof head;
    std::fclose(file);
    if (!read) {
        return false;
    }
    const auto number = [&](std::size_t at, bool swapped) {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value = value << 8 | head[at + (swapped ? i : 3 - i)];
        }
        return value;
    };
    const bool swapped = number(kMagicAt, false) != kBtreeMagic;
    if (number(kMagicAt, swapped) != kBtreeMagic) {
        return false;
    }
    known = true;
    return (number(kFlagsAt, swapped) & kDuplicatesFlag) != 0;
}

}  // namespace

bool FileKeysDiffer(const unsigned char* fcd) {
    const std::string name = FcdFileName(fcd);
    const std::uint32_t keys = KeyCount(fcd);
    if (keys == 0 || !Exists(name)) {
        return false;
    }
    if (Exists(name + "." + std::to_string(keys))) {
        return true;
    }
    for (std::uint32_t key = 1; key < keys; ++key) {
        bool known = false;
        const bool duplicates = TreeKeepsDuplicates(name + "." + std::to_string(key), known);
        if (known && duplicates != KeyHasDuplicates(fcd, key)) {
            return true;
        }
    }
    return false;
}

void QueryIndexedFile(unsigned char* fcd) {
    const std::string name = FcdFileName(fcd);
    if (!Exists(name)) {
        SetStatus(fcd, '3', '5');
        return;
    }
    Db primary = OpenTree(name);
    FileFacts facts;
    if (primary == nullptr || !ReadPrimary(primary.get(), facts)) {
        SetStatus(fcd, '9', kNotIndexed);
        return;
    }
    for (int k = 1; Exists(name + "." + std::to_string(k)); ++k) {
        Db alternate = OpenTree(name + "." + std::to_string(k));
        const KeyAgreement agreement = alternate == nullptr
                                           ? KeyAgreement::kUnreadable
                                           : ReadAlternate(primary.get(), alternate.get(), facts);
        if (agreement != KeyAgreement::kSound) {
            // A damaged file says so: its keys' places cannot be told.
            const unsigned char damage = DamageStatus(agreement);
            SetStatus(fcd, '9', damage != 0 ? damage : kNotIndexed);
            return;
        }
    }
    unsigned char* block = AddressAt<unsigned char*>(fcd, kKeyBlock);
    const std::size_t room = block == nullptr ? 0 : (block[0] << 8 | block[1]);
    const std::size_t size = BlockSize(facts);
    if (size > room || facts.longest > kRecordMax) {
        SetStatus(fcd, '9', kNoRoom);
        return;
    }
    WriteBlock(block, size, facts);
    fcd[kOrganization] = kIndexed;
    fcd[kRecordingMode] = facts.shortest == facts.longest ? 0 : 1;
    PutNumber(fcd + kMinLength, facts.shortest, 4);
    PutNumber(fcd + kMaxLength, facts.longest, 4);
    SetStatus(fcd, '0', '0');
}

}  // namespace ks::mfbridge
