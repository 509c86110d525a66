// The VSAM back end (file type 9): opens, creates and closes VSAM files as
// plain streams of the remote-capable stdio and keeps the open ones in the
// process's handle table "FhVsamFileHandle". It transfers no record: the
// record operations and delete report that they are not supported, and no
// file is recognised as a VSAM file. Its texts are German, in cp1252.
#pragma once

#include <cstdint>

#include "lib/dbc/messages/types.h"
#include "lib/files/backend.h"

DBCRETURN VSAMInitializeS(DBCHANDLE hMsgQueue);
DBCRETURN VSAMTerminateS(DBCHANDLE hMsgQueue);
// Always 0.
std::int32_t VSAMGetRecordCountS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName,
                                 const KSTCHAR_T* Attributes);
// The handle-table number of the open file, or null with "Fehler beim Öffnen der Datei ".
DBCHANDLE VSAMOpenFileS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName, const KSTCHAR_T* Mode,
                        const KSTCHAR_T* Attributes);
DBCRETURN VSAMCloseFileS(DBCHANDLE hMsgQueue, DBCHANDLE hFile);
// Leaves the file behind, an existing one unchanged.
DBCRETURN VSAMCreateFileS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName,
                          const KSTCHAR_T* Attributes);
DBCRETURN VSAMDeleteFileS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName,
                          const KSTCHAR_T* Attributes);
DBCRETURN VSAMReadNextS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, int Lock, std::uint32_t* Length,
                        void* Record);
DBCRETURN VSAMStartS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Key,
                     std::uint32_t KeyLength, int Relation, void* Record);
DBCRETURN VSAMReadRandomS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Key, int Lock,
                          std::uint32_t* Length, void* Record);
DBCRETURN VSAMWriteS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t RecordNumber,
                     std::uint32_t Length, void* Record);
DBCRETURN VSAMRewriteCurrentS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Length,
                              void* Record);
DBCRETURN VSAMDeleteCurrentS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Length,
                             void* Record);
// Holds no locks: only checks the handle.
DBCRETURN VSAMReleaseS(DBCHANDLE hMsgQueue, DBCHANDLE hFile);
// Always 100: no file is recognised as a VSAM file.
DBCRETURN VSAMGetFileInfoS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName, KSTCHAR_T* Attributes,
                           int* cAttributesMax);

namespace ks::files {
// The operations above as the back end of file type 9.
extern const BackEnd kVsamBackEnd;
}  // namespace ks::files
