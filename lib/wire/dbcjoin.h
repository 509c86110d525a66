// Joining a directory and a file name, removing a path's file name, and
// telling absolute paths, for local paths by this platform's rules and for
// server-qualified paths (//server/path, \\server\path) by the server's own
// rules, asked through its "Base" service. Results are copied with
// DBCStrCpyS: a short output buffer gives "01004" and a cut result. Server
// and transport errors arrive in the caller's queue.
#pragma once

#include "lib/dbc/messages/types.h"

// PathIn joined with FileName; for a server path with a "Connect" value the
// server joins, and a failed request leaves the bare "//server/".
DBCRETURN DBCJoinPathS(DBCHANDLE hMsgQueue, const KSTCHAR_T* PathIn, DBCLEN cPathIn,
                       const KSTCHAR_T* FileName, DBCLEN cFileName, KSTCHAR_T* PathOut,
                       DBCLEN cPathOutMax);
// PathIn without its last component when that names an existing file that
// is no directory.
DBCRETURN DBCRemoveFileNameS(DBCHANDLE hMsgQueue, const KSTCHAR_T* PathIn, DBCLEN cPathIn,
                             KSTCHAR_T* PathOut, DBCLEN cPathOutMax);
// 1 when the path is absolute, else 0.
int DBCIsAbsolutePathS(DBCHANDLE hMsgQueue, const KSTCHAR_T* Path, DBCLEN cPath);

// The configuration reader's form of DBCJoinPathS.
DBCRETURN CONFJoinPathS(DBCHANDLE hMsgQueue, const KSTCHAR_T* PathIn, DBCLEN cPathIn,
                        const KSTCHAR_T* FileName, DBCLEN cFileName, KSTCHAR_T* PathOut,
                        DBCLEN cPathOutMax);
