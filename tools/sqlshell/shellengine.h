// The engine in process over a catalog of a local data source: each
// statement is prepared, executed in a session and its rows fetched.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "lib/dbc/messages/types.h"
#include "tools/sqlshell/outcome.h"

struct SQL_SESSION_CONTEXT_S;

namespace ks::sqlshell {

// The file types the shell offers by a short name, with the data source's
// name of each.
struct ShellFileType {
    const char* word;  // "temp", "isam", "mf"
    const char* name;  // "Temp", "D-ISAM", "Micro Focus"
    int code;          // 11, 8, 1
};
// The file type of a short name, or null.
const ShellFileType* FileTypeOf(std::string_view word);

struct ShellOptions {
    std::string directory;  // where the catalog lies; empty: a new private one
    bool create = false;    // create the catalog first
    std::string file_type = "temp";
    std::string catalog_type;  // of the system tables; empty: `file_type`
    std::string layout = "Version5";
    bool protect = false;  // create a protected catalog, `user` its administrator
    std::string password;  // the administrator's; empty: a random one
    std::string user;      // the session's user, grantee of rights
};

class LocalEngine : public Engine {
  public:
    // Opens the catalog (creating it first when asked, always when no
    // directory is given); ok() tells whether it opened, messages() why not.
    explicit LocalEngine(ShellOptions options);
    ~LocalEngine() override;
    LocalEngine(const LocalEngine&) = delete;
    LocalEngine& operator=(const LocalEngine&) = delete;

    bool ok() const { return session_ != nullptr; }
    const std::vector<Message>& messages() const { return messages_; }

    Outcome Run(std::string_view sql) override;
    // Runs `sql` handing each row of its query to `sink` as it is fetched;
    // the outcome keeps no rows.
    Outcome Run(std::string_view sql, const RowSink& sink);
    // A query kept open under a cursor name, for positioned statements.
    Outcome OpenCursor(std::string_view name, std::string_view sql) override;
    Outcome FetchCursor(std::string_view name) override;
    void SetUser(std::string_view user) override;
    // Statements from here on run with autocommit off, or on again.
    void SetAutocommit(bool on);
    // Ends the session's transaction; false on an error.
    bool EndTransaction();
    // Ends the session and begins another on the same catalog, as a new
    // connection would: nothing the session kept open stays.
    bool NewSession();
    // "kestrum" and the short name of the tables' file type.
    bool Answers(std::string_view name) const override;

  private:
    class Prepared;

    bool Open();
    bool BeginSession();
    Outcome Closed() const;

    ShellOptions options_;
    std::unique_ptr<os::ScopedTempDirectory> scratch_;  // the private directory
    std::string catalog_attributes_;
    std::string statement_attributes_;
    bool autocommit_ = true;
    int table_file_type_ = 0;
    DBCHANDLE queue_ = nullptr;
    DBCHANDLE location_ = nullptr;
    DBCHANDLE catalog_ = nullptr;
    SQL_SESSION_CONTEXT_S* session_ = nullptr;
    std::string user_;  // the session's user
    std::map<std::string, std::unique_ptr<Prepared>, std::less<>> cursors_;
    std::vector<Message> messages_;
};

}  // namespace ks::sqlshell
