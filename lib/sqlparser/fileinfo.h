// The data file a CREATE TABLE statement describes: its name, file type and
// file attribute string (organisation, record length, compression, keys).
#pragma once

#include "lib/base/memory/heap.h"
#include "lib/dbc/messages/types.h"
#include "lib/sqlparser/parsetree.h"

// File type of the first FILETYPE clause that names one, else
// `DefaultFileType`; the file name of the first FILENAME clause (null
// without one); the attribute string, for example
//   Organization=Indexed;RecordingMode=Fixed;MaxRecLen=14;
//   Keys={{Unique=Yes;Components={{Offset=0;Length=10}}}}
// (null when empty). Columns lie one after the other in text order; a
// RELATIVE KEY column is the record number and takes no room. `Protected`
// gives the table SYSTABLES one byte more. The strings are copied into
// `Heap`. The queue's code ("HY001" when memory runs out).
DBCRETURN DDGetFileInfoS(DBCHANDLE hMsgQueue, const DDCREATETABLETREE_S* Tree, KSHEAP Heap,
                         int DefaultFileType, DBCBOOL Protected, KSTCHAR_T** FileName,
                         int* FileType, KSTCHAR_T** Attributes);
