// Reads of key bytes alone, by file type.
#include "lib/files/keyreads.h"

#include "lib/files/backend.h"
#include "lib/files/backends/isam_backend.h"
#include "lib/files/backends/mf_backend.h"
#include "lib/files/fh.h"
#include "lib/files/tempindex/tempindex.h"

namespace ks::files {

namespace {

// Only a handle the Micro Focus back end opened itself (a test may have put
// a back end of its own in its place).
bool OwnMicroFocusFile(const FILEDATA* file) {
    // The null test comes first, so a caller may pass a null handle and gets false. The type alone
    // does not settle it: with another table registered for the type, file->handle may be of that
    // table's making and must not reach the mf calls.
    return file != nullptr && file->type == FH_MICRO_FOCUS &&
           BackEndOf(FH_MICRO_FOCUS) == &kMicroFocusBackEnd;
}

}  // namespace

bool ReadKeysOnly(DBCHANDLE hFile, int Key) {
    const auto* file = static_cast<const FILEDATA*>(hFile);
    // A negative key is refused before the handle is looked at; 0 goes through, as it asks for
    // whole records again.
    return Key >= 0 && OwnMicroFocusFile(file) && mf::MFReadKeysOnly(file->handle, Key);
}

bool ReadByKeyPassing(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Key,
                      std::uint32_t* Length, void* Record, const RecordSpan* Spans,
                      std::size_t Count) {
    const auto* file = static_cast<const FILEDATA*>(hFile);
    return OwnMicroFocusFile(file) &&
           mf::MFReadByKeyPassing(hMsgQueue, file->handle, Key, Length, Record, Spans, Count);
}

bool TakeEndedPass(DBCHANDLE hFile, const RecordSpan* Spans, std::size_t Count,
                   std::uint64_t& Passed) {
    const auto* file = static_cast<const FILEDATA*>(hFile);
    return OwnMicroFocusFile(file) && mf::MFTakeEndedPass(file->handle, Spans, Count, Passed);
}

bool ReadNextPassing(DBCHANDLE hMsgQueue, DBCHANDLE hFile, const RecordSpan* Spans,
                     std::size_t Count, const void* Current, std::uint32_t CurrentLength,
                     std::uint64_t& Passed, std::uint32_t* Length, void* Record, void* Previous,
                     bool& RunEnded) {
    // Set before the first return, so that a path which never touches it again still hands the
    // caller false and not an old value.
    RunEnded = false;
    const auto* file = static_cast<const FILEDATA*>(hFile);
    if (file == nullptr) {
        return false;
    }
    // Only a handle the back end of its type opened itself.
    if (OwnMicroFocusFile(file)) {
        return mf::MFReadNextPassing(hMsgQueue, file->handle, Spans, Count, Current, CurrentLength,
                                     Passed, Length, Record, Previous, RunEnded);
    }
    // Whatever is not a temporary file under its own back end goes this way, including a Micro
    // Focus or temporary handle whose type has another table registered.
    if (file->type != FH_TEMP || BackEndOf(FH_TEMP) != &kTempBackEnd) {
        return IsamReadNextPassing(file->type, hMsgQueue, file->handle, Spans, Count, Current,
                                   CurrentLength, Passed, Length, Record, Previous, RunEnded);
    }
    // This walk is not given RunEnded, which therefore stays false for temporary files.
    return TEMPReadNextPassingS(hMsgQueue, file->handle, Spans, Count, Current, CurrentLength,
                                Passed, Length, Record, Previous);
}

}  // namespace ks::files
