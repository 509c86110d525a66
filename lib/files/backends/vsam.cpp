// The VSAM back end: VSAM files opened, created and closed as streams; no record operations.
#include "lib/files/backends/vsam.h"

#include <cstdio>
#include <new>
#include <string>

#include "lib/dbc/config/handles.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/fhmessages.h"
#include "lib/remote/ksstdio.h"

namespace {

// Open, lookup and close must all name the same table, so they get its number through TableId and
// not from a copy of their own.
constexpr const KSTCHAR_T* kHandleTable = "FhVsamFileHandle";
constexpr const KSTCHAR_T* kStatusText = ", Datei Status: ";
// cp1252: \xD6 is "Ö", \xF6 is "ö".
constexpr const KSTCHAR_T* kOpenError =
    "Fehler beim \xD6"
    "ffnen der Datei ";
constexpr const KSTCHAR_T* kCreateError = "Fehler beim Anlegen der Datei ";
constexpr const KSTCHAR_T* kCloseError = "Fehler beim Schliessen der Datei ";
// The literal is split after \xF6 because a hex escape takes every hex digit that follows: joined
// to "ffnet" it would read on through both letters f and no longer be one character.
constexpr const KSTCHAR_T* kNotOpen =
    "Die Datei ist nicht ge\xF6"
    "ffnet.";

// What a handle-table entry's data block points to.
struct VsamFile {
    // Kept after the open so that a failing close can still name the file.
    std::string filename;
    std::FILE* file = nullptr;
};

void RegisterFileError(DBCHANDLE queue, const KSTCHAR_T* text, const KSTCHAR_T* name) {
    DBCRegisterMsgS(queue, "HY000", -1, DBC_ERROR, text, name, kStatusText);
}

int TableId(DBCHANDLE queue) {
    return DBCGetProcessHandleIdS(queue, kHandleTable);
}

// Goes from handle to file in two steps, since the table's block holds only a pointer. Null means
// either that the table has no block for the handle or that the block's pointer is null. The file
// stays owned by its entry, and VSAMCloseFileS ends its life.
VsamFile* FindFile(DBCHANDLE queue, DBCHANDLE handle) {
    auto* slot = static_cast<VsamFile**>(DBCGetProcessHandleDataS(queue, handle, TableId(queue)));
    return slot == nullptr ? nullptr : *slot;
}

// The checks of a record operation on `handle`: an open file gets "not
// supported", since this back end transfers no record.
DBCRETURN RecordOperation(DBCHANDLE queue, DBCHANDLE handle) {
    if (FindFile(queue, handle) == nullptr) {
        DBCRegisterMsgS(queue, "HY000", -1, DBC_ERROR, kNotOpen);
    } else {
        ks::files::RegisterUnsupportedOperation(queue);
    }
    // The result is read back from the queue, where either branch above has just registered its
    // message.
    return DBCGetMsgCodeS(queue);
}

}  // namespace

DBCRETURN VSAMInitializeS(DBCHANDLE hMsgQueue) {
    return DBCGetMsgCodeS(hMsgQueue);
}
// Closes no files: an entry still in the table keeps its stream until VSAMCloseFileS is called for
// it.
DBCRETURN VSAMTerminateS(DBCHANDLE hMsgQueue) {
    return DBCGetMsgCodeS(hMsgQueue);
}

std::int32_t VSAMGetRecordCountS(DBCHANDLE, const KSTCHAR_T*, const KSTCHAR_T*) {
    return 0;
}

// Takes the table entry first, then the stream, then the object that joins them; each failure
// gives back what the steps before it took. Mode and attributes are not looked at, so every file
// is opened for binary reading.
DBCHANDLE VSAMOpenFileS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName, const KSTCHAR_T*,
                        const KSTCHAR_T*) {
    int id = TableId(hMsgQueue);
    // The block has room for a pointer only: VsamFile holds a std::string, which needs its
    // constructor and destructor run, so it lives on the heap.
    DBCHANDLE handle = DBCAllocProcessHandleS(hMsgQueue, id, sizeof(VsamFile*));
    auto* slot = static_cast<VsamFile**>(DBCGetProcessHandleDataS(hMsgQueue, handle, id));
    if (slot == nullptr) {
        DBCFreeProcessHandleS(hMsgQueue, handle, id);
        return nullptr;
    }
    std::string name = FileName == nullptr ? "" : FileName;
    std::FILE* file = ks_fopen_s(name.c_str(), "rb");
    if (file == nullptr) {
        RegisterFileError(hMsgQueue, kOpenError, name.c_str());
        DBCFreeProcessHandleS(hMsgQueue, handle, id);
        return nullptr;
    }
    *slot = new (std::nothrow) VsamFile{std::move(name), file};
    // Without the object nothing else holds the stream, so it is closed here before the entry
    // goes.
    if (*slot == nullptr) {
        ks_fclose_s(file);
        DBCFreeProcessHandleS(hMsgQueue, handle, id);
        return nullptr;
    }
    return handle;
}

