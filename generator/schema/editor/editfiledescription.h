// The file-description editor: a modal property sheet over one record of
// a file description (its table name and schema, each field's column name,
// SQL type and generate flag, which alternatives of each redefinition become
// columns, and each key's index name), and the alternatives sheet of one
// redefinition. Dialogs, strings and icons come from `instance`; the sheets
// are owned by the calling thread's active window.
#pragma once

#include <cstdint>

#include "generator/library/tlmgen.h"
#include "generator/repository/tlmdb.h"

// 1 when the sheet was closed with OK and the edits were applied to the
// repository, 0 when it was cancelled, could not be shown, or the file
// descriptor is empty. Every edit is stored at once as a preference,
// also when the sheet is cancelled afterwards.
int EditFileDescription(TLMGENINSTANCE instance, PDBSCONNECTION_S repository,
                        const KSCHAR_T* file_descriptor, const KSCHAR_T* record);

// The alternatives sheet of the redefinition `redefinition_index` of the
// record: 1 unless it was cancelled. The selected alternatives are stored
// when it is applied.
int EditAlternatives(TLMGENINSTANCE instance, PDBSCONNECTION_S repository,
                     const KSCHAR_T* file_descriptor, const KSCHAR_T* record,
                     std::int32_t redefinition_index);
