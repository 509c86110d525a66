// Reads of the next record over a damaged indexed file. A writer killed
// while GnuCOBOL's handler had written only some of the pages it changed can
// leave a B-tree whose pages lead back to ones read before: reading on then
// meets the same records again and again, forever. And it can leave an
// alternate key's entry whose record is missing, which the handler answers
// with "23", as a key not found, in the middle of a read through the file.
//
// A read in key order meets every record once, each key at or after the one
// before. So a record whose key of reference lies before the last one, or an
// equal key's run that meets a record of its run a second time (found with
// constant memory: the record key of one record of the run is kept and
// replaced at every power of two of reads), ends the read with 9/041 (the
// index is damaged); a "23" on a read of the next record ends it with 9/071
// (an index entry without its record). Nothing here throws.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ks::mfbridge {

// The handler's second status byte after '9' for the two damages, for a
// record missing from an alternate key's index, which a read through the
// key's whole tree finds (keycheck.h), and for an alternate key's entry
// whose record holds another value of the key (a killed rewrite's entry
// moved to the new value while the record kept the old one).
inline constexpr unsigned char kIndexOutOfOrder = 41;
inline constexpr unsigned char kEntryWithoutRecord = 71;
inline constexpr unsigned char kRecordWithoutEntry = 72;
inline constexpr unsigned char kEntryWithAnotherValue = 73;

// Before the handler runs `code` on `fcd`: opens, starts and keyed reads
// begin a new read order by the key of reference; closes and reads of the
// previous record end it.
void BeforeCall(std::uint16_t code, const unsigned char* fcd) noexcept;

// After the handler ran `code`: a record read by key or read next is held
// against the read order, and a damage found is set as the status.
void AfterCall(std::uint16_t code, unsigned char* fcd) noexcept;

// The read order of the open file of `fcd`, found once for a run of reads
// of the next record (AfterCall finds it at every call); null where none
// is held, the reads then going unchecked as AfterCall leaves them. It
// stays while reads of the next record follow one another.
struct ReadOrder;
ReadOrder* NextReadOrder(const unsigned char* fcd) noexcept;

// After a read of the next record: what AfterCall does after one, held
// against `order` (NextReadOrder).
void AfterNextRead(ReadOrder* order, unsigned char* fcd) noexcept;

// The read order of `fcd` where the entries that follow the record read
// last in its run of equal keys may be held against it by their record
// keys alone (HoldRunEntry): that record is in the record area, read with
// success, it was held by an alternate key's order, and the record key is one
// part of `record_key_length` bytes the record area holds whole. Null
// where they may not: each entry is then put into the record area and held
// by AfterCall.
ReadOrder* RunOrderOf(const unsigned char* fcd, std::size_t record_key_length) noexcept;

// Holds the next entry of that run, which names its record by `record_key`
// (the length RunOrderOf was given), against the order as AfterCall holds
// a record read next of the same key: false where the run meets a record
// of its own again (the read then ends with 9/041).
bool HoldRunEntry(ReadOrder& order, const unsigned char* record_key) noexcept;

}  // namespace ks::mfbridge
