// The SYSPRIVILEGES rows of a user: loaded into its privilege list, written
// from it, deleted.
#pragma once

#include <string_view>

#include "lib/brisant/inprocess/inprocesslocation.h"

namespace ks::brisant::inprocess {

// Appends the privileges granted to `user` when the location loads them.
void LoadTablePrivileges(DBCHANDLE queue, Session& session, KSHEAP heap, BNUSER_S* user);
// One row per granted flag of each entry of `user`'s list, DELETE, INSERT,
// SELECT, UPDATE in this order, granted by the logged-on user.
DBCRETURN WritePrivileges(DBCHANDLE queue, Session& session, const BNUSER_S* user);
// Every row granted to `grantee`.
void DeletePrivileges(DBCHANDLE queue, Session& session, std::string_view grantee);

}  // namespace ks::brisant::inprocess
