// The work data source: the temporary tables of our own driver in a fixed
// virtual directory, which the generator library and the generators share
// within one process (a temporary table is seen by every connection of the
// process until it is dropped).
#pragma once

#include "generator/client/dbsclient.h"
#include "generator/client/workdatasource.h"

namespace ks::library {

// The connection string of every connection to the work data source.
using ks::client::kWorkDataSource;

// The attribute of the work data source naming the DBMS of the chosen target
// database, as its driver reports it; blank for the built-in types.
inline constexpr char kTargetDbmsAttribute[] = "TargetDbmsName";

// A connection to the work data source for one step, disconnected when it
// goes; a failed connection leaves its reason in the caller's queue.
class WorkConnection {
  public:
    explicit WorkConnection(DBCHANDLE queue);
    ~WorkConnection();
    WorkConnection(const WorkConnection&) = delete;
    WorkConnection& operator=(const WorkConnection&) = delete;

    PDBSCONNECTION_S get() const { return connection_; }

  private:
    DBCHANDLE queue_;
    PDBSCONNECTION_S connection_;
};

// Disconnects on a queue of its own, so that an error the caller's queue
// already holds does not keep the connection open; its messages join the
// caller's queue.
void Disconnect(DBCHANDLE queue, PDBSCONNECTION_S connection);

// Runs `sql` (one or more statements separated by ";") directly on a
// statement of its own: the code of the caller's queue.
DBCRETURN ExecuteDirect(DBCHANDLE queue, PDBSCONNECTION_S connection, const char* sql);

// Runs `sql` on a queue of its own whose messages are dropped: for a DROP
// of a table that may not exist.
void ExecuteQuietly(DBCHANDLE queue, PDBSCONNECTION_S connection, const char* sql);

}  // namespace ks::library
