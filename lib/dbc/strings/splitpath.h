// Splitting a server-qualified path (\\server\dir\file, //server/dir/file,
// or the two separators mixed) into the server name and the path on it.
#pragma once

#include "lib/dbc/messages/types.h"

// Clears both outputs (each may be null), then writes the server name into
// `Connect` (cut to cConnectMax - 1 characters) and the path after the
// server's separator into `FileName` (cut silently). A path without a server
// part goes whole into `FileName`; trailing blanks of `Path` never count.
void DBCSplitPathS(const KSTCHAR_T* Path, DBCLEN cPath, KSTCHAR_T* FileName, DBCLEN cFileNameMax,
                   KSTCHAR_T* Connect, DBCLEN cConnectMax);
