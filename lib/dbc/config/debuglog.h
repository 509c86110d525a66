// Debug log: a diagnostic trace switched on by category.
//
// The environment variable "KSDEBUGCONF" names a profile file (a bare name
// lies in the Windows directory). In its section [Flags] a key set to "ON"
// (in any letter case) switches on the category of that name, compared
// exactly; the key "All" switches on every category. The key "File" of
// section [Output] chooses where lines go: "stderr" for the standard error
// stream, else a file that lines are appended to; without it they are
// discarded (lib/dbc/config/debugsink.h). Password values in the lines are masked.
//
// The configuration is read once, by the first call of the process (or by
// DBCDebugLogInitializeS), and stays in force until DBCDebugLogInitializeS.
#pragma once

#include "lib/dbc/messages/types.h"

// When `FlagName` is switched on, hands the line FlagName ":\t" Text, cut to
// 2047 characters, to ks_dbglog. Lines of concurrent callers never mix.
void DBCDebugLogS(const KSTCHAR_T* FlagName, const KSTCHAR_T* Text);

// Whether lines of `FlagName` are written: a caller may skip making a
// line nobody reads.
bool DBCDebugLogOnS(const KSTCHAR_T* FlagName);

// Reads the configuration anew; callers already logging wait for it.
void DBCDebugLogInitializeS();
