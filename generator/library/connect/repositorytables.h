// The repository tables in a database the repository connection reaches:
// found by their first table, made where they are missing.
#pragma once

#include "generator/client/dbsclient.h"

namespace ks::library {

// Whether the database lacks TLM_FILES; false also when its catalog cannot
// be listed (the repository's own statements then say why).
bool LacksRepositoryTables(PDBSCONNECTION_S database);

// `repository` (from TLMDBConnect) as it is, or, when `create` is set, a
// new connection made after the repository tables were created through it.
// Null with the reasons in the queue.
PDBSCONNECTION_S WithRepositoryTables(DBCHANDLE queue, PDBSCONNECTION_S repository, bool create);

}  // namespace ks::library
