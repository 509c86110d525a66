// The ISAM back end: one design serving the file types C-ISAM (7), D-ISAM
// (8), mbp-1K (4) and mbp-4K (5) through their ISAM call layers, each
// instance under its call layer's lock, with the status that lock keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/files/backend.h"
#include "lib/files/keyreads.h"

namespace ks::files {

// The operation set of the ISAM back end under each instance's prefix:
// CISAM (7), DISAM (8), MBP1K (4) and MBP4K (5), as in CISAMOpenFileS.
#define KS_ISAM_BACKEND_OPERATIONS(PREFIX)                                                        \
    DBCRETURN PREFIX##InitializeS(DBCHANDLE hMsgQueue);                                           \
    DBCRETURN PREFIX##TerminateS(DBCHANDLE hMsgQueue);                                            \
    std::int32_t PREFIX##GetRecordCountS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName,          \
                                         const KSTCHAR_T* Attributes);                            \
    DBCHANDLE PREFIX##OpenFileS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName,                   \
                                const KSTCHAR_T* Mode, const KSTCHAR_T* Attributes);              \
    DBCRETURN PREFIX##CloseFileS(DBCHANDLE hMsgQueue, DBCHANDLE hFile);                           \
    DBCRETURN PREFIX##CreateFileS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName,                 \
                                  const KSTCHAR_T* Attributes);                                   \
    DBCRETURN PREFIX##DeleteFileS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName,                 \
                                  const KSTCHAR_T* Attributes);                                   \
    DBCRETURN PREFIX##ReadFirstS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, int Key, int Lock,         \
                                 std::uint32_t* Length, void* Record);                            \
    DBCRETURN PREFIX##ReadNextS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, int Lock,                   \
                                std::uint32_t* Length, void* Record);                             \
    DBCRETURN PREFIX##StartS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Key,             \
                             std::uint32_t KeyLength, int Relation, void* Record);                \
    DBCRETURN PREFIX##ReadRandomS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Key,        \
                                  int Lock, std::uint32_t* Length, void* Record);                 \
    DBCRETURN PREFIX##WriteS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t RecordNumber,    \
                             std::uint32_t Length, void* Record);                                 \
    DBCRETURN PREFIX##RewriteCurrentS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Length, \
                                      void* Record);                                              \
    DBCRETURN PREFIX##DeleteCurrentS(DBCHANDLE hMsgQueue, DBCHANDLE hFile, std::uint32_t Length,  \
                                     void* Record);                                               \
    DBCRETURN PREFIX##ReleaseS(DBCHANDLE hMsgQueue, DBCHANDLE hFile);                             \
    /* 100 when the file is not of this type. */                                                  \
    DBCRETURN PREFIX##GetFileInfoS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName,                \
                                   KSTCHAR_T* Attributes, int* cAttributesMax);

KS_ISAM_BACKEND_OPERATIONS(CISAM)
KS_ISAM_BACKEND_OPERATIONS(DISAM)
KS_ISAM_BACKEND_OPERATIONS(MBP1K)
KS_ISAM_BACKEND_OPERATIONS(MBP4K)

// ks::files::ReadNextPassing on a file `hFile` the back end of the ISAM type
// `Type` opened: where the file's library reads a key's run in one call
// (the stand-in library, on a local file) and the spans are the first bytes
// of the key the file reads by, the run is passed there and ends at its last
// record (`RunEnded`); false, with nothing read, where not.
bool IsamReadNextPassing(FHFILETYPE Type, DBCHANDLE hMsgQueue, DBCHANDLE hFile,
                         const RecordSpan* Spans, std::size_t Count, const void* Current,
                         std::uint32_t CurrentLength, std::uint64_t& Passed, std::uint32_t* Length,
                         void* Record, void* Previous, bool& RunEnded);

// The back ends of the ISAM file types: the tables of those operations.
extern const BackEnd kCisamBackEnd;
extern const BackEnd kDisamBackEnd;
extern const BackEnd kMbp1kBackEnd;
extern const BackEnd kMbp4kBackEnd;

// The name under which the ISAM library knows the file `name`: a
// three-character extension is left off (CUSTOMER.DAT is CUSTOMER). The
// library keeps the file's description in "<that name>.idx" and its records
// in "<that name>.dat".
std::string IsamFileName(std::string_view name);

// How the back end pauses between two tries of a locked record or a busy
// open, in seconds (ks_sleep). Tests put a counting clock in; answers the
// previous one.
using IsamPause = void (*)(int seconds);
IsamPause SetIsamPause(IsamPause pause);

}  // namespace ks::files
