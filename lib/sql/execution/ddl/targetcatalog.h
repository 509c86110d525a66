// The catalog a CREATE TABLE or DROP TABLE works in, and who may change
// tables there. Catalog handles are those of the data-source facade.
#pragma once

#include <string>
#include <string_view>

#include "lib/dbc/messages/types.h"
#include "lib/sql/machine/statement.h"

namespace ks::sql::execution {

// The open attributes of a system table for `mode`, with the statement's
// variables and environment.
std::string SetMode(const SQLSTATEMENT_S* statement, std::string_view mode);

// The statement's catalog, or the one its catalog variable names: the
// variable's value (from the statement's "Variables", then its named
// "Environment") is the attribute string of a catalog of a local data
// source, opened here and closed with this object.
class TargetCatalog {
  public:
    TargetCatalog(DBCHANDLE queue, const SQLSTATEMENT_S* statement, const char* variable,
                  DBCHANDLE own);
    ~TargetCatalog();
    TargetCatalog(const TargetCatalog&) = delete;
    TargetCatalog& operator=(const TargetCatalog&) = delete;

    // Null when the catalog could not be opened (the messages are queued).
    DBCHANDLE handle() const { return handle_; }
    bool opened() const { return location_ != nullptr; }

  private:
    DBCHANDLE queue_;
    DBCHANDLE location_ = nullptr;
    DBCHANDLE handle_ = nullptr;
};

// Whether the catalog keeps users and privileges.
bool IsProtected(DBCHANDLE queue, DBCHANDLE catalog);

// On a protected catalog only an administrator creates and drops tables;
// a catalog qualifier may not lead from a protected connection to an
// unprotected catalog. True when `user` may; else "42000" "No privilege for
// table  " with `table`. `own` is the connection's catalog, `target` the
// one the table is in.
bool MayChangeTables(DBCHANDLE queue, const SQLSTATEMENT_S* statement, DBCHANDLE own,
                     DBCHANDLE target, const char* user, const char* table);

// "42000" "No privilege for table  " with `table`.
void RefuseTable(DBCHANDLE queue, const char* table);

}  // namespace ks::sql::execution
