// The exported entries of sqlrecio32. A COBOL run time calls SQLRECIO32 (or
// SQLRECIO, the name `$SET CALLFH(SQLRECIO)` binds) once per file operation
// with the two-byte operation code and the File Control Description.
#pragma once

#include "lib/dbc/types.h"
#include "lib/mf/fcd3.h"

extern "C" {
// The outcome is in the FCD; the result is always 0.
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
}
