// The process environments (FHENV) of the calling processes, kept in a
// table of kProcessSlots slots found by process id; freeing one closes its
// connections and their tables.
#pragma once

#include <cstdint>

#include "lib/dbc/messages/types.h"
#include "runtime/filehandler/settings/environment.h"

namespace ks::fh {

inline constexpr int kProcessSlots = 100;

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
