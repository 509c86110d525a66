// The process environment of the file handler (FHENV): the ODBC environment
// handle, the settings and the type mapping of the calling process, kept in a table of
// kProcessSlots slots found by process id.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/dbc/types.h"
#include "runtime/filehandler/connection/odbc.h"
#include "runtime/filehandler/settings/settings.h"
#include "runtime/filehandler/settings/typemap.h"

namespace ks::fh {

inline constexpr int kProcessSlots = 100;

struct FHCONNECT;

struct FHENV {
    SQLHENV henv = SQL_NULL_HENV;
    FHSETTINGS settings;
    int handler_kind = kHandlerKindNone;
    FHTYPEMAP type_map;
    std::vector<FHCONNECT*> connections;  // connection.h
};

// The environment of process `process_id`, created on first request; null
// when the table is full or the creation fails (the reason goes to `queue`).
FHENV* GetEnvironment(std::uint32_t process_id, DBCHANDLE queue, int handler_kind);
// The environment of the process, or null; never creates one.
FHENV* FindEnvironment(std::uint32_t process_id);
// Rolls back when AUTOCOMMIT is 0, frees the environment and its slot.
void FreeEnvironment(std::uint32_t process_id);

// Ends the transactions of every connection of the environment with one
// commit (or rollback) when AUTOCOMMIT is 0; a failure goes to the error log.
// True unless the driver manager refused.
bool EndTransactions(FHENV& env, bool commit);

}  // namespace ks::fh

// FHGetEnvS and FHFreeEnvS for the calling process.
extern "C" {
KS_EXPORT ks::fh::FHENV* FHGetEnvS(DBCHANDLE hMsgQueue, int HandlerKind);
KS_EXPORT void FHFreeEnvS();
}
