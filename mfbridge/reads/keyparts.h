// The parts of an indexed file's keys as the File Control Description the
// handler entry is called with gives them, and a key's bytes in its record
// area. Big-endian numbers, as the description holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ks::mfbridge {

struct KeyPart {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

// Every read takes the record area's length and the key of reference, so
// the number is read here, where each caller's compiler sees it.
inline std::uint32_t BigEndian(const unsigned char* at, int length) {
    if (length == 4) {
        return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 |
               at[3];
    }
    if (length == 2) {
        return std::uint32_t{at[0]} << 8 | at[1];
    }
    std::uint32_t value = 0;
    for (int i = 0; i < length; ++i) {
        value = value << 8 | at[i];
    }
    return value;
}

// The number of keys of the key block; 0 for a file that is not indexed.
std::uint32_t KeyCount(const unsigned char* fcd);

// The parts of key `key` (from 0, the record key); none where the block
// has no such key.
std::vector<KeyPart> KeyParts(const unsigned char* fcd, std::uint32_t key);

// The parts of the key of reference (the key number the description holds).
std::vector<KeyPart> KeyParts(const unsigned char* fcd);

// Whether key `key` allows duplicates.
bool KeyHasDuplicates(const unsigned char* fcd, std::uint32_t key);

const unsigned char* RecordArea(const unsigned char* fcd);

// The bytes of `parts` in the record area, one after the other.
std::string KeyOf(const unsigned char* fcd, const std::vector<KeyPart>& parts);
// The same into `key`, whose room is kept.
void KeyInto(const unsigned char* fcd, const std::vector<KeyPart>& parts, std::string& key);
// Puts `key`, the bytes of `parts` one after the other, at their places in
// the record area; false, with the parts before written, where a part lies
// beyond the longest record or `key` runs out.
bool PutKeyParts(unsigned char* fcd, const std::vector<KeyPart>& parts, const std::string& key);
// The bytes of `parts` in the record area, one after the other, held
// against `key` byte by byte as unsigned values (as std::string compares):
// below 0, 0 or above 0.
int CompareKey(const unsigned char* fcd, const std::vector<KeyPart>& parts, const std::string& key);
// Whether the `record_size` bytes of `record` hold the key `value` (of
// `value_size` bytes, the bytes of `parts` one after the other) at the
// places of `parts`: a record read through an index entry holds the
// entry's value there, unless the index was left behind by a writer.
bool RecordHoldsKey(const void* record, std::size_t record_size, const std::vector<KeyPart>& parts,
                    const void* value, std::size_t value_size);

}  // namespace ks::mfbridge
