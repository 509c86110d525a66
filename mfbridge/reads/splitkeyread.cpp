// Keyed reads and starts by a key of several parts: the first part's group read on to the key.
#include "mfbridge/reads/splitkeyread.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "mfbridge/fcd/fcd3offsets.h"
#include "mfbridge/reads/filestates.h"
#include "mfbridge/reads/keyparts.h"

namespace ks::mfbridge {
namespace {

using namespace fcd3;

void SetStatus(unsigned char* fcd, const char (&status)[3]) {
    fcd[kStatus] = static_cast<unsigned char>(status[0]);
    fcd[kStatus + 1] = static_cast<unsigned char>(status[1]);
}

void NoMemory(unsigned char* fcd) {
    fcd[kStatus] = '9';
    fcd[kStatus + 1] = kNoMemory;
}

// The record a start read ahead, by the description of its file.
FileStates<std::string>& HeldRecords() {
    static FileStates<std::string> held;
    return held;
}

bool Stands(Relation relation, const std::string& key, const std::string& wanted) {
    switch (relation) {
        case Relation::kEqual:
            return key == wanted;
        case Relation::kGreater:
            return key > wanted;
        case Relation::kGreaterOrEqual:
            return key >= wanted;
        case Relation::kLess:
            return key < wanted;
        case Relation::kLessOrEqual:
            return key <= wanted;
    }
    return false;
}

// Reads from where `start` positions (at or before the wanted key: the
// handler compares at most the key's first part) to the first record whose
// key's first `length` bytes stand in `relation` to those of the key in the
// record area; "23" where none does.
void ReadTo(Relation relation, std::uint16_t start, std::uint16_t read_next, std::size_t length,
            unsigned char* fcd, HandlerCall call) {
    const std::vector<KeyPart> parts = KeyParts(fcd);
    const std::string wanted = KeyOf(fcd, parts).substr(0, length);
    call(start, fcd);
    while (fcd[kStatus] == '0') {
        call(read_next, fcd);
        if (fcd[kStatus] != '0') {
            break;
        }
        const std::string key = KeyOf(fcd, parts).substr(0, length);
        if (relation == Relation::kEqual && key > wanted) {
            SetStatus(fcd, "23");
        } else if (Stands(relation, key, wanted)) {
            return;
        }
    }
    if (fcd[kStatus] == '1' && fcd[kStatus + 1] == '0') {
        SetStatus(fcd, "23");  // the end of the file: no record has the key
    }
}

}  // namespace

bool SplitKey(const unsigned char* fcd) noexcept {
    try {
        return KeyParts(fcd).size() > 1;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void ReadBySplitKey(std::uint16_t start_at_group, std::uint16_t read_next, unsigned char* fcd,
                    HandlerCall call) noexcept {
    try {
        ReadTo(Relation::kEqual, start_at_group, read_next, std::string::npos, fcd, call);
    } catch (const std::bad_alloc&) {
        NoMemory(fcd);
    }
}

void StartBySplitKey(Relation relation, std::uint16_t start_at_group, std::uint16_t read_next,
                     unsigned char* fcd, HandlerCall call) noexcept {
    try {
        const std::uint32_t keylength = BigEndian(fcd + kKeyLength, 2);
        ReadTo(relation, start_at_group, read_next, keylength == 0 ? std::string::npos : keylength,
               fcd, call);
        if (fcd[kStatus] == '0') {
            const std::uint32_t length = std::min(BigEndian(fcd + kCurrentLength, 4),
                                                  BigEndian(fcd + kMaxLength, 4));
            HeldRecords().Get(fcd).assign(reinterpret_cast<const char*>(RecordArea(fcd)), length);
            SetStatus(fcd, "00");
        }
    } catch (const std::bad_alloc&) {
        NoMemory(fcd);
    }
}

void StartBeforeSplitKey(Relation relation, std::uint16_t start_at_group, std::uint16_t read_next,
                         std::uint16_t start_before_group, unsigned char* fcd,
                         HandlerCall call) noexcept {
    try {
        const std::vector<KeyPart> parts = KeyParts(fcd);
        const std::uint32_t keylength = BigEndian(fcd + kKeyLength, 2);
        const std::size_t length = keylength == 0 ? std::string::npos : keylength;
        const std::string given = KeyOf(fcd, parts);
        const std::string wanted = given.substr(0, length);
        // The last record of the first part's group whose key stands.
        std::string last;
        bool found = false;
        call(start_at_group, fcd);
        while (fcd[kStatus] == '0') {
            call(read_next, fcd);
            const std::string key = KeyOf(fcd, parts);
            if (fcd[kStatus] != '0' || !Stands(relation, key.substr(0, length), wanted)) {
                break;
            }
            last = key;
            found = true;
        }
        if (found) {
            // Positioned on it as an equal start on its whole key does.
            PutKeyParts(fcd, parts, last);
            const unsigned char saved[2] = {fcd[kKeyLength], fcd[kKeyLength + 1]};
            fcd[kKeyLength] = fcd[kKeyLength + 1] = 0;
            StartBySplitKey(Relation::kEqual, start_at_group, read_next, fcd, call);
            fcd[kKeyLength] = saved[0];
            fcd[kKeyLength + 1] = saved[1];
            return;
        }
        // None in the group: the handler's start before the group is right.
        PutKeyParts(fcd, parts, given);
        call(start_before_group, fcd);
    } catch (const std::bad_alloc&) {
        NoMemory(fcd);
    }
}

bool HeldRead(bool next_read, unsigned char* fcd) noexcept {
    auto& held = HeldRecords();
    const std::string* record = held.Find(fcd);
    if (record == nullptr) {
        return false;
    }
    if (next_read) {
        unsigned char* area = nullptr;
        std::memcpy(&area, fcd + kRecordArea, sizeof area);
        std::memcpy(area, record->data(), record->size());
        SetStatus(fcd, "00");
    }
    held.Erase(fcd);
    return next_read;
}

}  // namespace ks::mfbridge
