// Reads that need only one key's bytes. A back end that keeps its keys in
// index entries of their own can read those entries alone, without the
// records: the record the caller gets then holds the key's bytes at the
// key's places and its other bytes as the caller's buffer had them. Where
// a back end cannot, its reads stay whole records, which hold the key too.
#pragma once

#include "lib/dbc/messages/types.h"

namespace ks::files {

// The reads through `hFile` (FHOpenFileS) by key `Key` (from 1) need only
// that key's bytes from now on; 0: whole records again. True where the back
// end reads the key's entries alone (Micro Focus files through the bridge's
// own reads of GnuCOBOL's files); false where records stay whole.
bool ReadKeysOnly(DBCHANDLE hFile, int Key);

}  // namespace ks::files
