// The back end of file type 1 ("Micro Focus"): each record operation of the
// file-handler layer becomes one call of the callable file handler through
// the handler layer (lib/mf/handler/handler.h), with the File Control Description of
// the file kept at a fixed address from open to close.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/files/backend.h"
#include "lib/files/keyreads.h"

namespace ks::files {

extern const BackEnd kMicroFocusBackEnd;

namespace mf {
// Reads of the open file `hFile` give only key `Key`'s bytes (from 1; 0:
// whole records): the caller's record gets the key's components alone, and
// the bridge reads the key's index entries without the records where it
// reads the file's trees itself. True where it does.
bool MFReadKeysOnly(DBCHANDLE hFile, int Key);

// ks::files::ReadNextPassing on a Micro Focus file read key-only by an
// alternate key through the bridge's own reads of GnuCOBOL's files, where
// the spans are exactly the key's bytes: the bridge passes the index
// entries of the current key value itself, each read and checked as a read
// of the next record would be (a missing record or an index leading back is
// the same error naming the file), and stops at the run's last entry where
// it counted the run (`RunEnded`).
bool MFReadNextPassing(DBCHANDLE hMsgQueue, DBCHANDLE hFile, const RecordSpan* Spans,
                       std::size_t Count, const void* Current, std::uint32_t CurrentLength,
                       std::uint64_t& Passed, std::uint32_t* Length, void* Record, void* Previous,
                       bool& RunEnded);

// A keyed read without a lock by key `Key` (MFReadRandomS), where `Key` is
// the key read key-only whose bytes the spans are: the bridge makes in the
// same call the pass of MFReadNextPassing over the run of the value sought,
// whose outcome the file holds for the passing read of that value that
// follows; any other call on the file drops it (a read that goes on from
// the file's place first makes the keyed read again). True with the keyed
// read's outcome in the queue; false, with nothing read, where it cannot.
bool MFReadByKeyPassing(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Key,
                        std::uint32_t* Length, void* Record, const RecordSpan* Spans,
                        std::size_t Count);

// ks::files::TakeEndedPass on a Micro Focus file: the pass held since
// MFReadByKeyPassing, for the spans it was made for, where the bridge
// passed the run whole up to its last entry.
bool MFTakeEndedPass(DBCHANDLE hFile, const RecordSpan* Spans, std::size_t Count,
                     std::uint64_t& Passed);
}  // namespace mf

}  // namespace ks::files
