// The import of COBOL sources into the repository: every file description
// of a source becomes file records, fields, redefinitions and keys, with
// column names, SQL types and generate flags derived from the data
// description, the type overrides and the stored preferences.
#pragma once

#include "generator/repository/tlmdb.h"

// Called with the finished file record after each record description; its
// result is not used.
using IMPORTPROC = int (*)(TLMDB_FILE_S* File, void* UserData);

// Imports the file `Path`, or every file below the directory `Path`, depth
// first, whatever the names. The code of the caller's queue.
DBCRETURN ImportSourcePath(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection, const char* Path,
                           IMPORTPROC Callback, void* UserData);

// Imports one source file; one that cannot be opened imports nothing and
// reports nothing. The code of the caller's queue.
DBCRETURN ImportSourceFile(DBCHANDLE hMsgQueue, PDBSCONNECTION_S Connection, const char* Path,
                           IMPORTPROC Callback, void* UserData);
