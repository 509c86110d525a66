// The process environment of the file handler (FHENV): the ODBC environment
// handle, the settings and the type mapping of the calling process, and its
// connections. fcd/processenv.h keeps one per process.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "lib/dbc/messages/types.h"
#include "lib/odbc/odbcapi.h"
#include "runtime/filehandler/settings/settings.h"
#include "runtime/filehandler/settings/typemap.h"

namespace ks::fh {

struct FHCONNECT;

struct FHENV {
    SQLHENV henv = SQL_NULL_HENV;
    FHSETTINGS settings;
    int handler_kind = kHandlerKindNone;
    FHTYPEMAP type_map;
    std::vector<FHCONNECT*> connections;  // connection.h
    // Per connection string: true when the driver's locking concurrency
    // keeps a second connection from a locked row (locks/driverlocks.h).
    std::map<std::string, bool> driver_locks;
};

}  // namespace ks::fh
