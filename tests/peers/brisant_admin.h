// The administration requests of the "Brisant" service (14 to 23): tables
// and users of the location a request names, carried out by the in-process
// kind of the data-access client.
#pragma once

#include "lib/brisant/server/serverprotocol.h"
#include "tests/peers/session.h"

namespace ks::peers {

// Whether `code` is one of the administration requests.
bool IsAdministration(ks::brisant::server::Request code);

// Reads the fields of administration request `code` that follow the
// location id and answers it on `location` (null: the location is unknown,
// which `work` already says; the fields are read all the same).
void AnswerAdministration(Session& session, ks::brisant::server::Request code,
                          DBCHANDLE location, DBCHANDLE work, Reply& reply);

}  // namespace ks::peers
