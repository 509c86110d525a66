// Keyed reads, starts and reads of the next record of an indexed file open
// for input, walked through the file's own trees (berkeleytree.h). A keyed
// read or a start by GnuCOBOL's handler costs some 5,400 instructions; the
// walk places a cursor of the key's tree with the same steps the handler
// takes (the first entry not before the key, then on or back by the
// relation) and reads the record from the primary tree. GnuCOBOL's handler finds
// its place again at every read of the next record: a search of the key's
// tree, and by an alternate key with duplicates a walk through the run of
// equal values from its first entry to the record read last, so that a run
// of n records costs n * n / 2 steps (2,000 records of one value took half
// a second, 16,000 half a minute). Once the handler has read a record, the
// reads of the next record that follow move a cursor of the key's tree
// instead, and take the record from the primary tree. After the first 16
// reads, one get of that cursor takes the entries that follow a page or
// more at a time (a step each costs some 1,000 instructions); a record
// changed by another process after its get reads as it was then, as if
// read a moment earlier.
//
// Only where the trees are what the handler reads: a file open for input,
// named by an absolute path, keys of one part, and no Berkeley DB
// environment (DB_HOME) or run-time configuration file (COB_RUNTIME_CONFIG)
// that could give the handler a cache of its own. Anything else, a key the
// tree does not have (the handler answers "23" and ends its place as it
// does), or a record the walk cannot find again, is left to the handler.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ks::mfbridge {

// Before the handler runs `code` on `fcd`: a keyed read without a lock and
// a start by any relation are answered here where the key's tree has the
// record (the first read of the next or previous record after such a start
// reads the record it found); a read of the next record without a lock that
// follows a record the handler read is answered here, and so is a read of
// the previous record once the walk has read (the handler's place is then
// behind it); true then, with the status set: "00",
// "10" at an end of the key's tree, "46" after that, "23" for an alternate
// key entry whose record is missing met reading on (the read order makes it
// 9/071), 9/071 for one a keyed read or a start finds, 9/073 for an entry
// whose record holds another value of the key (a record read through an
// entry holds the entry's value), 30 for a tree that cannot be read or a
// record longer than the file's, 9/105 without memory.
// A read that comes to the end of an alternate key's tree has the key held
// against the records (keycheck.h): 9/071, 9/072 or 9/041 in the place of
// "10" where they do not agree.
bool ReadByWalk(std::uint16_t code, unsigned char* fcd) noexcept;

// After the handler ran `code` on `fcd` (not after ReadNextByWalk): notes a
// record read; every other call ends the walk, and a close closes its trees.
void AfterHandler(std::uint16_t code, const unsigned char* fcd) noexcept;

// Reads by alternate key `key` (from 1) of the open file of `fcd` that the
// walk answers put only that key's bytes, and the record key its entry
// names, into the record area at their places (the rest of the area is
// left as it was, the current length is the longest record's), without
// reading the record from the primary tree; 0 reads whole records again.
// Whether an entry's record is there and holds the entry's value is looked
// up for the first entries read (as many as the two trees have pages),
// then taken on trust where the key's whole tree agrees with the records
// (keycheck.h; checked once while the file is open); where it does not,
// each entry's record is looked up, and a missing one answers "23", one of
// another value 9/073, as a whole read does: no entry answers a key that
// no record holds. Reads the handler answers, and reads by another key, put whole
// records. True where the walk serves the file.
bool ReadKeysOnly(const unsigned char* fcd, std::uint32_t key) noexcept;

// Reads on through the open file of `fcd` where the walk answers the read
// of the next record by an alternate key read key-only (ReadKeysOnly),
// passing over the entries whose key bytes are `value` (`length` bytes):
// each entry is read as that read reads it (its record looked up or taken
// on trust, its key put into the record area, the same status) and
// `after_read` runs after it as after that read; while the status stays
// "00" and the key is `value`, the entry is counted in `passed` and the
// walk goes on. So the first other entry is read as the next read would
// read it, and its status ("10" at the end of the key's tree), or that of
// an entry that failed, stands; a run whose leaves lead back to entries
// handed out before ends with 9/041, as the read order ends a read of the
// records that meets it. A run whose entries Berkeley DB counts and which
// is passed whole from its first entry ends at its last entry instead,
// with `run_ended` set: that entry is the one read ("00"), counted in
// `passed`, and no entry past the run is read; the count is taken again
// after the run's entries were got, so that entries another process added
// meanwhile are read on through as before. True then; false, with nothing
// read, where the walk would not answer the next read so (the handler
// reads, a start is pending, whole records are read, `value` is not of the
// key's length).
bool ReadPassingByWalk(unsigned char* fcd, const unsigned char* value, std::size_t length,
                       std::uint64_t& passed, void (*after_read)(unsigned char* fcd),
                       bool& run_ended) noexcept;

// Reads of the next record without a lock of the open file of `fcd`, one
// after another, each as ReadByWalk(0xFA8D, fcd) reads it, while `read_on`,
// called after each with `context`, answers true: the walk is found once
// for them all, not at every read. The first read is ReadByWalk's own; the
// reads after it step the cursor it left. False, with nothing read, where
// the walk does not answer the first read; where it does not answer a read
// after it, the reads end there, that read not made.
bool ReadNextRunByWalk(unsigned char* fcd, bool (*read_on)(void* context, unsigned char* fcd),
                       void* context) noexcept;

}  // namespace ks::mfbridge
