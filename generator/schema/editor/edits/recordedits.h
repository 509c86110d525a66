// One edit of the open sheet: recorded in the change tables, to be applied
// on OK, and stored at once as the preference of the field or key, so that
// the next import of the same source keeps it.
#pragma once

#include "generator/repository/tlmdb.h"
#include "generator/schema/editor/edits/changetables.h"

namespace ks::editor {

// `row` is the field as its list row holds it: descriptor, record and
// sequence at full width, with the column name, SQL type and generate flag
// the user gave. The field is read afresh from the repository and takes
// those three; false when it is gone or the change could not be recorded.
bool RecordFieldEdit(DBCHANDLE queue, PDBSCONNECTION_S repository, ChangeTables& changes,
                     const TLMDB_FIELD_S& row);

// `key` carries descriptor, sequence, key name and the new index name.
bool RecordKeyEdit(DBCHANDLE queue, PDBSCONNECTION_S repository, ChangeTables& changes,
                   const TLMDB_KEY_S& key);

}  // namespace ks::editor
