// The logon to a protected catalog: the user of "UID" with the password of
// "PWD", always the plain password.
#pragma once

#include <string_view>

#include "lib/brisant/inprocess/inprocesslocation.h"

namespace ks::brisant::inprocess {

// True when the user may log on; the session then holds its id and
// administrator flag. A password that matched an older stored form is
// stored again in the current form. A refusal leaves nothing in the queue
// and costs the same for an unknown user as for a wrong password.
bool LogOn(DBCHANDLE queue, Session& session, std::string_view user_id, std::string_view password);

}  // namespace ks::brisant::inprocess
