// The process environment of the run time: one per process, found again by
// every entry. It owns the ODBC environment handle, the open connections
// with their prepared statements and cursors, the current connection, the
// statement call context and the settings. Objects own their ODBC handles
// and free them when they go.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/odbc/diagnostics.h"
#include "runtime/esql/classify/classification.h"
#include "runtime/esql/classify/positioned.h"
#include "runtime/esql/hostvars/hostvar.h"
#include "runtime/esql/layout/areas.h"
#include "runtime/esql/process/settings.h"

namespace ks::esql {

// A message queue of the run time's own.
class Queue {
  public:
    Queue();
    ~Queue();
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;
    DBCHANDLE get() const { return queue_; }

  private:
    DBCHANDLE queue_;
};

struct PreparedStatement {
    std::string name;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    Classification classification;
    // The cursor and table of a positioned UPDATE or DELETE.
    std::optional<PositionedTarget> positioned;
    ~PreparedStatement();
};

struct Cursor {
    std::string name;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    bool owns_statement = true;
    // The INTO targets of a singleton SELECT opened as a cursor.
    std::vector<HostVar> outputs;
    // The input parameters of an EXECUTE, bound while the cursor is open.
    HostVars parameters;
    ~Cursor();
};

struct Connection {
    std::string name;
    SQLHDBC connection = SQL_NULL_HDBC;
    char quote = '"';
    std::vector<std::unique_ptr<Cursor>> cursors;
    std::vector<std::unique_ptr<PreparedStatement>> prepared;
    // The failure with which the driver first found the connection dead.
    // A driver may end a transaction on a dead connection with success when
    // it has nothing to send (psqlODBC does): COMMIT and ROLLBACK answer
    // with this failure instead.
    std::optional<odbc::Diagnostic> lost;
    ~Connection();

    Cursor* FindCursor(const std::string& cursor_name) const;
    PreparedStatement* FindPrepared(const std::string& statement_name) const;
};

// One statement's host variables and descriptor area, from KSSQLBEGINSTMT
// to the end of the statement.
struct CallContext {
    Queue queue;
    HostVars parameters;
    SqldaHeaderImage* sqlda = nullptr;
};

struct Environment {
    std::uint32_t process = 0;
    Queue queue;
    SQLHENV henv = SQL_NULL_HENV;
    EsqlSettings settings;
    std::vector<std::unique_ptr<Connection>> connections;
    Connection* current = nullptr;
    std::unique_ptr<CallContext> context;
    ~Environment();

    Connection* FindConnection(const std::string& connection_name) const;
    // Removes the connection (disconnecting it); clears the current one
    // when it is that.
    void EndConnection(Connection* connection);
};

// The environment of the calling process, created on first use; it writes
// the environment handle into the block. Null after the SQLCA has been
// filled with the failure.
Environment* GetEnvironment(SqlcaImage& sqlca, BlockImage& block);
// The calling process's environment, or null; nothing is created.
Environment* ExistingEnvironment();
// Ends the calling process's environment: every cursor, prepared statement
// and connection, and the ODBC environment.
void EndEnvironment();

// The flags of the block.
unsigned FlagsOf(const BlockImage& block);

}  // namespace ks::esql
