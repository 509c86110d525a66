// Profile (initialization file) reader of the library, with the same rules on
// every platform (see lib/dbc/config/profile_text.h). A file name holding a backslash
// or a slash is a path; any other name lies in the Windows directory
// (lib/base/platform/files/windir.h). Every call opens, reads and closes the file.
//
// Results are cut silently to the caller's buffer; no message queue is
// involved, and a missing file, section or key is never an error.
#pragma once

#include "lib/dbc/messages/types.h"

// With `Section` null or blank: the section names. Else with `Entry` null or
// blank: the keys of `Section`. Both listings write each name and its NUL and
// end the list with one more NUL, always inside the buffer; a name that does
// not fit is cut and ends the list. They return the number of characters
// before that last NUL.
// Otherwise the value of `Entry` in `Section` (or `Default` when the section
// or the key is missing, or when the file cannot be opened), without trailing
// white space; returns its length.
// A null `ReturnBuffer` or a capacity below 1 gives 0.
DBCLEN DBCGetProfileStringS(const KSTCHAR_T* Section, const KSTCHAR_T* Entry,
                            const KSTCHAR_T* Default, KSTCHAR_T* ReturnBuffer, DBCLEN cReturnBuffer,
                            const KSTCHAR_T* FileName);

// Iteration over the raw lines of a section (every line from its header to
// the next header, with leading white space and line end, as read). Returns
// the handle with the first line in `ReturnBuffer`, or null when the section
// has no lines or cannot be read.
DBCHANDLE DBCFirstProfileLineS(const KSTCHAR_T* Section, KSTCHAR_T* ReturnBuffer,
                               DBCLEN cReturnBuffer, const KSTCHAR_T* FileName);
// 1 with the next line in `ReturnBuffer`; 0 at the end, which also closes the
// handle.
int DBCNextProfileLineS(DBCHANDLE Handle, KSTCHAR_T* ReturnBuffer, DBCLEN cReturnBuffer);
// Closes an iteration before its end; a null handle is ignored.
void DBCCloseProfileS(DBCHANDLE Handle);
