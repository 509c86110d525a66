// Message queues lent for reports that are not the caller's (a value put
// that may not fit, a value computed to look something up): an idle queue
// is taken from the process's pool and given back, emptied, for the next
// one.
#pragma once

#include "lib/dbc/messages/types.h"

namespace ks::dbc {

// An empty queue of the pool, or a new one; null when memory runs out.
DBCHANDLE LendQueue();
// Empties `queue` and keeps it for the next LendQueue (destroys it when
// memory runs out); null is ignored.
void GiveBackQueue(DBCHANDLE queue);

}  // namespace ks::dbc
