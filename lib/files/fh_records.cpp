// The file-handler layer: operations on an open file.

#include <utility>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/backend.h"
#include "lib/files/fh.h"
#include "lib/files/fh_internal.h"
#include "lib/files/fhmessages.h"
#include "lib/files/tempindex/tempindex.h"

using namespace ks::files;

namespace {

// Calls `entry` of the back end of `hFile` with its own handle and `args`;
// reports a null handle and a type that lacks the operation.
// The open file behind `hFile` and its back end, which has `entry`; null
// with the layer's report otherwise.
template <typename Entry>
PFILEDATA ServedFile(DBCHANDLE queue, DBCHANDLE hFile, Entry BackEnd::*entry,
                     const BackEnd*& backend) {
    Initialize(queue);
    auto* file = static_cast<PFILEDATA>(hFile);
    if (file == nullptr) {
        RegisterLayerError(queue, kInvalidFileHandle);
        return nullptr;
    }
    // `backend` is set even when the entry turns out to be missing, so callers use it only after a
    // non-null return.
    backend = BackEndOf(file->type);
    // `entry` is a pointer to a member of BackEnd that names the operation. A null member means
    // the type lacks that operation, and testing it here lets OnHandle call through it without a
    // check of its own.
    if (backend == nullptr || backend->*entry == nullptr) {
        RegisterUnsupportedOperation(queue);
        return nullptr;
    }
    return file;
}

// Runs one operation on an open file: ServedFile checks the handle and the entry, then the entry
// gets the back end's own handle, not the FILEDATA, followed by `args` in the order given. What
// the entry returns is dropped; the result is the code in the queue, so a back end has to report
// its outcome there.
template <typename Entry, typename... Args>
DBCRETURN OnHandle(DBCHANDLE queue, DBCHANDLE hFile, Entry BackEnd::*entry, Args&&... args) {
    const BackEnd* backend = nullptr;
    // When ServedFile returns null it has already registered the error, so the shared return below
    // hands it back: a null `hFile` gives -1 with "Invalid file handle".
    if (PFILEDATA file = ServedFile(queue, hFile, entry, backend)) {
        (backend->*entry)(queue, file->handle, std::forward<Args>(args)...);
    }
    return ks::dbc::MsgCode(queue);
}

}  // namespace

// Like the other operations built on OnHandle, this only picks the member and passes its arguments
// on. Their order must match the parameters of that member after the queue and the handle.
DBCRETURN FHReadFirstS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, int Key, int Lock,
                       std::uint32_t* Length, void* Record) {
    return OnHandle(hMsgQueue, hFile, &BackEnd::read_first, Key, Lock, Length, Record);
}

DBCRETURN FHReadNextS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, int Lock, std::uint32_t* Length,
                      void* Record) {
    return OnHandle(hMsgQueue, hFile, &BackEnd::read_next, Lock, Length, Record);
}

DBCRETURN FHStartS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Key, std::uint32_t KeyLength,
                   int Relation, void* Record) {
    return OnHandle(hMsgQueue, hFile, &BackEnd::start, Key, KeyLength, Relation, Record);
}

DBCRETURN FHReadRandomS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Key, int Lock,
                        std::uint32_t* Length, void* Record) {
    return OnHandle(hMsgQueue, hFile, &BackEnd::read_random, Key, Lock, Length, Record);
}

// `RecordNumber` goes to the back end unchanged, without a check against the file type.
DBCRETURN FHWriteS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t RecordNumber,
                   std::uint32_t Length, void* Record) {
    return OnHandle(hMsgQueue, hFile, &BackEnd::write, RecordNumber, Length, Record);
}

DBCRETURN FHRewriteCurrentS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Length,
                            void* Record) {
    return OnHandle(hMsgQueue, hFile, &BackEnd::rewrite_current, Length, Record);
}

DBCRETURN FHDeleteCurrentS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Length,
                           void* Record) {
    return OnHandle(hMsgQueue, hFile, &BackEnd::delete_current, Length, Record);
}

DBCRETURN FHReleaseS(DBCHANDLE hMsgQueue, DBCHANDLE hFile) {
    return OnHandle(hMsgQueue, hFile, &BackEnd::release);
}

