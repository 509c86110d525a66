// Keyed reads and starts by a key of several parts over GnuCOBOL's handler,
// which finds and positions such a key by its first part only: a keyed read
// answers "00" with the first record of that part's group, and a start
// positions at the group's first record, wherever in the group the key lies.
// Nothing here throws: the handler entry calls these (9/105 without memory).
#pragma once

#include <cstdint>

namespace ks::mfbridge {

// Whether the key of reference of the indexed file of `fcd` has more than
// one part.
bool SplitKey(const unsigned char* fcd) noexcept;

// Calls the handler with a two-byte operation code.
using HandlerCall = void (*)(std::uint16_t code, unsigned char* fcd);

enum class Relation { kEqual, kGreater, kGreaterOrEqual, kLess, kLessOrEqual };

// A keyed read by the whole key in the record area: a start at the group of
// its first part, then `read_next` (the read of the next record with the
// locking the caller asked for) through the group to the record that holds
// every part, where the file then stands. Status "23" when none does.
void ReadBySplitKey(std::uint16_t start_at_group, std::uint16_t read_next, unsigned char* fcd,
                    HandlerCall call) noexcept;

// A start by the key in the record area (its first `keylength` bytes, all
// of it for 0): a start at the group of its first part, then reads through
// the group to the first record whose key stands in `relation` to it. That
// record is held for the next read of the next record (HeldRead), as the
// file stands past it. Status "23" when no record does.
void StartBySplitKey(Relation relation, std::uint16_t start_at_group, std::uint16_t read_next,
                     unsigned char* fcd, HandlerCall call) noexcept;

// A less or less-or-equal start by the key in the record area (its first
// `keylength` bytes, all of it for 0), which the handler would position
// before the first part's group: reads through that group for the last
// record whose key stands in `relation` to it and positions there as an
// equal start does (held for the next read); where none does,
// `start_before_group` (the handler's less start) positions before the
// group. Status "23" when no record stands.
void StartBeforeSplitKey(Relation relation, std::uint16_t start_at_group, std::uint16_t read_next,
                         std::uint16_t start_before_group, unsigned char* fcd,
                         HandlerCall call) noexcept;

// Before any other call on `fcd`: a read of the next record (`next_read`)
// gets the record a start holds, true then; any other call drops it.
bool HeldRead(bool next_read, unsigned char* fcd) noexcept;

}  // namespace ks::mfbridge
