// The back end of file type 1 ("Micro Focus"): each record operation of the
// file-handler layer becomes one call of the callable file handler through
// the handler layer (lib/mf/handler/handler.h), with the File Control Description of
// the file kept at a fixed address from open to close.
#pragma once

#include "lib/files/backend.h"

namespace ks::files {

extern const BackEnd kMicroFocusBackEnd;

}  // namespace ks::files
