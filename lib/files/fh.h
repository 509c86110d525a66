// The file-handler layer: the one door through which the data sources reach
// record files. Operations by file type expand the file name first
// (DBCLocateFileS with the mode string's "Variables" and "Environment");
// operations on an open file take the handle FHOpenFileS returned. Every
// operation takes the caller's queue first and, unless it returns a handle,
// count or flag, returns the queue's code. Errors of the layer itself are
// "HY000" with native error -1: "Invalid file handle", "Unsupported
// operation for this file type ", "Unsupported file type ".
#pragma once

#include <cstdint>
#include <string>

#include "lib/dbc/messages/types.h"
#include "lib/dbc/datatypes/value_types.h"
#include "lib/files/filetypes.h"

// The handle of an open file.
struct tagFILEDATA {
    int type;          // the file-type code given to FHOpenFileS
    DBCHANDLE handle;  // the back end's own handle
    int collation;     // 1: character keys compare by the typed comparison (temporary files)
};
using FILEDATA = tagFILEDATA;
using PFILEDATA = tagFILEDATA*;

// Initialises every back end once per process and counts the call.
DBCRETURN FHInitializeS(DBCHANDLE hMsgQueue);
// Takes one count back; the last terminates every back end.
DBCRETURN FHTerminateS(DBCHANDLE hMsgQueue);
// 1 when `Type` is served at `Location`, 0 when not, -1 when its file server
// cannot be reached. The caller's queue is left as it was.
int FHGetFileHandlerInfoS(DBCHANDLE hMsgQueue, int Type, const KSTCHAR_T* Location,
                          const KSTCHAR_T* Mode);
// -1, 0 or 1: two character values of a file whose `collation` is 0 compare
// bytewise, everything else by DBCCompareS.
int FHCompareS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, const DBCVALUE* Value1,
               const DBCVALUE* Value2);
// The number of records, 0 when the file cannot be read or the type has no count.
std::int32_t FHGetRecordCountS(DBCHANDLE hMsgQueue, int Type, const KSTCHAR_T* FileName,
                               const KSTCHAR_T* Mode, const KSTCHAR_T* Attributes);
// A FILEDATA, or null.
DBCHANDLE FHOpenFileS(DBCHANDLE hMsgQueue, int Type, const KSTCHAR_T* FileName,
                      const KSTCHAR_T* Mode, const KSTCHAR_T* Attributes);
// Closes the file and frees the handle, also for a type that is not served.
DBCRETURN FHCloseFileS(DBCHANDLE hMsgQueue, DBCHANDLE hFile);
DBCRETURN FHCreateFileS(DBCHANDLE hMsgQueue, int Type, const KSTCHAR_T* FileName,
                        const KSTCHAR_T* Mode, const KSTCHAR_T* Attributes);
DBCRETURN FHDeleteFileS(DBCHANDLE hMsgQueue, int Type, const KSTCHAR_T* FileName,
                        const KSTCHAR_T* Mode, const KSTCHAR_T* Attributes);
// 100 when the file is empty.
DBCRETURN FHReadFirstS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, int Key, int Lock,
                       std::uint32_t* Length, void* Record);
// 100 at the end.
DBCRETURN FHReadNextS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, int Lock, std::uint32_t* Length,
                      void* Record);
// Positions on key `Key` against the value `Record` holds at the key's place,
// over `KeyLength` leading bytes (0: all); 100 when no record qualifies.
DBCRETURN FHStartS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Key, std::uint32_t KeyLength,
                   int Relation, void* Record);
DBCRETURN FHReadRandomS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Key, int Lock,
                        std::uint32_t* Length, void* Record);
// No file type has large objects: 0, and the error.
std::uint32_t FHGetLargeObjectLengthS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, int Type,
                                      void* Descriptor);
DBCRETURN FHReadLargeObjectS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, int Type, void* Descriptor,
                             std::uint32_t Offset, std::uint32_t* Length, void* Record);
DBCRETURN FHWriteS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t RecordNumber,
                   std::uint32_t Length, void* Record);
DBCRETURN FHRewriteCurrentS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Length,
                            void* Record);
DBCRETURN FHDeleteCurrentS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Length,
                           void* Record);
DBCRETURN FHReleaseS(DBCHANDLE hMsgQueue, DBCHANDLE hFile);
// Removes every record of an open temporary file at once; other types have
// no such operation.
DBCRETURN FHEmptyFileS(DBCHANDLE hMsgQueue, DBCHANDLE hFile);
// Writes a record to an open temporary file unless a record holds its value
// of key `Key`: then DBC_NO_DATA without a message (TEMPWriteNewS);
// other types have no such operation.
DBCRETURN FHWriteNewS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Key, void* Record);
// Probes C-ISAM, D-ISAM, mbp-1K, mbp-4K, Micro Focus and VSAM in this order
// and sets `Type` to the first that recognises the file; 100 and `Type`
// unchanged when none does.
DBCRETURN FHGetFileInfoS(DBCHANDLE hMsgQueue, int* Type, const KSTCHAR_T* FileName,
                         const KSTCHAR_T* Mode, KSTCHAR_T* Attributes, int* cAttributesMax);
// Micro Focus files only; 0 for the others.
std::int32_t FHGetRelativeKeyS(DBCHANDLE hMsgQueue, DBCHANDLE hFile);
// Micro Focus files only; ignored for the others.
DBCRETURN FHSetRelativeKeyS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::int32_t RecordNumber);

namespace ks::files {

// Why this process can make or open no file of `Type` at `Location`: the
// handler library of the type did not load or lacks its entry, with the
// setting that names its file. Empty when nothing stands in the way, and
// for a location on a file server, whose own handlers answer for it.
std::string LocalHandlerProblem(DBCHANDLE hMsgQueue, int Type, const KSTCHAR_T* Location,
                                const KSTCHAR_T* Mode);

}  // namespace ks::files
