// The exported entries of sqlrecio32. A COBOL run time calls SQLRECIO32 (or
// SQLRECIO, the name `$SET CALLFH(SQLRECIO)` binds) once per file operation
// with the two-byte operation code and the File Control Description. The
// open-file functions give programs the tables without an FCD. Every entry
// runs inside the entry guard (lib/base/platform/entryguard.h): no exception leaves
// it, and one that is caught gives the entry's failure result, with "HY001"
// or the error code in the caller's queue where it has one.
#pragma once

#include "lib/dbc/messages/types.h"
#include "lib/mf/fcd3.h"

namespace ks::fh {
struct FHENV;
struct FHFILE;
}  // namespace ks::fh

extern "C" {
// The outcome is in the FCD; the result is always 0. A caught exception
// gives status "30".
KS_EXPORT int SQLRECIO32(KSBYTE_T* OpCode, MFFCD3* Fcd);
KS_EXPORT int SQLRECIO(KSBYTE_T* OpCode, MFFCD3* Fcd);
// Rolls back, closes every table and connection of the process and frees its
// environment; FCDs still marked open must be opened again.
KS_EXPORT void SQLRECIO32EXIT();
// 1 when the file name (with a two-byte big-endian length) is an inline
// file specification or has an entry in "sqlrecio.cfg"; else 0.
KS_EXPORT int KSTLMMFISDBO(const char* FileName, const KSBYTE_T* NameLength);
// Remembers the module instance at process attach; always 1.
KS_EXPORT int LibMain(void* Instance, unsigned long Reason, void* Reserved);

// The environment of the calling process (fcd/processenv.h), and its end.
KS_EXPORT ks::fh::FHENV* FHGetEnvS(DBCHANDLE hMsgQueue, int HandlerKind);
KS_EXPORT void FHFreeEnvS();
// OpenTableFile, CloseTableFile and CreateTableFile of tables/tableopen.h;
// the fifth argument of FHOpenFileS is reserved.
KS_EXPORT ks::fh::FHFILE* FHOpenFileS(DBCHANDLE hMsgQueue, ks::fh::FHENV* pEnv,
                                      const char* FileName, int cFileName, void* Reserved);
KS_EXPORT void FHCloseFileS(DBCHANDLE hMsgQueue, ks::fh::FHFILE* pFile);
KS_EXPORT int FHCreateFileS(DBCHANDLE hMsgQueue, ks::fh::FHFILE* pFile);
// ReadTable of read/readengine.h; 1 for a null table or record.
KS_EXPORT int FHReadS(DBCHANDLE hMsgQueue, ks::fh::FHFILE* pFile, int Key, int Type,
                      KSBYTE_T* Record);
}
