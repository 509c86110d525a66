// The warning by which the whole system signals that an output buffer was too
// small: "01004", native error 1, code 1, "Data truncated ".
#pragma once

#include "lib/dbc/messages/types.h"

namespace ks::dbc {

void RegisterTruncation(DBCHANDLE hMsgQueue);

}  // namespace ks::dbc
