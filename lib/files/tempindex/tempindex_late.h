// Keys that take records late. A key that allows equal values never refuses
// a write, so the records written one after another wait outside its tree
// until the file is next read by key or changed: then they are sorted once
// and the tree is built from them at once when it is empty (as a sort that
// fills the file and then reads it in order does), or they are inserted one
// by one in the order written. Either way the tree ends as the writes would
// have left it, equal values in the order written. Unique keys take every
// record at its write, which must refuse an equal value.
#pragma once

#include "lib/dbc/messages/types.h"
#include "lib/files/tempindex/tempindex_file.h"

namespace ks::files::temp {

inline bool TakesLate(const Key& key) {
    return !key.layout.unique;
}

// Brings the waiting records into the trees of the keys that take them late;
// a record that cannot be placed in one of them (memory short, reported on
// `queue`) is marked deleted, as a failed write leaves it.
void IndexWaiting(DBCHANDLE queue, File& file);

}  // namespace ks::files::temp
