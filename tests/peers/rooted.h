// What the services that open catalogs share: a queue of their own per
// request, and catalog attributes kept below the server's root.
#pragma once

#include <optional>
#include <string>

#include "lib/dbc/messages/ownqueue.h"
#include "tests/peers/session.h"

namespace ks::peers {

// Whether a directory or file name given by a client leaves the root: an
// absolute one, or one with "..".
bool LeavesRoot(const std::string& name);

// A queue of the server's own for one request; its records are the reply's.
using WorkQueue = ks::dbc::OwnQueue;

// The attributes with "Qualifier" a directory below the root (the root
// itself without one); none, with "Invalid catalog directory " in `queue`,
// for an absolute one or one with "..".
std::optional<std::string> Rooted(const Session& session, const std::string& attributes,
                                  DBCHANDLE queue);

}  // namespace ks::peers
