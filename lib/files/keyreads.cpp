// Reads of key bytes alone, by file type.
#include "lib/files/keyreads.h"

#include "lib/files/backend.h"
#include "lib/files/backends/mf_backend.h"
#include "lib/files/fh.h"
#include "lib/files/tempindex/tempindex.h"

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

bool ReadNextPassing(DBCHANDLE hMsgQueue, DBCHANDLE hFile, const RecordSpan* Spans,
                     std::size_t Count, const void* Current, std::uint32_t CurrentLength,
                     std::uint64_t& Passed, std::uint32_t* Length, void* Record, void* Previous,
                     bool& RunEnded) {
    RunEnded = false;
    const auto* file = static_cast<const FILEDATA*>(hFile);
    if (file == nullptr) {
        return false;
    }
    // Only a handle the back end of its type opened itself.
    if (file->type == FH_MICRO_FOCUS && BackEndOf(FH_MICRO_FOCUS) == &kMicroFocusBackEnd) {
        return mf::MFReadNextPassing(hMsgQueue, file->handle, Spans, Count, Current, CurrentLength,
                                     Passed, Length, Record, Previous, RunEnded);
    }
    if (file->type != FH_TEMP || BackEndOf(FH_TEMP) != &kTempBackEnd) {
        return false;
    }
    return TEMPReadNextPassingS(hMsgQueue, file->handle, Spans, Count, Current, CurrentLength,
                                Passed, Length, Record, Previous);
}

}  // namespace ks::files
