// The records a read ahead puts into its room, one entry each: the two
// status bytes of the read, the record's length (four bytes, big-endian)
// and that many bytes of the record; a read whose status is not "00" has
// no bytes and ends the entries. The bridge writes them, the Micro Focus
// back end hands them out one read of the next record at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ks::mf {

inline constexpr std::size_t kAheadHeader = 6;

// The room an entry of a record of `length` bytes takes.
inline constexpr std::size_t AheadEntrySize(std::uint32_t length) {
    return kAheadHeader + length;
}

// Writes an entry at `at`, which has room for AheadEntrySize(length).
inline void PutAheadEntry(unsigned char* at, const unsigned char status[2],
                          const unsigned char* record, std::uint32_t length) {
    at[0] = status[0];
    at[1] = status[1];
    for (int i = 0; i < 4; ++i) {
        at[2 + i] = static_cast<unsigned char>(length >> (8 * (3 - i)));
    }
    if (length > 0) {
        std::memcpy(at + kAheadHeader, record, length);
    }
}

struct AheadEntry {
    unsigned char status[2] = {'0', '0'};
    std::uint32_t length = 0;
    const unsigned char* record = nullptr;
};

// The entry at `at`, of the `left` bytes written from there; false where
// they do not hold one whole.
inline bool TakeAheadEntry(const unsigned char* at, std::size_t left, AheadEntry& entry) {
    if (left < kAheadHeader) {
        return false;
    }
    entry.status[0] = at[0];
    entry.status[1] = at[1];
    entry.length =
        std::uint32_t{at[2]} << 24 | std::uint32_t{at[3]} << 16 | std::uint32_t{at[4]} << 8 | at[5];
    if (entry.length > left - kAheadHeader) {
        return false;
    }
    entry.record = at + kAheadHeader;
    return true;
}

}  // namespace ks::mf
