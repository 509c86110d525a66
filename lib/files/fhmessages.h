// The messages of the file-handler layer, which its back ends share.
#pragma once

#include "lib/dbc/messages/types.h"

namespace ks::files {

inline constexpr const KSTCHAR_T* kInvalidFileHandle = "Invalid file handle";
inline constexpr const KSTCHAR_T* kUnsupportedOperation =
    "Unsupported operation for this file type ";
inline constexpr const KSTCHAR_T* kUnsupportedFileType = "Unsupported file type ";
// After "Error creating file " and the name, for a relative file of a type
// that has none.
inline constexpr const KSTCHAR_T* kNoRelativeFiles =
    ", Organization=Relative: this file type has no relative files";
// After "Error creating file " and the name, for a first key with duplicates
// on a file type whose first key is the record key, which holds each value once.
inline constexpr const KSTCHAR_T* kFirstKeyWithDuplicates =
    ": the first key of this file type is its record key, which holds each value once; "
    "declare a PRIMARY KEY or UNIQUE key before the DUPLICATE one";

// "HY000", native -1, code -1 with the text.
void RegisterLayerError(DBCHANDLE hMsgQueue, const KSTCHAR_T* text);
inline void RegisterUnsupportedOperation(DBCHANDLE hMsgQueue) {
    RegisterLayerError(hMsgQueue, kUnsupportedOperation);
}

}  // namespace ks::files
