// Table names and the names of their data files: made here, or asked of the
// data-source server when the directory lies on a server whose section has a
// "Connect" value. Names made here come from SQL text, so characters that
// would lead a path out of the catalog's directory are replaced.
#pragma once

#include "lib/dbc/messages/types.h"

// The data file of table `TableName` in schema `Schema` under the catalog
// directory `Qualifier`, in `FileName` (`cFileNameMax` bytes with its NUL).
// A name made here that does not fit is cut with a warning; one a server
// gave is an error.
DBCRETURN DSFileNameFromTableS(DBCHANDLE hMsgQueue, const KSTCHAR_T* Qualifier, DBCLEN cQualifier,
                               const KSTCHAR_T* Schema, DBCLEN cSchema, const KSTCHAR_T* TableName,
                               DBCLEN cTableName, int FileType, KSTCHAR_T* FileName,
                               DBCLEN cFileNameMax);
// The table name a data file stands for, in `TableName`.
DBCRETURN DSTableFromFileNameS(DBCHANDLE hMsgQueue, const KSTCHAR_T* FileName, DBCLEN cFileName,
                               int FileType, KSTCHAR_T* TableName, DBCLEN cTableNameMax);
