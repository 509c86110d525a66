// The repository chosen on the connection page, connected without the
// page: the choice recorded for the current user, the connection made,
// and the repository tables created where the database has none.
#pragma once

#include <string_view>

#include "generator/client/dbsclient.h"

namespace ks::library {

// The ODBC repository that `connection` reaches: Type "ODBC" and the string
// as given (ConnectString) are recorded for the current user; the string
// the driver completes becomes this process's repository connection
// string; a database without TLM_FILES gets the repository tables. The
// repository connection, or null with the reasons in the queue (an empty
// string is refused and nothing recorded).
PDBSCONNECTION_S ConnectOdbcRepository(DBCHANDLE queue, std::string_view connection);

}  // namespace ks::library
