// The messages of the file-handler layer, which its back ends share.
#pragma once

#include "lib/dbc/types.h"

namespace ks::files {

inline constexpr const KSTCHAR_T* kInvalidFileHandle = "Invalid file handle";
inline constexpr const KSTCHAR_T* kUnsupportedOperation =
    "Unsupported operation for this file type ";
inline constexpr const KSTCHAR_T* kUnsupportedFileType = "Unsupported file type ";

// "HY000", native -1, code -1 with the text.
void RegisterLayerError(DBCHANDLE hMsgQueue, const KSTCHAR_T* text);
inline void RegisterUnsupportedOperation(DBCHANDLE hMsgQueue) {
    RegisterLayerError(hMsgQueue, kUnsupportedOperation);
}

}  // namespace ks::files
