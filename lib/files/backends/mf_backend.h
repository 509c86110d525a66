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
}  // namespace mf

}  // namespace ks::files
