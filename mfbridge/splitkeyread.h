// Keyed reads by a key of several parts over GnuCOBOL's handler, which finds
// such a key by its first part only (answering "00" with the first record
// that matches that part).
#pragma once

#include <cstdint>

namespace ks::mfbridge {

// Whether the key of reference of the indexed file of `fcd` has more than
// one part.
bool SplitKey(const unsigned char* fcd);

// Calls the handler with a two-byte operation code.
using HandlerCall = void (*)(std::uint16_t code, unsigned char* fcd);

// The record whose whole key of reference equals the key in the record
// area: an equal start, then `read_next` (the next-record read with the
// locking the caller asked for) through the records that share the key's
// first part until one holds every part. Status "23" when none does.
void ReadBySplitKey(std::uint16_t start_equal, std::uint16_t read_next, unsigned char* fcd,
                    HandlerCall call);

}  // namespace ks::mfbridge
