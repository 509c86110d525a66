// Ending the transactions of a connection or of every connection of an
// environment: the open results of their statements are closed, and the
// commit or rollback is passed to the data-access client.
#pragma once

#include "brisant/driver/handles/records.h"

namespace ks::driver {

DBCRETURN EndConnectionTransaction(DBCHANDLE queue, DRVCONNDATA& connection,
                                   SQLSMALLINT completion);
DBCRETURN EndEnvironmentTransaction(DBCHANDLE queue, DRVENVDATA& environment,
                                    SQLSMALLINT completion);

}  // namespace ks::driver
