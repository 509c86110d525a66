// Reads of a table that need no column outside one of its keys: the file
// layer may then read that key's index entries alone, without the records
// (lib/files/keyreads.h). While a table reads so, its record buffer holds
// the key's bytes, and for another key than the record key those of the
// record key too (each entry names its record by them), and nothing else
// of the record (the other bytes are zero); a column the key does not hold
// is refused with an error instead of being read from bytes the file never
// gave.
#pragma once

#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/messages/types.h"

namespace ks::datasrc {

// Whether the field of `column`, with its null indicator, lies inside one
// component of key `key` (from 1) of `table`, or of the record key (key 1)
// where `key` is another: a read of that key's entries alone gives its
// value.
bool KeyHoldsColumn(const DSTABLE_S& table, int key, const DSCOLUMN_S& column);

// The reads of `table` by key `key` (from 1) from now on bring only that
// key's bytes where its file type can read them so; 0: whole records again.
// False, with nothing changed, for a table open for writing, the system
// table of indexes, or one with a column bound that the key does not hold.
bool ReadKeyOnly(DBCHANDLE queue, DBCHANDLE table, int key);

// The key whose bytes alone the reads of `table` bring; 0 for whole records.
int KeyOnlyReads(DBCHANDLE table);

}  // namespace ks::datasrc
