// What closing the sheet with OK does to the repository: the file record
// with its preference, the rename of the table it stands for, and the
// recorded field and key edits.
#pragma once

#include "generator/repository/tlmdb.h"
#include "generator/schema/editor/edits/changetables.h"

namespace ks::editor {

// `as_read` is the file record as the sheet read it, `edited` as the user
// left it. The table is renamed first, all its rows or none; when the
// rename is refused the file record keeps its names and the field and key
// edits are still applied. Edits of fields or keys that are gone are
// skipped. No no-data code is left in the queue; its code is returned.
DBCRETURN ApplyEdits(DBCHANDLE queue, PDBSCONNECTION_S repository, const ChangeTables& changes,
                     const TLMDB_FILE_S& as_read, const TLMDB_FILE_S& edited);

}  // namespace ks::editor
