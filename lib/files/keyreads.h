// Reads that need only one key's bytes. A back end that keeps its keys in
// index entries of their own can read those entries alone, without the
// records: the record the caller gets then holds the key's bytes at the
// key's places, the record key's bytes at theirs (an entry names its record
// by them) and its other bytes as the caller's buffer had them. Where a
// back end cannot, its reads stay whole records, which hold both keys too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lib/dbc/messages/types.h"

namespace ks::files {

// Bytes of a record: `length` from `offset`.
struct RecordSpan {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

// Whether two lists of spans are the same spans in the same order.
inline bool SameSpanList(const RecordSpan* left, std::size_t left_count, const RecordSpan* right,
                         std::size_t right_count) {
    if (left_count != right_count) {
        return false;
    }
    for (std::size_t i = 0; i < left_count; ++i) {
        if (left[i].offset != right[i].offset || left[i].length != right[i].length) {
            return false;
        }
    }
    return true;
}

// Whether records `left` and `right` hold the same bytes in each of the
// `count` spans.
inline bool SameSpans(const KSBYTE_T* left, const KSBYTE_T* right, const RecordSpan* spans,
                      std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (std::memcmp(left + spans[i].offset, right + spans[i].offset, spans[i].length) != 0) {
            return false;
        }
    }
    return true;
}

// Reads on through `hFile` (FHOpenFileS) by the key of its last read, as
// FHReadNextS without a lock does, for a caller that only counts the
// records holding the bytes of `Current` (`CurrentLength` bytes) in each
// of the `Count` spans: each such record is passed over and counted in
// `Passed`, not delivered; the first other record is read into `Record`
// (its length in `*Length`), and at the end of the key the code is 100.
// `Previous` (room for a record) receives the last record passed, where
// one was, after the last comparison: it may be `Current`'s buffer. Where
// the back end knows the run's end without reading past it (the bridge
// counted the key's entries of the current value and passed them all; the
// stand-in ISAM library passed the run in one call), `*RunEnded` is set and
// the last record passed is the one in `Record`, counted in `Passed`, with
// the code 0; no other record was read. The back end walks its key without
// copying the records passed (temporary files; Micro Focus files read
// key-only by an alternate key whose bytes the spans are, where the bridge
// walks GnuCOBOL's trees; local ISAM files of the stand-in library where the
// spans are the first bytes of the key read by, see IsamReadNextPassing);
// true then, with the outcome in the queue. False, with nothing read or
// reported, where the back end cannot (another file type, a file not read
// on by a key, a pending start, records of another length than
// `CurrentLength`, a span outside the record).
bool ReadNextPassing(DBCHANDLE hMsgQueue, DBCHANDLE hFile, const RecordSpan* Spans,
                     std::size_t Count, const void* Current, std::uint32_t CurrentLength,
                     std::uint64_t& Passed, std::uint32_t* Length, void* Record, void* Previous,
                     bool& RunEnded);

// FHReadRandomS without a lock by key `Key`, for a caller whose next read
// will be the ReadNextPassing of the same spans from the record it reads:
// where the back end can make that pass in the same trip (a Micro Focus
// file read key-only by `Key` through the bridge), it makes it and holds
// its outcome for that read; any other operation on the file drops it, and
// leaves the file as the keyed read alone would have. True with the keyed
// read's outcome in the queue; false, with nothing read, where the back
// end cannot (the caller reads by key).
bool ReadByKeyPassing(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Key,
                      std::uint32_t* Length, void* Record, const RecordSpan* Spans,
                      std::size_t Count);

// The pass ReadByKeyPassing made and holds for the `Count` spans `Spans`,
// where it passed the run whole and stopped at its last entry: taken as
// ReadNextPassing would have handed it out (`RunEnded`, its entries added
// to `Passed`), with nothing read and no record delivered: the file stands
// at the run's last entry. For a caller whose current record still holds
// the value the keyed read sought in those spans. False, with nothing
// changed, where no such pass is held.
bool TakeEndedPass(DBCHANDLE hFile, const RecordSpan* Spans, std::size_t Count,
                   std::uint64_t& Passed);

// The reads through `hFile` (FHOpenFileS) by key `Key` (from 1) need only
// that key's bytes from now on; 0: whole records again. True where the back
// end reads the key's entries alone (Micro Focus files through the bridge's
// own reads of GnuCOBOL's files); false where records stay whole.
bool ReadKeysOnly(DBCHANDLE hFile, int Key);

}  // namespace ks::files
