// Reads of key bytes alone, by file type.
#include "lib/files/keyreads.h"

#include "lib/files/backend.h"
#include "lib/files/backends/mf_backend.h"
#include "lib/files/fh.h"

namespace ks::files {

bool ReadKeysOnly(DBCHANDLE hFile, int Key) {
    const auto* file = static_cast<const FILEDATA*>(hFile);
    if (file == nullptr || Key < 0) {
        return false;
    }
    // Only a handle the Micro Focus back end opened itself (a test may have
    // put a back end of its own in its place).
    if (file->type == FH_MICRO_FOCUS && BackEndOf(FH_MICRO_FOCUS) == &kMicroFocusBackEnd) {
        return mf::MFReadKeysOnly(file->handle, Key);
    }
    return false;
}

}  // namespace ks::files
