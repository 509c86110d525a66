// Rewrites of variable records at the length asked for.
//
// GnuCOBOL's handler rewrites a record of an indexed file at the length of
// the record it last read or wrote through the same File Control
// Description, whatever current length the description gives: only a
// program's DEPENDING ON item changes it, and the descriptions the handler
// entry is called with have none. Its write takes the length given before
// the file can refuse the record, and the record key refuses it where there
// is a record to rewrite. So a rewrite of a variable record of an indexed
// file open for input-output in random or dynamic access writes first:
// - refused as a duplicate (22): the handler holds the length now, and the
//   rewrite follows;
// - written (00): no record has the key; it is deleted again, and the
//   rewrite is answered "23", as the handler's own is;
// - refused for its length (44, outside the file's shortest and longest
//   records), or for any other reason: that is the answer.
// Where the last call read a record of the length asked for, the handler
// holds that length already, and the rewrite goes straight to it.
// In sequential access that write would be refused before it takes the
// length, and would end the read a rewrite there follows: a rewrite at
// another length than the record read just before is refused with "44".
#pragma once

#include <cstdint>

namespace ks::mfbridge {

using HandlerCall = void (*)(std::uint16_t code, unsigned char* fcd);

// After every call of GnuCOBOL's handler with `fcd` (operation code `code`):
// the length of a record it read.
void NoteReadLength(std::uint16_t code, const unsigned char* fcd) noexcept;

// The rewrite of the record of `fcd` (operation code `code`), through `call`.
void RewriteAtLength(std::uint16_t code, unsigned char* fcd, HandlerCall call) noexcept;

}  // namespace ks::mfbridge
