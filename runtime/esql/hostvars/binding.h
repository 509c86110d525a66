// Host variables as ODBC parameters, and the columns of a fetched row moved
// into host variables.
#pragma once

#include "lib/dbc/messages/types.h"
#include "runtime/esql/hostvars/hostvar.h"

namespace ks::esql {

// The result of an operation that failed with an error of the run time's
// own, registered in the queue it was given.
inline constexpr SQLRETURN kRaised = -32000;

// Binds the host variable as input parameter `number`: texts without their
// trailing blanks, exact decimals as decimal text of their precision and
// scale, other numbers converted; NULL when its indicator is negative.
SQLRETURN BindHostVar(DBCHANDLE queue, SQLHSTMT statement, SQLUSMALLINT number, HostVar& var,
                      unsigned flags);

// Moves column `column` of the current row into the host variable and its
// indicator. A value that does not fit (SQLSTATE "22003") and a NULL without
// an indicator ("22002") are raised with the host variable untouched.
SQLRETURN MoveColumn(DBCHANDLE queue, SQLHSTMT statement, SQLUSMALLINT column, HostVar& var,
                     unsigned flags);

}  // namespace ks::esql
