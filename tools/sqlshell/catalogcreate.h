// Catalogs made as the data-access client makes them: with the rows of
// SYSTYPES and, for a protected one, its administrator.
#pragma once

#include <string>
#include <vector>

#include "lib/dbc/messages/types.h"
#include "tools/sqlshell/outcome.h"

namespace ks::sqlshell {

// Creates the catalog of `attributes`; a protected one gets `user` as its
// administrator, with `password` (empty: a random one nobody is told).
// False, with the reason in `messages` or the queue, when it failed.
bool CreateCatalog(DBCHANDLE queue, const std::string& attributes, bool protect,
                   const std::string& user, const std::string& password,
                   std::vector<Message>& messages);

}  // namespace ks::sqlshell
