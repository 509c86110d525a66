// Data file location: expands one variable reference in a data file's name
// ("$NAME", "$(NAME)"; "$$" leaves the name as it is) and, for a file that
// must exist, checks a local one and asks the file server for a remote one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/dbc/messages/types.h"

// Expands `FileName` in place (at most 511 characters; `cFileName` may be
// DBC_NTS; `cFileNameMax` is the buffer's size). A variable's value comes from
// `Variables` (an attribute string), then the named environment
// `Environment`, then the process environment; ";" separates alternatives,
// the last one builds the name. With `Exists` set, a local result that cannot
// be read leaves `FileName` as the caller passed it. Registers no message of
// its own but "01004" for a cut result. The queue's code.
DBCRETURN DBCLocateFileS(DBCHANDLE hMsgQueue, KSTCHAR_T* FileName, DBCLEN cFileName,
                         DBCLEN cFileNameMax, KSBYTE_T Exists, const KSTCHAR_T* Variables,
                         const KSTCHAR_T* Environment);

// Asks the server of the profile section `ConnSection` (its "Connect" entry
// in "kestrum.ini") to locate `FileName`, a path on that server, and puts the
// located path there. Without "Connect" nothing happens. The queue's code.
DBCRETURN RemoteLocateFile(DBCHANDLE hMsgQueue, const KSTCHAR_T* ConnSection, KSTCHAR_T* FileName,
                           DBCLEN cFileNameMax);

namespace ks::files {

// Whether DBCLocateFileS leaves `name` as it is where the file need not
// exist: it names no variable and is short enough to be taken whole.
bool LocatesAsItIs(std::string_view name);

// Whether a local file of that name can be opened for reading.
bool Readable(const std::string& path);

// DBCLocateFileS where `there` (null: the file need not exist) says whether
// a local result is a file that exists; a back end may keep a file under
// names of its own.
DBCRETURN LocateFile(DBCHANDLE hMsgQueue, KSTCHAR_T* FileName, DBCLEN cFileName,
                     DBCLEN cFileNameMax, bool (*there)(const std::string& path),
                     const KSTCHAR_T* Variables, const KSTCHAR_T* Environment);

// The value of variable `name` by the order of DBCLocateFileS; empty when it
// has none or when it is longer than `max_length`.
std::string VariableValue(std::string_view name, const KSTCHAR_T* variables,
                          const KSTCHAR_T* environment, std::size_t max_length);

}  // namespace ks::files