DBCRETURN VSAMCloseFileS(DBCHANDLE hMsgQueue, DBCHANDLE hFile) {
    VsamFile* vsam = FindFile(hMsgQueue, hFile);
    if (vsam == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // A failed close is reported but does not stop the cleanup, because a stream may not be used
    // again after fclose, whatever it returned.
    if (vsam->file != nullptr && ks_fclose_s(vsam->file) != 0) {
        RegisterFileError(hMsgQueue, kCloseError, vsam->filename.c_str());
    }
    // Comes after the message, which still reads the file name, and before the entry is freed,
    // whose block holds the pointer.
    delete vsam;
    return DBCFreeProcessHandleS(hMsgQueue, hFile, TableId(hMsgQueue));
}

// Leaves no handle behind; the file has to be opened separately afterwards.
DBCRETURN VSAMCreateFileS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName, const KSTCHAR_T*) {
    const KSTCHAR_T* name = FileName == nullptr ? "" : FileName;
    // Appending creates a missing file and leaves an existing one as it is.
    std::FILE* file = ks_fopen_s(name, "ab");
    if (file == nullptr) {
        RegisterFileError(hMsgQueue, kCreateError, name);
    } else {
        ks_fclose_s(file);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN VSAMDeleteFileS(DBCHANDLE hMsgQueue, const KSTCHAR_T*, const KSTCHAR_T*) {
    ks::files::RegisterUnsupportedOperation(hMsgQueue);
    return DBCGetMsgCodeS(hMsgQueue);
}

// Length and Record are not passed on, so the caller's buffers stay as they were.
DBCRETURN VSAMReadNextS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, int, std::uint32_t*, void*) {
    return RecordOperation(hMsgQueue, hFile);
}
DBCRETURN VSAMStartS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t, std::uint32_t, int,
                     void*) {
    return RecordOperation(hMsgQueue, hFile);
}
DBCRETURN VSAMReadRandomS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t, int, std::uint32_t*,
                          void*) {
    return RecordOperation(hMsgQueue, hFile);
}
DBCRETURN VSAMWriteS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t, std::uint32_t, void*) {
    return RecordOperation(hMsgQueue, hFile);
}
DBCRETURN VSAMRewriteCurrentS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t, void*) {
    return RecordOperation(hMsgQueue, hFile);
}
DBCRETURN VSAMDeleteCurrentS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t, void*) {
    return RecordOperation(hMsgQueue, hFile);
}

// An open file adds no message here, unlike in the record operations, so a release can be called
// on it without an error.
DBCRETURN VSAMReleaseS(DBCHANDLE hMsgQueue, DBCHANDLE hFile) {
    if (FindFile(hMsgQueue, hFile) == nullptr) {
        DBCRegisterMsgS(hMsgQueue, "HY000", -1, DBC_ERROR, kNotOpen);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

// Answers through the code alone: neither the attribute buffer nor its length is written.
DBCRETURN VSAMGetFileInfoS(DBCHANDLE hMsgQueue, const KSTCHAR_T*, KSTCHAR_T*, int*) {
    DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
    return DBCGetMsgCodeS(hMsgQueue);
}

namespace ks::files {

// VSAM has no read of the first record and no relative keys.
constexpr BackEnd kVsamBackEnd = {VSAMInitializeS,
                                  VSAMTerminateS,
                                  VSAMGetRecordCountS,
                                  VSAMOpenFileS,
                                  VSAMCloseFileS,
                                  VSAMCreateFileS,
                                  VSAMDeleteFileS,
                                  nullptr,
                                  VSAMReadNextS,
                                  VSAMStartS,
                                  VSAMReadRandomS,
                                  VSAMWriteS,
                                  VSAMRewriteCurrentS,
                                  VSAMDeleteCurrentS,
                                  VSAMReleaseS,
                                  VSAMGetFileInfoS,
                                  nullptr,
                                  nullptr};

}  // namespace ks::files
