// What the parts of the file-handler layer share.
#pragma once

#include <string>

#include "lib/dbc/messages/types.h"

namespace ks::files {

// Initialises the back ends on the first call of the process; safe when two
// threads make their first call at once.
void Initialize(DBCHANDLE queue);

// `name` after DBCLocateFileS with the "Variables" and "Environment" of `mode`.
std::string ExpandFileName(DBCHANDLE queue, const KSTCHAR_T* name, const KSTCHAR_T* mode,
                           bool exists);

}  // namespace ks::files