namespace {

// The temporary file's own handle behind `hFile`; null with the layer's
// report for another type, whose back end has no such operation.
DBCHANDLE TempHandle(DBCHANDLE queue, DBCHANDLE hFile) {
    const BackEnd* backend = nullptr;
    // `open_file` stands in for the operation here because the temporary-file calls are made
    // directly and not through BackEnd. The call serves to check the handle and find the back end.
    PFILEDATA file = ServedFile(queue, hFile, &BackEnd::open_file, backend);
    if (file == nullptr) {
        return nullptr;
    }
    // Only a handle the temporary files opened themselves.
    if (file->type != FH_TEMP || backend->open_file != TEMPOpenFileS) {
        RegisterUnsupportedOperation(queue);
        return nullptr;
    }
    return file->handle;
}

}  // namespace

DBCRETURN FHEmptyFileS(DBCHANDLE hMsgQueue, DBCHANDLE hFile) {
    DBCHANDLE temp = TempHandle(hMsgQueue, hFile);
    // With a null `temp` the error is already in the queue, so its code is the result.
    return temp != nullptr ? TEMPEmptyFileS(hMsgQueue, temp) : DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN FHWriteNewS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Key, void* Record) {
    DBCHANDLE temp = TempHandle(hMsgQueue, hFile);
    // The result of TEMPWriteNewS is returned directly, unlike in OnHandle, so that DBC_NO_DATA
    // for a value already present reaches the caller even though no message goes with it.
    return temp != nullptr ? TEMPWriteNewS(hMsgQueue, temp, Key, Record)
                           : DBCGetMsgCodeS(hMsgQueue);
}

std::uint32_t FHGetLargeObjectLengthS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, int, void*) {
    // Called only for the error it registers. The null pointers do no harm, as that function
    // leaves all of these parameters unnamed and unused.
    FHReadLargeObjectS(hMsgQueue, hFile, 0, nullptr, 0, nullptr, nullptr);
    return 0;
}

DBCRETURN FHReadLargeObjectS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, int, void*, std::uint32_t,
                             std::uint32_t*, void*) {
    // No back end has large objects.
    Initialize(hMsgQueue);
    // The handle is only tested for null; its type makes no difference to the answer.
    RegisterLayerError(hMsgQueue, hFile == nullptr ? kInvalidFileHandle : kUnsupportedOperation);
    return DBCGetMsgCodeS(hMsgQueue);
}

// Does not go through ServedFile, which would register an error for a type without the operation;
// here such a type quietly yields 0. A null handle also yields 0, but leaves a message in the
// queue.
std::int32_t FHGetRelativeKeyS(DBCHANDLE hMsgQueue, DBCHANDLE hFile) {
    Initialize(hMsgQueue);
    auto* file = static_cast<PFILEDATA>(hFile);
    if (file == nullptr) {
        RegisterLayerError(hMsgQueue, kInvalidFileHandle);
        return 0;
    }
    const BackEnd* backend = BackEndOf(file->type);
    // The null test of `backend` has to come before its member is read.
    if (file->type != FH_MICRO_FOCUS || backend == nullptr ||
        backend->get_relative_key == nullptr) {
        return 0;
    }
    return backend->get_relative_key(hMsgQueue, file->handle);
}

DBCRETURN FHSetRelativeKeyS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::int32_t RecordNumber) {
    Initialize(hMsgQueue);
    auto* file = static_cast<PFILEDATA>(hFile);
    if (file == nullptr) {
        RegisterLayerError(hMsgQueue, kInvalidFileHandle);
        return DBCGetMsgCodeS(hMsgQueue);
    }
    const BackEnd* backend = BackEndOf(file->type);
    if (file->type == FH_MICRO_FOCUS && backend != nullptr &&
        backend->set_relative_key != nullptr) {
        backend->set_relative_key(hMsgQueue, file->handle, RecordNumber);
    }
    // If the call was skipped, nothing was registered for it, and this is the code the queue
    // already held.
    return DBCGetMsgCodeS(hMsgQueue);
}
