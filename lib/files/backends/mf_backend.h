// The back end of file type 1 ("Micro Focus"): each record operation of the
// file-handler layer becomes one call of the callable file handler through
// the handler layer (lib/mf/handler/handler.h), with the File Control Description of
// the file kept at a fixed address from open to close.
#pragma once

#include "lib/files/backend.h"

namespace ks::files {

extern const BackEnd kMicroFocusBackEnd;

namespace mf {
// Reads of the open file `hFile` give only key `Key`'s bytes (from 1; 0:
// whole records): the caller's record gets the key's components alone, and
// the bridge reads the key's index entries without the records where it
// reads the file's trees itself. True where it does.
bool MFReadKeysOnly(DBCHANDLE hFile, int Key);
}  // namespace mf

}  // namespace ks::files
