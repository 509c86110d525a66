// Answers of "kestrum.ini" (in the Windows directory) about servers: a
// section named after a data-source location or a server holds "Connect"
// (the connection string under which it is reached; without it, or with an
// empty value, the section describes no server), "HideConnect" ("Yes"
// exactly keeps a location off the list) and "CodeTranslation" (the file of
// the code translation table for its data).
//
// Nothing here reports an error: a missing file, section or key answers
// "local", 0, an empty text or null. Texts are cut silently to the caller's
// buffer (capacities include the NUL).
#pragma once

#include <string>

#include "lib/dbc/messages/types.h"

// Name of the profile these sections live in.
inline constexpr const char* kServerProfileName = "kestrum.ini";

// ---- data-source locations: a location is the name of a section ----

// 1 when the location is empty (trailing blanks do not count), else 0.
int CONFIsLocalLocationS(const KSTCHAR_T* Location, DBCLEN cLocation);
// 1; `Buffer` gets "//" + location + "/", or the empty text for an empty
// location.
int CONFGetLocationPrefixS(const KSTCHAR_T* Location, DBCLEN cLocation, KSTCHAR_T* Buffer,
                           DBCLEN cBuffer);
// 1 with the location's "Connect" value in `Buffer`. 0 when the location has
// no value, leaving `Buffer` untouched; an empty location also empties it.
int CONFGetLocationConnectS(const KSTCHAR_T* Location, DBCLEN cLocation, KSTCHAR_T* Buffer,
                            DBCLEN cBuffer);
// The code translation table named by the location's "CodeTranslation"
// value (lib/dbc/config/codetable.h); null without one, or when it cannot be loaded.
DBCHANDLE CONFGetLocationCodeTableS(const KSTCHAR_T* Location, DBCLEN cLocation);
// Every section with a "Connect" value and without HideConnect=Yes, each name
// in braces, joined by ",", such as "{SRV1},{SRV3}". Returns the length of
// the whole list, also when `Buffer` holds only part of it.
DBCLEN CONFGetLocationListS(KSTCHAR_T* Buffer, DBCLEN cBuffer);

// ---- file paths: \\server\path or //server/path ----
// One pair of enclosing quotes around the path is ignored.

// 1 unless the path has a server part and a path on it and the server's
// section has a "Connect" value; 0 then (the file lies on that server).
int CONFIsLocalFileS(const KSTCHAR_T* Path, DBCLEN cPath);
// 1; `Buffer` gets the path without its server part (the whole path when it
// has none).
int CONFGetLocalPathS(const KSTCHAR_T* Path, DBCLEN cPath, KSTCHAR_T* Buffer, DBCLEN cBuffer);
// 1 with the "Connect" value of the path's server section in `Buffer`; 0 when
// the path has no server part or its section has no value.
int CONFGetFileConnectS(const KSTCHAR_T* Path, DBCLEN cPath, KSTCHAR_T* Buffer, DBCLEN cBuffer);

// The code translation table named by the "CodeTranslation" value of the
// path's server section; null without one, or when it cannot be loaded.
DBCHANDLE CONFGetFileCodeTableS(const KSTCHAR_T* Path, DBCLEN cPath);

namespace ks::conf {

// A path split at its server part, one pair of enclosing quotes ignored.
// Names of any length are kept whole: a cut name could match the section of
// another server.
struct ServerPath {
    std::string server;
    std::string rest;
};
ServerPath SplitServerPath(const KSTCHAR_T* Path, DBCLEN cPath);

// The "CodeTranslation" value of a location's section, or of the section of a
// path's server; empty when there is none.
std::string LocationCodeTableFile(const KSTCHAR_T* Location, DBCLEN cLocation);
std::string FileCodeTableFile(const KSTCHAR_T* Path, DBCLEN cPath);

}  // namespace ks::conf
