// The repository chosen on the connection page, connected without the
// page: the choice recorded for the current user, the connection made,
// and the repository tables created where the database has none.
#pragma once

#include <string_view>

#include "generator/client/dbsclient.h"

namespace ks::library {

// The ODBC repository that `connection` reaches: Type "ODBC" and the string
// as given without its passwords (ConnectString) are recorded for the
// current user; the string the driver completes (or, where none connects,
// the string given) becomes this process's repository connection string,
// kept in memory only; a database without TLM_FILES gets the repository
// tables. `completed`, when not empty, is what the driver manager's dialog
// completed from `connection`, and is connected in its place where it still
// names its driver or data source. The
// repository connection, or null with the reasons in the queue (an empty
// string is refused and nothing recorded).
PDBSCONNECTION_S ConnectOdbcRepository(DBCHANDLE queue, std::string_view connection,
                                       std::string_view completed = {});

}  // namespace ks::library
